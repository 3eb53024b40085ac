#include "TW_JobHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <system_error>
#include <typeinfo>
#include <sys/stat.h>
#include <unistd.h>

#include "GException.h"
#include "GFileSystemBase.h"
#include "GPathName.h"
#include "GTestPause.h"
#include "QX_EException.h"
#include "TW_HostRelay.h"
#include "TW_ResultXml.h"
#include "TW_TTask.h"

namespace fs = std::filesystem;

namespace {
TW_TJobHost* gCurrent = nullptr;

const char* SeverityName(int32_t severity) {
    switch (severity) {
        case 0:
            return "INFO";
        case 1:
            return "WARNING";
        case 2:
            return "ERROR";
        default:
            return "SEVERITY";
    }
}

const char* StateName(TW_TJobHost::State s) {
    switch (s) {
        case TW_TJobHost::State::kRunning:
            return "running";
        case TW_TJobHost::State::kFinished:
            return "finished";
        case TW_TJobHost::State::kReturnedUnfinished:
            return "unfinished";
        case TW_TJobHost::State::kCancelled:
            return "cancelled";
        case TW_TJobHost::State::kFailed:
            return "failed";
    }
    return "unknown";
}

// The file name of an input's private copy: the input's own.
std::string CopyName(const QX_TURL& input) {
    const std::string leaf = input.GetFileName().Get8Bit();
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos) return "Input.pdf";
    return leaf;
}

// A file name from an output name: characters no file system takes are replaced.
std::string FolderName(const QX_TString& name, size_t index) {
    std::string n = GPathName::CreateValidFileName(GString(name.Get16Bit()), 100).GetUTF8();
    if (n.empty() || n == "." || n == "..") n = "Output" + std::to_string(index + 1);
    return n;
}

// Whether two texts are the same (compared as bytes: the keys of a job are compared at every
// stage call).
bool SameText(const QX_TString& a, const QX_TString& b) {
    const std::u16string& x = a.Get16Bit();
    const std::u16string& y = b.Get16Bit();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(char16_t)) == 0;
}

// Whether a text has a byte that may need an escape (a lead byte of NEL, LS or PS may not).
bool MayNeedEscape(const std::string& text) {
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == '\\' || c == 0x7f || c == 0xc2 || c == 0xe2) return true;
    }
    return false;
}

// The text of a host line. What could end the line or start another is written as an
// escape: control characters and DEL as \n, \r, \t or \xHH, the Unicode line breaks NEL,
// LS and PS as \u0085, \u2028 and \u2029; a backslash as \\, so every escape is unambiguous.
std::string EscapeLineText(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            out += "\\u0085";
            ++i;
        } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A file name without its final extension (a leading dot starts no extension).
std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Names that some file systems take as the same name (letters of either case).
std::string FoldedName(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

using TW_HostRelay::WriteAll;

// Writes a file the way every file of a job is written: into a new file beside the target,
// through the descriptor it was made with, then renamed onto the target. A link at the
// target is replaced, never followed; a reader never sees half a file.
// Fills the file open as `fd` and closes it; raises when either fails. `fd` is -1 after.
template <typename Fill>
void FillAndClose(int& fd, Fill&& fill) {
    fill(fd);
    const int done = fd;
    fd = -1;
    if (::close(done) != 0) throw std::system_error(errno, std::generic_category());
}

template <typename Fill>
void WriteFileBeside(const std::string& target, Fill&& fill) {
    int fd = -1;
    const GPathName temp = GFileSystemBase::CreateFileBeside(GPathName(target), &fd);
    try {
        FillAndClose(fd, fill);
        GFileSystemBase::ReplaceFile(temp, GPathName(target));
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.GetNativePath().c_str());
        throw;
    }
}

// The same relative to a folder open as `folderFd` (AT_FDCWD: `leaf` is a path).
template <typename Fill>
void WriteFileAt(int folderFd, const std::string& leaf, Fill&& fill) {
    if (folderFd == AT_FDCWD) return WriteFileBeside(leaf, fill);
    std::string temp;
    int fd = GFileSystemBase::CreateFileIn(folderFd, temp);
    try {
        FillAndClose(fd, fill);
        if (::renameat(folderFd, temp.c_str(), folderFd, leaf.c_str()) != 0)
            throw std::system_error(errno, std::generic_category());
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlinkat(folderFd, temp.c_str(), 0);
        throw;
    }
}

// The job result file is made in memory and written in one piece.
class ResultWriter {
public:
    ResultWriter(const std::string& path, int folderFd, const std::string& leaf)
        : fPath(path), fFolderFd(folderFd), fLeaf(leaf) {}
    void Start(const char* name) { fXml.Start(name); }
    void End() { fXml.End(); }
    void Attr(const char* name, const std::string& value) { fXml.Attr(name, value); }
    void Text(const std::string& text) { fXml.Text(text); }
    void Close() {
        std::string bytes;
        try {
            bytes = fXml.Finish();
        } catch (const std::exception&) {
            QX_THROW(QX_EException(QX_TString("Cannot write the job result file")));
        }
        try {
            WriteFileAt(fFolderFd, fLeaf, [&bytes](int fd) { WriteAll(fd, bytes.data(), bytes.size()); });
        } catch (const std::exception&) {
            QX_THROW(QX_EException(QX_TString("Cannot write the job result file"), QX_TAny(QX_TString(fPath))));
        }
    }

private:
    std::string fPath;
    int fFolderFd;
    std::string fLeaf;
    TW_TResultXml fXml;
};

void WriteArgument(ResultWriter& w, const QX_TAny& argument) {
    if (!argument.HasValue()) return;
    w.Start("Argument");
    w.Attr("type", argument.GetClassName());
    w.Text(argument.Print());
    w.End();
}

