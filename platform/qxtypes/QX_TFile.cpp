/*
 * Writes files through C stdio and answers questions about file-system entries, both starting from
 * a file URL whose decoded path is kept. QX_TFile raises on any URL of another kind, while
 * QX_TFileInfo keeps an empty path for it and its queries answer false. A writer opens in the
 * constructor and should end with Close, which reports a failure to flush the last bytes.
 */
#include "QX_TFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "QX_EException.h"

namespace {
std::string NativePath(const QX_TURL& url) {
    if (!url.IsFile()) QX_THROW(QX_EException(QX_TString("Not a file URL"), QX_TAny(url)));
    return url.GetPath().Get8Bit();
}
}  // namespace

QX_TFile::QX_TFile(const QX_TURL& url, Mode mode) : fPath(NativePath(url)) {
    // Both "wb" and "w+b" empty an existing file; only "ab" keeps its content.
    const char* how = mode == kWrite ? "wb" : (mode == kAppend ? "ab" : "w+b");
    fFile = std::fopen(fPath.c_str(), how);
    if (!fFile)
        QX_THROW(QX_EException(QX_TString("Cannot open the file: " + std::string(std::strerror(errno))), QX_TAny(url)));
}

QX_TFile::~QX_TFile() {
    // A failure is dropped here because a destructor must not throw.
    if (fFile) std::fclose(fFile);
}

void QX_TFile::Write(const QX_TDataBlock& block) {
    Write(block.GetBytes());
}

void QX_TFile::Write(const std::string& bytes) {
    if (!fFile) QX_THROW(QX_EException(QX_TString("The file is closed"), QX_TAny(QX_TString(fPath))));
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), fFile) != bytes.size())
        QX_THROW(QX_EException(QX_TString("Cannot write the file"), QX_TAny(QX_TString(fPath))));
}

void QX_TFile::Close() {
    if (!fFile) return;
    int rc = std::fclose(fFile);
    // Cleared before the result is checked, so that the destructor does not close the file again
    // after the exception.
    fFile = nullptr;
    if (rc != 0) QX_THROW(QX_EException(QX_TString("Cannot close the file"), QX_TAny(QX_TString(fPath))));
}

QX_TFileInfo::QX_TFileInfo(const QX_TURL& url) : fPath(url.IsFile() ? url.GetPath().Get8Bit() : std::string()) {}

bool QX_TFileInfo::Exists() const {
    std::error_code ec;
    return !fPath.empty() && std::filesystem::exists(fPath, ec);
}

bool QX_TFileInfo::IsFolder() const {
    std::error_code ec;
    return !fPath.empty() && std::filesystem::is_directory(fPath, ec);
}

bool QX_TFileInfo::IsReadable() const {
    return !fPath.empty() && ::access(fPath.c_str(), R_OK) == 0;
}

void QX_TFileInfo::CreateDir() const {
    if (fPath.empty()) QX_THROW(QX_EException(QX_TString("A folder needs a file URL")));
    std::error_code ec;
    std::filesystem::create_directories(fPath, ec);
    // The return value of create_directories is no use here, since it is false for a folder that
    // already exists.
    if (ec || !std::filesystem::is_directory(fPath, ec))
        QX_THROW(QX_EException(QX_TString("Cannot create the folder"), QX_TAny(QX_TString(fPath))));
}
