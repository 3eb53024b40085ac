#pragma once
#include <cstdio>
#include <string>

#include "QX_TScalars.h"
#include "QX_TString.h"

// A file opened for writing through the framework. Failures raise QX_EException.
class QX_TFile {
public:
    enum Mode { kWrite, kReadWrite, kAppend };
    QX_TFile(const QX_TURL& url, Mode mode);
    ~QX_TFile();
    QX_TFile(const QX_TFile&) = delete;
    QX_TFile& operator=(const QX_TFile&) = delete;

    void Write(const QX_TDataBlock& block);
    void Write(const std::string& bytes);
    void Close();

private:
    std::string fPath;
    std::FILE* fFile = nullptr;
};

// Facts about a file-system entry named by a URL.
class QX_TFileInfo {
public:
    explicit QX_TFileInfo(const QX_TURL& url);
    bool Exists() const;
    bool IsFolder() const;
    bool IsReadable() const;
    // Makes the folder (with missing parents); an existing folder is fine. Raises on failure.
    void CreateDir() const;

private:
    std::string fPath;
};