// Whether the job may place files in the folder open as `fd` (`shown`: its path, for the
// message): it belongs to the worker's account or to root, and no other account may
// write in it: neither its group nor others have write permission, or the sticky bit
// keeps every account to renaming and removing its own entries. Otherwise `why` says
// what is wrong. A folder another account made, or one it may write in, would let that
// account replace what the job placed there.
bool IsFolderOfTheWorker(int fd, const std::string& shown, std::string& why) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = "the folder " + shown + " is a link or no folder";
        return false;
    }
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        why = "the folder " + shown + " belongs to another account";
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
        why = "other accounts may write in the folder " + shown;
        return false;
    }
    return true;
}

// Makes a folder and the folders above it that are missing, each writable by the worker
// alone (0755 less the umask); true when the folder itself was made.
bool MakeFolders(const fs::path& folder) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) == 0) return false;
    const fs::path parent = folder.parent_path();
    if (parent != folder && folder.has_relative_path()) MakeFolders(parent);
    return ::mkdir(folder.c_str(), 0755) == 0;
}

// Opens the folder `name` in the folder open as `parentFd` for the job to place files in,
// without following a link at its name; a missing folder is made (0755 less the umask:
// nobody else may write in it). -1 with `why` set when it cannot be used.
int OpenPlaceFolder(int parentFd, const std::string& name, const std::string& shown, std::string& why) {
    if (::mkdirat(parentFd, name.c_str(), 0755) != 0 && errno != EEXIST) {
        why = "the folder " + shown + " cannot be made (" + std::strerror(errno) + ")";
        return -1;
    }
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = "the folder " + shown + " is a link or no folder";
        return -1;
    }
    if (!IsFolderOfTheWorker(fd, shown, why)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The same for every folder of `relative` below the folder `base` open as `baseFd`, one
// after the other: none of them is reached through a link, and each must be fit to hold
// the job's files.
int OpenPlaceFolderBelow(int baseFd, const fs::path& base, const fs::path& relative, std::string& why) {
    int fd = ::fcntl(baseFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        why = "the folder " + base.string() + " cannot be opened";
        return -1;
    }
    fs::path shown = base;
    for (const fs::path& part : relative) {
        if (part.empty() || part == ".") continue;
        shown /= part;
        const int next = part == ".." ? -1 : OpenPlaceFolder(fd, part.string(), shown.string(), why);
        ::close(fd);
        if (next < 0) {
            if (part == "..") why = "the folder " + shown.string() + " leaves the folder it names";
            return -1;
        }
        fd = next;
    }
    return fd;
}

// A folder the ticket names outside the output folder: one that exists is opened without
// following a link at its own name; a missing one is made below the nearest folder on its
// path that exists (folders opened and made as OpenPlaceFolder does). Either way the
// folder must be fit to hold the job's files.
int OpenNamedFolder(const fs::path& folder, std::string& why) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0) {
        const int fd = GFileSystemBase::OpenFolderNoFollow(GPathName(folder.string()));
        if (fd < 0) {
            why = "the folder " + folder.string() + " is a link or no folder";
            return -1;
        }
        if (!IsFolderOfTheWorker(fd, folder.string(), why)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    fs::path existing = folder.parent_path();
    while (existing.has_relative_path() && ::stat(existing.c_str(), &st) != 0) existing = existing.parent_path();
    const int base = ::open(existing.empty() ? "." : existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) {
        why = "the folder " + existing.string() + " cannot be opened";
        return -1;
    }
    const int fd = OpenPlaceFolderBelow(base, existing, folder.lexically_relative(existing), why);
    ::close(base);
    return fd;
}
}  // namespace

TW_TJobHost::TW_TJobHost(const WO_TJobOrder& order, const TW_THostOptions& options, std::ostream& lines)
    : fOrder(order), fTicket(order), fLines(lines) {
    // A job records some dozens of stages and messages: room for them at once, not a copy of
    // them at every doubling.
    fEvents.reserve(128);
    std::string out = fOrder.outputFolder.GetPath().Get8Bit();
    std::error_code ec;
    // A folder made here is one; one that was there already (or not made) is looked at.
    if (!MakeFolders(out) && !fs::is_directory(out, ec))
        QX_THROW(TW_ETaskException(QX_TString("Cannot create the output folder"), QX_TAny(fOrder.outputFolder)));
    fResultFile = options.resultFile.empty() ? (fs::path(out) / "JobResult.xml").string() : options.resultFile;
    fLogFile = options.logFile.empty() ? (fs::path(out) / "TaskLog.txt").string() : options.logFile;
    // The job's name resolver: the template's Runenames with their texts, then the values.
    for (const TN_TNameInfo& info : fOrder.templateNames) {
        TN_TNameInfo copy = info;
        copy.hasValue = false;
        fNames.Add(copy);
    }
    for (const TN_TNameInfo& info : fOrder.runenames) {
        const TN_TNameInfo* known = fNames.Find(info.name);
        if (known) {
            TN_TNameInfo merged = *known;
            merged.value = info.value;
            merged.hasValue = true;
            fNames.Add(merged);
        } else {
            fNames.Add(info);
        }
    }
    fNames.SetDefaultLocalizationFile(fOrder.localizationFile);
    // No file the job writes may be one of its inputs.
    NoteInputFiles();
    CheckJobFile(fResultFile, "result file");
    CheckJobFile(fLogFile, "task log");
    MakeOutputNames();
    // Files are placed relative to the output folder opened here: a link planted at its
    // name (now or while the job runs) is never written through.
    fOutFd = GFileSystemBase::OpenFolderNoFollow(GPathName(out));
    if (fOutFd < 0)
        QX_THROW(TW_ETaskException(QX_TString("The output folder is a link or no folder"), QX_TAny(fOrder.outputFolder)));
}

TW_TJobHost::~TW_TJobHost() {
    if (gCurrent == this) gCurrent = fPrevious;
    if (fLogFd >= 0) ::close(fLogFd);
    if (fOutFd >= 0) ::close(fOutFd);
    for (StagedFile& f : fStaged)
        if (f.fd >= 0) ::close(f.fd);
    std::error_code ec;
    for (const std::string& f : fTempFiles)
        if (IsBelowTempRoot(f) && !WouldOverwriteInput(f)) fs::remove_all(f, ec);
    if (!fTempRoot.empty()) fs::remove_all(fTempRoot, ec);
}

void TW_TJobHost::CheckJobFile(const std::string& path, const char* what) const {
    if (WouldOverwriteInput(path))
        QX_THROW(TW_ETaskException(QX_TString(std::string("The job's ") + what + " would overwrite one of its inputs"),
                                   QX_TAny(QX_TString(path))));
}

void TW_TJobHost::NoteInputFiles() {
    fInputFiles.clear();
    fUnfoundInputs.clear();
    fInputCopies.assign(fOrder.inputs.size(), std::string());
    for (size_t i = 0; i < fOrder.inputs.size(); ++i) {
        struct stat st {};
        const int fd = InputDescriptor(i);
        if (fd >= 0 ? ::fstat(fd, &st) == 0
                    : ::stat(GPathName(fOrder.inputs[i].GetPath().Get8Bit()).GetNativePath().c_str(), &st) == 0)
            fInputFiles.emplace(st.st_dev, st.st_ino);
        else
            fUnfoundInputs.push_back(i);
    }
}

int TW_TJobHost::InputDescriptor(size_t index) const {
    if (index >= fOrder.inputFiles.size() || !fOrder.inputFiles[index]) return -1;
    return fOrder.inputFiles[index]->Descriptor();
}

QX_TURL TW_TJobHost::InputCopy(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= fOrder.inputs.size())
        QX_THROW(TW_ETaskException(QX_TString("No task input of index " + std::to_string(index))));
    const size_t i = static_cast<size_t>(index);
    const QX_TURL& input = fOrder.inputs[i];
    if (!fInputCopies[i].empty()) return QX_TURL::FromPath(InputCopyPath(i));
    const int source = InputDescriptor(i);
    auto fail = [&input]() {
        QX_THROW(TW_ETaskException(QX_TString("Cannot copy the input into the job's temporary folder"),
                                   QX_TAny(input)));
    };
    if (source < 0) fail();
    // A folder of its own in the job's temporary folder (0700), so the copy keeps the
    // input's file name; the copy itself is readable by this account alone.
    const std::string folder = TempFile(QX_TString()).GetPath().Get8Bit();
    const int folderFd = GFileSystemBase::OpenFolderNoFollow(GPathName(folder));
    int fd = folderFd < 0 ? -1
                          : ::openat(folderFd, CopyName(input).c_str(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (folderFd >= 0) ::close(folderFd);
    bool copied = false;
    if (fd >= 0) {
        try {
            GFileSystemBase::CopyFileData(source, fd);
            copied = true;
        } catch (const std::exception&) {
        }
        copied = ::close(fd) == 0 && copied;
    }
    if (!copied) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        fail();
    }
    fInputCopies[i] = folder;
    return QX_TURL::FromPath(InputCopyPath(i));
}

std::string TW_TJobHost::InputCopyPath(size_t index) const {
    if (index >= fInputCopies.size() || fInputCopies[index].empty()) return std::string();
    return (fs::path(fInputCopies[index]) / CopyName(fOrder.inputs[index])).string();
}

int TW_TJobHost::OpenInputCopy(size_t index) const {
    const std::string copy = InputCopyPath(index);
    if (copy.empty()) return -1;
    return ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

void TW_TJobHost::RemoveInputCopy(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= fInputCopies.size()) return;
    std::string& folder = fInputCopies[static_cast<size_t>(index)];
    if (folder.empty() || !IsBelowTempRoot(folder)) return;
    // The folder holds the copy alone: it goes name by name, without listing the folder
    // (the listing took most of the removal's time). A folder that is not empty then
    // (nothing of the job writes there) goes whole.
    std::error_code ec;
    fs::remove(InputCopyPath(static_cast<size_t>(index)), ec);
    if (!fs::remove(folder, ec)) fs::remove_all(folder, ec);
    folder.clear();
}

bool TW_TJobHost::WouldOverwriteInput(const std::string& file) const {
    struct stat st {};
    if (::lstat(GPathName(file).GetNativePath().c_str(), &st) != 0) return false;
    if (fInputFiles.count({st.st_dev, st.st_ino})) return true;
    // An input that was missing when the job started may have appeared since.
    for (size_t i : fUnfoundInputs)
        if (GFileSystemBase::NameIsFile(GPathName(file), GPathName(fOrder.inputs[i].GetPath().Get8Bit()))) return true;
    return false;
}

// Every input gets a processed file of its own: the input's name without its final
// extension (after the ticket's name and "-" when the ticket names the output), then
// ".pdf". Names that only differ in the case of letters, or that reach an input already
// in the output folder, get " (2)", " (3)" … before ".pdf".
void TW_TJobHost::MakeOutputNames() {
    const std::string ticketName = WithoutExtension(fOrder.outputName.Get8Bit());
    const bool several = fOrder.inputs.size() > 1;
    const fs::path folder = fOrder.outputFolder.GetPath().Get8Bit();
    std::set<std::string> taken;
    for (const QX_TURL& input : fOrder.inputs) {
        std::string base;
        if (!ticketName.empty() && !several) {
            base = ticketName;
        } else {
            base = WithoutExtension(input.GetFileName().Get8Bit());
            if (!ticketName.empty()) base = ticketName + "-" + base;
        }
        std::string name = base + ".pdf";
        for (int n = 2; taken.count(FoldedName(name)) || WouldOverwriteInput((folder / name).string()); ++n)
            name = base + " (" + std::to_string(n) + ").pdf";
        taken.insert(FoldedName(name));
        fOutputNames.push_back(name);
    }
}

TW_TJobHost* TW_TJobHost::Current() {
    return gCurrent;
}

void TW_TJobHost::Bind(TW_TTask& task) {
    task.fHost = this;
}

void TW_TJobHost::Run(TW_TTask& task) {
    Bind(task);
    fPrevious = gCurrent;
    gCurrent = this;
    struct Restore {
        TW_TJobHost* self;
        ~Restore() { gCurrent = self->fPrevious; }
    } restore{this};
    try {
        fResult = task.Run(fTicket);
        fHasResult = true;
        if (fState == State::kRunning) fState = State::kReturnedUnfinished;
    } catch (const TW_ETaskCanceled& e) {
        fState = State::kCancelled;
        fErrorClass = e.GetClassName();
        fError = e.Print();
    } catch (const QX_EException& e) {
        fState = State::kFailed;
        fErrorClass = e.GetClassName();
        fError = e.Print();
        std::cerr << "Job failed: " << fError << std::endl;
    } catch (const std::exception& e) {
        fState = State::kFailed;
        fErrorClass = "std::exception";
        fError = e.what();
        Line(std::string("JOB ") + StateName(fState));
        WriteResultFile();
        throw;
    } catch (...) {
        fState = State::kFailed;
        fErrorClass = "unknown";
        fError = "Unknown exception";
        Line(std::string("JOB ") + StateName(fState));
        WriteResultFile();
        throw;
    }
    Line(std::string("JOB ") + StateName(fState) + (fHasResult ? " result=" + std::to_string(fResult) : std::string()));
    WriteResultFile();
}

void TW_TJobHost::Line(const std::string& text) {
    // Most lines have nothing to escape: they are written as they are.
    if (MayNeedEscape(text))
        fLines << EscapeLineText(text) << std::endl;
    else
        fLines << text << std::endl;
}

// The result file keeps every stage call; standard output gets a line when the stage
// changes, as it does for the percentage.
void TW_TJobHost::Stage(const QX_TString& key) {
    if (fRelayFd >= 0) {
        // The stage mostly repeats the one before (every step of a range names it again):
        // its record is packed when it changes.
        if (!fHasRelayedStage || typeid(key) != typeid(QX_TString) || !SameText(key, fRelayedStage)) {
            QX_TPacker packer;
            packer.PutObject(&key);
            fRelayedStagePayload = packer.GetData();
            fRelayedStage = key;
            fHasRelayedStage = typeid(key) == typeid(QX_TString);
        }
        TW_HostRelay::Write(fRelayFd, TW_HostRelay::kStage, fRelayedStagePayload);
        return;
    }
    fEvents.push_back({Event::kStage, 0, key, QX_TAny(), 0});
    if (fHasStage && SameText(key, fLastStage)) return;
    fHasStage = true;
    fLastStage = key;
    Line("STAGE " + key.Get8Bit());
}

void TW_TJobHost::Progress(uint8_t percent) {
    int p = percent > 100 ? 100 : percent;
    if (p == fLastPercent) return;
    fLastPercent = p;
    if (fRelayFd >= 0) {
        // The job's process skips the same repeats: its last percentage is this one's.
        QX_TPacker packer;
        packer.PutInt32(p);
        TW_HostRelay::Write(fRelayFd, TW_HostRelay::kProgress, packer.GetData());
        return;
    }
    fEvents.push_back({Event::kProgress, 0, QX_TString(), QX_TAny(), p});
    Line("PROGRESS " + std::to_string(p));
}

void TW_TJobHost::Message(int32_t severity, const QX_TString& key, const QX_TAny& argument) {
    if (fRelayFd >= 0) {
        QX_TPacker packer;
        packer.PutInt32(severity);
        packer.PutObject(&key);
        packer.PutObject(argument.Get());
        TW_HostRelay::Write(fRelayFd, TW_HostRelay::kMessage, packer.GetData());
        return;
    }
    fEvents.push_back({Event::kMessage, severity, key, argument, 0});
    std::string line = std::string("MESSAGE ") + SeverityName(severity);
    if (severity != 0 && severity != 1 && severity != 2) line += "(" + std::to_string(severity) + ")";
    line += " " + key.Get8Bit();
    if (argument.HasValue()) line += " " + argument.Print();
    Line(line);
}

namespace {
int OpenForAppending(int folderFd, const std::string& leaf) {
    return ::openat(folderFd, leaf.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
}
}  // namespace

// The task log is appended to. It is opened without following a link: a link at its name
// is replaced by a new, empty file. Only a regular file that is none of the inputs is
// written.
void TW_TJobHost::Log(const std::string& bytes) {
    if (fRelayFd >= 0) {
        TW_HostRelay::Write(fRelayFd, TW_HostRelay::kLog, bytes);
        return;
    }
    auto fail = [this]() {
        QX_THROW(TW_ETaskException(QX_TString("Cannot write the task log"), QX_TAny(QX_TString(fLogFile))));
    };
    if (fLogFd < 0) {
        std::string leaf;
        const int folder = JobFileFolder(fLogFile, leaf);
        int fd = OpenForAppending(folder, leaf);
        if (fd < 0 && errno == ELOOP) {
            try {
                WriteFileAt(folder, leaf, [](int) {});
            } catch (const std::exception&) {
                fail();
            }
            fd = OpenForAppending(folder, leaf);
        }
        if (fd < 0) fail();
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || WouldOverwriteInput(fLogFile)) {
            ::close(fd);
            fail();
        }
        fLogFd = fd;
    }
    try {
        WriteAll(fLogFd, bytes.data(), bytes.size());
    } catch (const std::exception&) {
        fail();
    }
}

std::string TW_TJobHost::JobTempRoot() {
    if (fTempRoot.empty()) {
        std::string base = std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string pattern = (fs::path(base) / "tarvextask-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data()))
            QX_THROW(
                TW_ETaskException(QX_TString("Cannot create the job's temporary folder"), QX_TAny(QX_TString(base))));
        fTempRoot = buf.data();
    }
    return fTempRoot;
}

QX_TURL TW_TJobHost::TempFolder() {
    return QX_TURL::FromPath(JobTempRoot());
}

QX_TURL TW_TJobHost::TempFile(const QX_TString& name) {
    std::string root = JobTempRoot();
    std::string suffix = name.Get8Bit();
    if (suffix.find('/') != std::string::npos || suffix.find('\0') != std::string::npos)
        QX_THROW(TW_ETaskException(QX_TString("A temporary file name must not name a folder"), QX_TAny(name)));
    if (suffix.empty()) {
        std::string pattern = (fs::path(root) / "TempXXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) QX_THROW(TW_ETaskException(QX_TString("Cannot create a temporary folder")));
        return QX_TURL::FromPath(buf.data());
    }
    std::string pattern = (fs::path(root) / ("TempXXXXXX" + suffix)).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemps(buf.data(), static_cast<int>(suffix.size()));
    if (fd < 0) QX_THROW(TW_ETaskException(QX_TString("Cannot create a temporary file"), QX_TAny(name)));
    ::close(fd);
    return QX_TURL::FromPath(buf.data());
}

void TW_TJobHost::RegisterTempFile(const QX_TURL& file, bool keep) {
    if (fRelayFd >= 0) {
        QX_TPacker packer;
        packer.PutObject(&file);
        packer.PutInt32(keep ? 1 : 0);
        TW_HostRelay::Write(fRelayFd, TW_HostRelay::kTempFile, packer.GetData());
        return;
    }
    if (keep || !file.IsFile()) return;
    // Only the job's own temporary files are removed: a name outside its temporary folder
    // (relayed by a child, say) is not the job's to remove.
    const std::string path = file.GetPath().Get8Bit();
    if (!IsBelowTempRoot(path)) {
        std::cerr << "Not a temporary file of the job, not removed: " << path << std::endl;
        return;
    }
    fTempFiles.push_back(path);
}

int TW_TJobHost::JobFileFolder(const std::string& file, std::string& leaf) const {
    const fs::path path(file);
    if (fOutFd >= 0 &&
        path.parent_path().lexically_normal() == fs::path(fOrder.outputFolder.GetPath().Get8Bit()).lexically_normal()) {
        leaf = path.filename().string();
        return fOutFd;
    }
    leaf = file;
    return AT_FDCWD;
}

bool TW_TJobHost::IsBelowTempRoot(const std::string& path) const {
    if (fTempRoot.empty() || path.empty()) return false;
    const fs::path p = fs::path(path).lexically_normal();
    const fs::path relative = p.lexically_relative(fs::path(fTempRoot).lexically_normal());
    if (relative.empty() || relative == ".") return false;
    for (const fs::path& part : relative)
        if (part == "..") return false;
    return p.is_absolute();
}

QX_TURL TW_TJobHost::StagingFile(const QX_TURL& place) {
    const std::string leaf = fs::path(place.GetPath().Get8Bit()).filename().string();
    if (!place.IsFile() || leaf.empty() || leaf == "." || leaf == "..")
        QX_THROW(TW_ETaskException(QX_TString("Not a place for a file of the job"), QX_TAny(place)));
    AllowPlace(place);
    // The file keeps its name: in the job's temporary folder (0700) itself while no file of
    // the job has the name there and the name was not given out before (in this process;
    // the inputs' processes come one after the other, and each one's files are there when
    // the next one asks), else in a folder of its own there. Names TempFile makes there, and
    // hidden names, always get a folder.
    const fs::path direct = fs::path(JobTempRoot()) / leaf;
    struct stat there {};
    if (leaf.compare(0, 4, "Temp") != 0 && leaf[0] != '.' && fStagingNames.insert(leaf).second &&
        ::lstat(direct.c_str(), &there) != 0 && errno == ENOENT)
        return QX_TURL::FromPath(direct.string());
    const QX_TURL folder = TempFile(QX_TString());
    return QX_TURL::FromPath((fs::path(folder.GetPath().Get8Bit()) / leaf).string());
}

void TW_TJobHost::AllowPlace(const QX_TURL& place) {
    if (place.IsFile()) fAllowedPlaces.insert(place.GetPath().Get8Bit());
}

void TW_TJobHost::FileStaged(const QX_TURL& place, const QX_TURL& staged) {
    const std::string path = staged.GetPath().Get8Bit();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool plain = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (fd >= 0) ::close(fd);
    if (!plain) QX_THROW(TW_ETaskException(QX_TString("A written file is no plain file"), QX_TAny(staged)));
    // A folder standing at the place would refuse the file at the end: the input fails now.
    struct stat there {};
    if (::lstat(place.GetPath().Get8Bit().c_str(), &there) == 0 && S_ISDIR(there.st_mode))
        QX_THROW(TW_ETaskException(QX_TString("A folder stands where the file goes"), QX_TAny(place)));
    if (fRelayFd >= 0) {
        QX_TPacker packer;
        packer.PutObject(&place);
        packer.PutObject(&staged);
        packer.PutBytes(std::to_string(static_cast<unsigned long long>(st.st_dev)));
        packer.PutBytes(std::to_string(static_cast<unsigned long long>(st.st_ino)));
        TW_HostRelay::Write(fRelayFd, TW_HostRelay::kStagedFile, packer.GetData());
        return;
    }
    AddStaged(place.GetPath().Get8Bit(), path, st.st_dev, st.st_ino);
}

void TW_TJobHost::AddStaged(const std::string& place, const std::string& staged, dev_t device, ino_t inode) {
    // Only files in the job's own temporary folder are moved, only to places given out for
    // them, and never onto an input.
    if (!IsBelowTempRoot(staged) || !fAllowedPlaces.count(place) || WouldOverwriteInput(place)) {
        std::cerr << "Not a file of the job, not placed: " << staged << " -> " << place << std::endl;
        return;
    }
    // The file is held open from here on: it is the one placed, whatever its name reaches
    // by then, and its inode cannot be taken by another file meanwhile.
    const int fd = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != device || st.st_ino != inode) {
        if (fd >= 0) ::close(fd);
        std::cerr << "Not the file the job wrote, not placed: " << staged << std::endl;
        return;
    }
    StagedFile file;
    file.place = place;
    file.staged = staged;
    file.device = device;
    file.inode = inode;
    file.fd = fd;
    if (StagedFile* known = FindStaged(place)) {
        if (known->fd >= 0) ::close(known->fd);
        *known = file;
        return;
    }
    fStaged.push_back(file);
}

TW_TJobHost::StagedFile* TW_TJobHost::FindStaged(const std::string& place) {
    for (StagedFile& f : fStaged)
        if (f.place == place) return &f;
    return nullptr;
}

void TW_TJobHost::StartPlacing() {
    if (fPlacingStarted) return;
    fPlacingStarted = true;
    std::vector<std::string> pending;
    for (const StagedFile& f : fStaged)
        if (!f.tried) pending.push_back(f.staged + "\t" + f.place);
    GTestPause("placing", std::string(), pending);
}

// Moves a staged file to its place: it must still be the file the job wrote (opened
// without following a link, device and inode as recorded); its place's folder is opened
// without following a link at its name, and the file is renamed there (copied where the
// folders are on different file systems). A link or file planted at the place is replaced.
bool TW_TJobHost::PlaceStaged(StagedFile& file) {
    if (file.tried) return file.error.empty();
    StartPlacing();
    file.tried = true;
    auto fail = [&](const std::string& why) {
        file.error = why;
        std::cerr << "File not placed: " << file.place << ": " << why << std::endl;
        return false;
    };
    const int fd = file.fd;
    file.fd = -1;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        return fail("not the file the job wrote");
    }
    const fs::path place(file.place);
    const fs::path folder = place.parent_path();
    const std::string leaf = place.filename().string();
    // The place's folder: the output folder itself; a folder below it, reached from it
    // one folder at a time without following a link; or a folder the ticket names
    // elsewhere. A folder another account made or may write in is not used.
    int folderFd = -1;
    std::string why = "its folder is a link or no folder";
    fs::path outFolder = fs::path(fOrder.outputFolder.GetPath().Get8Bit()).lexically_normal();
    if (!outFolder.has_filename() && outFolder.has_relative_path()) outFolder = outFolder.parent_path();
    const fs::path normal = folder.lexically_normal();
    const fs::path below = normal.lexically_relative(outFolder);
    if (normal == outFolder || below == ".") {
        folderFd = ::fcntl(fOutFd, F_DUPFD_CLOEXEC, 0);
    } else if (!below.empty() && *below.begin() != ".." && normal.is_absolute()) {
        folderFd = OpenPlaceFolderBelow(fOutFd, outFolder, below, why);
    } else {
        folderFd = OpenNamedFolder(normal, why);
    }
    if (folderFd < 0) {
        ::close(fd);
        return fail(why);
    }
    if (WouldOverwriteInput(file.place)) {
        ::close(fd);
        ::close(folderFd);
        return fail("it would overwrite an input");
    }
    struct stat there {};
    if (::renameat(AT_FDCWD, file.staged.c_str(), folderFd, leaf.c_str()) == 0 &&
        ::fstatat(folderFd, leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == st.st_dev &&
        there.st_ino == st.st_ino) {
        file.fd = fd;
        ::close(folderFd);
        return true;
    }
    try {
        file.fd = GFileSystemBase::PlaceFileAt(fd, folderFd, leaf, true, st.st_mode);
    } catch (const std::exception& e) {
        ::close(fd);
        ::close(folderFd);
        return fail(e.what());
    }
    ::close(fd);
    ::close(folderFd);
    return true;
}

bool TW_TJobHost::Replay(char kind, const std::string& payload) {
    if (kind == TW_HostRelay::kLog) {
        Log(payload);
        return true;
    }
    QX_TUnpacker unpacker(payload);
    // A packed text or URL, which must be there.
    auto object = [&unpacker]() {
        std::unique_ptr<QX_TObject> o = unpacker.GetObject();
        if (!o) QX_THROW(QX_EException(QX_TString("A relayed host call lacks its value")));
        return o;
    };
    switch (kind) {
        case TW_HostRelay::kStage: {
            // The job's process relays a stage at every step of a range, mostly the record
            // of the one before: that record's text is not unpacked again.
            if (fHasReplayedStage && payload == fReplayedStagePayload) {
                Stage(fReplayedStage);
                break;
            }
            const std::unique_ptr<QX_TObject> key = object();
            const QX_TString& stage = QX_DYNAMIC_CAST(QX_TString, *key);
            fHasReplayedStage = typeid(stage) == typeid(QX_TString);
            if (fHasReplayedStage) {
                fReplayedStage = stage;
                fReplayedStagePayload = payload;
            }
            Stage(stage);
            break;
        }
        case TW_HostRelay::kProgress: {
            const int32_t p = unpacker.GetInt32();
            Progress(static_cast<uint8_t>(std::clamp(p, 0, 100)));
            break;
        }
        case TW_HostRelay::kMessage: {
            const int32_t severity = unpacker.GetInt32();
            const std::unique_ptr<QX_TObject> key = object();
            QX_TAny argument(unpacker.GetObject());
            Message(severity, QX_DYNAMIC_CAST(QX_TString, *key), argument);
            break;
        }
        case TW_HostRelay::kStagedFile: {
            const std::unique_ptr<QX_TObject> place = object();
            const std::unique_ptr<QX_TObject> staged = object();
            const std::string device = unpacker.GetBytes();
            const std::string inode = unpacker.GetBytes();
            const QX_TURL& p = QX_DYNAMIC_CAST(QX_TURL, *place);
            const QX_TURL& f = QX_DYNAMIC_CAST(QX_TURL, *staged);
            try {
                AddStaged(p.GetPath().Get8Bit(), f.GetPath().Get8Bit(), static_cast<dev_t>(std::stoull(device)),
                          static_cast<ino_t>(std::stoull(inode)));
            } catch (const std::logic_error&) {
                QX_THROW(QX_EException(QX_TString("A relayed written file is malformed")));
            }
            break;
        }
        case TW_HostRelay::kTempFile: {
            const std::unique_ptr<QX_TObject> file = object();
            const bool keep = unpacker.GetInt32() != 0;
            RegisterTempFile(QX_DYNAMIC_CAST(QX_TURL, *file), keep);
            break;
        }
        default:
            return false;
    }
    return true;
}

TW_TTaskInput TW_TJobHost::Input(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= fOrder.inputs.size())
        QX_THROW(TW_ETaskException(QX_TString("No task input of index " + std::to_string(index))));
    fCurrentInput = index;
    return TW_TTaskInput(fOrder.inputs[static_cast<size_t>(index)]);
}

QX_TString TW_TJobHost::OutputName() const {
    if (fCurrentInput >= 0) return QX_TString(fOutputNames[static_cast<size_t>(fCurrentInput)]);
    const std::string ticketName = WithoutExtension(fOrder.outputName.Get8Bit());
    return QX_TString((ticketName.empty() ? std::string("Output") : ticketName) + ".pdf");
}

void TW_TJobHost::AddOutput(const TW_TTaskOutput& output) {
    fOutputs.push_back(output);
}

void TW_TJobHost::AddReport(const TW_TTaskReport& report) {
    // A report the job wrote goes to its place now; one that cannot is not announced.
    const QX_TURL& url = report.GetFile();
    StagedFile* staged = url.IsFile() ? FindStaged(url.GetPath().Get8Bit()) : nullptr;
    if (!staged) {
        std::cerr << "Report not announced, it is no file the job wrote: " << url.Print() << std::endl;
        return;
    }
    if (!PlaceStaged(*staged)) return;
    fReports.push_back(report);
    Line("REPORT " + report.GetKey().Get8Bit() + " " + report.GetFile().Print());
}

void TW_TJobHost::Finish() {
    if (fState != State::kRunning) return;
    StartPlacing();
    // Every file the job wrote goes to its place, also one no output routes.
    for (StagedFile& f : fStaged) PlaceStaged(f);
    PlaceOutputs();
    fState = State::kFinished;
}

// Places (never moves) every output file into <output folder>/<output name>, or
// "OutputN" for the N-th output when it has no name. Files whose names are equal but for
// the case of letters get " (2)", " (3)" … before the extension, and so does a name that
// reaches one of the job's inputs: a placed file never replaces an input. Only the job's
// inputs and the files it wrote are placed. A placed file is made beside its name and
// renamed onto it, relative to the folders opened without following links: a link
// planted at the name is replaced, not followed, and a routed folder that is a link is
// not used.
void TW_TJobHost::PlaceOutputs() {
    fs::path out = fOrder.outputFolder.GetPath().Get8Bit();
    for (size_t i = 0; i < fOutputs.size(); ++i) {
        const TW_TTaskOutput& o = fOutputs[i];
        PlacedOutput placed;
        placed.name = o.GetName();
        std::string folderName = o.GetName().IsEmpty() ? "Output" + std::to_string(i + 1) : FolderName(o.GetName(), i);
        placed.folder = (out / folderName).string();
        fOutputFolders.push_back(placed.folder);
        std::set<std::string> taken;
        int folderFd = -1;
        std::string folderProblem;
        for (const auto& f : o.GetFiles()) {
            PlacedFile pf{f.first, f.second, std::string(), std::string()};
            const std::string src = f.first.IsFile() ? f.first.GetPath().Get8Bit() : std::string();
            StagedFile* staged = src.empty() ? nullptr : FindStaged(src);
            const bool input = !src.empty() && std::any_of(fOrder.inputs.begin(), fOrder.inputs.end(),
                                                           [&](const QX_TURL& in) { return in.GetPath().Get8Bit() == src; });
            int in = -1;
            int data = -1;  // where the bytes come from when that is not `in`
            struct stat st {};
            if (staged) {
                if (PlaceStaged(*staged)) in = ::fcntl(staged->fd, F_DUPFD_CLOEXEC, 0);
            } else if (input) {
                // An input is routed as the job read it: from its private copy where the job
                // made one, else from the file opened when the ticket was read; never
                // through its name, whatever stands there by now.
                for (size_t k = 0; k < fOrder.inputs.size() && in < 0; ++k)
                    if (fOrder.inputs[k].GetPath().Get8Bit() == src && InputDescriptor(k) >= 0) {
                        in = ::fcntl(InputDescriptor(k), F_DUPFD_CLOEXEC, 0);
                        data = OpenInputCopy(k);
                    }
            }
            if (in >= 0 && (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))) {
                ::close(in);
                in = -1;
            }
            if (in < 0 && data >= 0) {
                ::close(data);
                data = -1;
            }
            if (in < 0) {
                pf.error = staged && !staged->error.empty() ? staged->error
                           : staged || input                    ? "missing"
                                                                : "no file of the job";
                std::cerr << "Output file not placed (" << pf.error << "): " << f.first.Print() << std::endl;
            } else {
                if (folderFd < 0) folderFd = OpenPlaceFolder(fOutFd, folderName, placed.folder, folderProblem);
                fs::path stem = fs::path(src).stem(), ext = fs::path(src).extension();
                fs::path dest = fs::path(placed.folder) / fs::path(src).filename();
                auto sameFile = [&]() {
                    struct stat there {};
                    return folderFd >= 0 &&
                           ::fstatat(folderFd, dest.filename().c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                           there.st_dev == st.st_dev && there.st_ino == st.st_ino;
                };
                for (int n = 2;
                     taken.count(FoldedName(dest.string())) || (WouldOverwriteInput(dest.string()) && !sameFile()); ++n)
                    dest = fs::path(placed.folder) / (stem.string() + " (" + std::to_string(n) + ")" + ext.string());
                if (folderFd < 0) {
                    pf.error = folderProblem;
                    std::cerr << "Output file not placed: " << folderProblem << std::endl;
                } else if (sameFile()) {
                    pf.placedAs = dest.string();  // already there
                } else {
                    pf.error = PlaceFile(data >= 0 ? data : in, folderFd, dest.filename().string(), staged != nullptr,
                                         st.st_mode);
                    if (pf.error.empty())
                        pf.placedAs = dest.string();
                    else
                        std::cerr << "Output file cannot be placed: " << dest.string() << ": " << pf.error << std::endl;
                }
                taken.insert(FoldedName(dest.string()));
                ::close(in);
                if (data >= 0) ::close(data);
            }
            Line("OUTPUT " + std::to_string(i + 1) + " " +
                 (o.GetName().IsEmpty() ? std::string("-") : o.GetName().Get8Bit()) + " " + f.first.Print() +
                 (pf.placedAs.empty() ? " (not placed: " + pf.error + ")" : " -> " + pf.placedAs));
            placed.files.push_back(pf);
        }
        if (folderFd >= 0) ::close(folderFd);
        fPlaced.push_back(placed);
    }
}

// Puts one open file in its place; the answer is what went wrong, or empty. A file the
// job wrote gets a second name there where the file system allows it (no byte is copied);
// an input, or a file on another file system, is copied (by the kernel where it can),
// never with more permissions than the file has.
std::string TW_TJobHost::PlaceFile(int source, int folderFd, const std::string& leaf, bool jobsOwn, unsigned mode) {
    try {
        ::close(GFileSystemBase::PlaceFileAt(source, folderFd, leaf, jobsOwn, mode));
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

void TW_TJobHost::WriteResultFile() const {
    std::string leaf;
    const int folder = JobFileFolder(fResultFile, leaf);
    ResultWriter w(fResultFile, folder, leaf);
    w.Start("JobResult");
    w.Attr("version", "1");
    w.Attr("taskType", fTicket.GetTaskType().Get8Bit());
    w.Attr("ticket", fOrder.ticketPath);
    w.Attr("state", StateName(fState));
    if (fHasResult) w.Attr("result", std::to_string(fResult));
    w.Start("Events");
    // The events mostly name the key of the event before (a stage at every step): its bytes
    // are made once for the run of them.
    const QX_TString* lastKey = nullptr;
    std::string lastKeyBytes;
    auto keyBytes = [&](const QX_TString& key) -> const std::string& {
        if (!lastKey || !SameText(key, *lastKey)) {
            lastKeyBytes = key.Get8Bit();
            lastKey = &key;
        }
        return lastKeyBytes;
    };
    for (const Event& e : fEvents) {
        if (e.kind == Event::kStage) {
            w.Start("Stage");
            w.Attr("key", keyBytes(e.key));
        } else if (e.kind == Event::kProgress) {
            w.Start("Progress");
            w.Attr("percent", std::to_string(e.percent));
        } else {
            w.Start("Message");
            w.Attr("severity", std::to_string(e.severity));
            w.Attr("key", keyBytes(e.key));
            WriteArgument(w, e.argument);
        }
        w.End();
    }
    w.End();
    w.Start("Reports");
    for (const TW_TTaskReport& r : fReports) {
        w.Start("Report");
        w.Attr("key", r.GetKey().Get8Bit());
        w.Attr("url", r.GetFile().Print());
        w.End();
    }
    w.End();
    w.Start("Outputs");
    for (size_t i = 0; i < fPlaced.size(); ++i) {
        const PlacedOutput& o = fPlaced[i];
        w.Start("Output");
        w.Attr("index", std::to_string(i + 1));
        w.Attr("name", o.name.Get8Bit());
        w.Attr("folder", o.folder);
        for (const PlacedFile& f : o.files) {
            w.Start("File");
            w.Attr("url", f.url.Print());
            w.Attr("type", f.type.Get8Bit());
            if (!f.placedAs.empty()) w.Attr("placedAs", f.placedAs);
            if (!f.error.empty()) w.Attr("error", f.error);
            w.End();
        }
        w.End();
    }
    w.End();
    if (!fError.empty()) {
        w.Start("Error");
        w.Attr("class", fErrorClass);
        w.Text(fError);
        w.End();
    }
    w.End();
    w.Close();
}
