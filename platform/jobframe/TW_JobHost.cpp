#include "TW_JobHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <cerrno>
#include <fcntl.h>
#include <libxml/xmlwriter.h>
#include <set>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "GException.h"
#include "GFileSystemBase.h"
#include "GPathName.h"
#include "QX_EException.h"
#include "TW_HostRelay.h"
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

// A file name from an output name: characters no file system takes are replaced.
std::string FolderName(const QX_TString& name, size_t index) {
    std::string n = GPathName::CreateValidFileName(GString(name.Get16Bit()), 100).GetUTF8();
    if (n.empty() || n == "." || n == "..") n = "Output" + std::to_string(index + 1);
    return n;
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
template <typename Fill>
void WriteFileBeside(const std::string& target, Fill&& fill) {
    int fd = -1;
    const GPathName temp = GFileSystemBase::CreateFileBeside(GPathName(target), &fd);
    try {
        fill(fd);
        if (::close(fd) != 0) {
            fd = -1;
            throw std::system_error(errno, std::generic_category());
        }
        fd = -1;
        GFileSystemBase::ReplaceFile(temp, GPathName(target));
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.GetNativePath().c_str());
        throw;
    }
}

// The job result file is made in memory and written in one piece.
class ResultWriter {
public:
    explicit ResultWriter(const std::string& path) : fPath(path) {
        fBuffer = xmlBufferCreate();
        fWriter = fBuffer ? xmlNewTextWriterMemory(fBuffer, 0) : nullptr;
        if (!fWriter)
            QX_THROW(QX_EException(QX_TString("Cannot write the job result file"), QX_TAny(QX_TString(path))));
        xmlTextWriterSetIndent(fWriter, 1);
        xmlTextWriterSetIndentString(fWriter, reinterpret_cast<const xmlChar*>("  "));
        Check(xmlTextWriterStartDocument(fWriter, nullptr, "UTF-8", nullptr));
    }
    ~ResultWriter() {
        if (fWriter) xmlFreeTextWriter(fWriter);
        if (fBuffer) xmlBufferFree(fBuffer);
    }
    void Start(const char* name) { Check(xmlTextWriterStartElement(fWriter, X(name))); }
    void End() { Check(xmlTextWriterEndElement(fWriter)); }
    void Attr(const char* name, const std::string& value) {
        Check(xmlTextWriterWriteAttribute(fWriter, X(name), X(value.c_str())));
    }
    void Text(const std::string& text) { Check(xmlTextWriterWriteString(fWriter, X(text.c_str()))); }
    void Close() {
        Check(xmlTextWriterEndDocument(fWriter));
        xmlFreeTextWriter(fWriter);
        fWriter = nullptr;
        try {
            WriteFileBeside(fPath, [this](int fd) {
                WriteAll(fd, reinterpret_cast<const char*>(xmlBufferContent(fBuffer)),
                         static_cast<size_t>(xmlBufferLength(fBuffer)));
            });
        } catch (const std::exception&) {
            QX_THROW(QX_EException(QX_TString("Cannot write the job result file"), QX_TAny(QX_TString(fPath))));
        }
    }

private:
    static const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
    static void Check(int rc) {
        if (rc < 0) QX_THROW(QX_EException(QX_TString("Cannot write the job result file")));
    }
    std::string fPath;
    xmlBufferPtr fBuffer = nullptr;
    xmlTextWriterPtr fWriter = nullptr;
};

void WriteArgument(ResultWriter& w, const QX_TAny& argument) {
    if (!argument.HasValue()) return;
    w.Start("Argument");
    w.Attr("type", argument.GetClassName());
    w.Text(argument.Print());
    w.End();
}
}  // namespace

TW_TJobHost::TW_TJobHost(const WO_TJobOrder& order, const TW_THostOptions& options, std::ostream& lines)
    : fOrder(order), fTicket(order), fLines(lines) {
    std::string out = fOrder.outputFolder.GetPath().Get8Bit();
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out, ec))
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
    CheckJobFile(fResultFile, "result file");
    CheckJobFile(fLogFile, "task log");
    MakeOutputNames();
}

TW_TJobHost::~TW_TJobHost() {
    if (gCurrent == this) gCurrent = fPrevious;
    if (fLogFd >= 0) ::close(fLogFd);
    std::error_code ec;
    for (const std::string& f : fTempFiles)
        if (!WouldOverwriteInput(f)) fs::remove_all(f, ec);
    if (!fTempRoot.empty()) fs::remove_all(fTempRoot, ec);
}

void TW_TJobHost::CheckJobFile(const std::string& path, const char* what) const {
    if (WouldOverwriteInput(path))
        QX_THROW(TW_ETaskException(QX_TString(std::string("The job's ") + what + " would overwrite one of its inputs"),
                                   QX_TAny(QX_TString(path))));
}

bool TW_TJobHost::WouldOverwriteInput(const std::string& file) const {
    for (const QX_TURL& in : fOrder.inputs)
        if (GFileSystemBase::NameIsFile(GPathName(file), GPathName(in.GetPath().Get8Bit()))) return true;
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
    fLines << EscapeLineText(text) << std::endl;
}

// The result file keeps every stage call; standard output gets a line when the stage
// changes, as it does for the percentage.
void TW_TJobHost::Stage(const QX_TString& key) {
    if (fRelayFd >= 0) {
        QX_TPacker packer;
        packer.PutObject(&key);
        TW_HostRelay::Write(fRelayFd, TW_HostRelay::kStage, packer.GetData());
        return;
    }
    fEvents.push_back({Event::kStage, 0, key, QX_TAny(), 0});
    if (fHasStage && key == fLastStage) return;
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
int OpenForAppending(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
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
        int fd = OpenForAppending(fLogFile);
        if (fd < 0 && errno == ELOOP) {
            try {
                WriteFileBeside(fLogFile, [](int) {});
            } catch (const std::exception&) {
                fail();
            }
            fd = OpenForAppending(fLogFile);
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
    fTempFiles.push_back(file.GetPath().Get8Bit());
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
            const std::unique_ptr<QX_TObject> key = object();
            Stage(QX_DYNAMIC_CAST(QX_TString, *key));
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
    fReports.push_back(report);
    Line("REPORT " + report.GetKey().Get8Bit() + " " + report.GetFile().Print());
}

void TW_TJobHost::Finish() {
    if (fState != State::kRunning) return;
    PlaceOutputs();
    fState = State::kFinished;
}

// Places (never moves) every output file into <output folder>/<output name>, or
// "OutputN" for the N-th output when it has no name. Files whose names are equal but for
// the case of letters get " (2)", " (3)" … before the extension, and so does a name that
// reaches one of the job's inputs: a placed file never replaces an input. A placed file is
// made beside its name and renamed onto it, so a link planted at the name is replaced,
// not followed; an output folder that is a link is not used.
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
        for (const auto& f : o.GetFiles()) {
            PlacedFile pf{f.first, f.second, std::string(), std::string()};
            std::error_code ec;
            std::string src = f.first.IsFile() ? f.first.GetPath().Get8Bit() : std::string();
            if (src.empty() || !fs::is_regular_file(src, ec)) {
                pf.error = "missing";
                std::cerr << "Output file is missing: " << f.first.Print() << std::endl;
            } else {
                fs::create_directories(placed.folder, ec);
                fs::path stem = fs::path(src).stem(), ext = fs::path(src).extension();
                fs::path dest = fs::path(placed.folder) / fs::path(src).filename();
                auto sameFile = [&]() { return GFileSystemBase::NameIsFile(GPathName(dest), GPathName(src)); };
                for (int n = 2;
                     taken.count(FoldedName(dest.string())) || (WouldOverwriteInput(dest.string()) && !sameFile()); ++n)
                    dest = fs::path(placed.folder) / (stem.string() + " (" + std::to_string(n) + ")" + ext.string());
                if (fs::is_symlink(placed.folder, ec) || !fs::is_directory(placed.folder, ec)) {
                    pf.error = "the output folder is no folder of its own";
                    std::cerr << "Output file not placed, the output folder is a link or no folder: " << placed.folder
                              << std::endl;
                } else if (sameFile()) {
                    pf.placedAs = dest.string();  // already there
                } else {
                    pf.error = PlaceFile(src, dest.string());
                    if (pf.error.empty())
                        pf.placedAs = dest.string();
                    else
                        std::cerr << "Output file cannot be placed: " << dest.string() << ": " << pf.error << std::endl;
                }
                taken.insert(FoldedName(dest.string()));
            }
            Line("OUTPUT " + std::to_string(i + 1) + " " +
                 (o.GetName().IsEmpty() ? std::string("-") : o.GetName().Get8Bit()) + " " + f.first.Print() +
                 (pf.placedAs.empty() ? " (not placed: " + pf.error + ")" : " -> " + pf.placedAs));
            placed.files.push_back(pf);
        }
        fPlaced.push_back(placed);
    }
}

// Puts one file in its place; the answer is what went wrong, or empty. A file the job made
// itself gets a second name there where the file system allows it (no byte is copied, and
// the name the job saved it under stays, as a copy would leave it); an input, or a file on
// another file system, is copied (by the kernel where it can).
std::string TW_TJobHost::PlaceFile(const std::string& source, const std::string& dest) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::strerror(errno);
    if (IsJobsOwnFile(source, in)) {
        const GPathName link = GFileSystemBase::LinkFileBeside(in, GPathName(dest));
        if (!link.IsEmpty()) {
            try {
                GFileSystemBase::ReplaceFile(link, GPathName(dest));
                ::close(in);
                return std::string();
            } catch (const std::exception&) {
                // (The copy below meets the same failure and reports it as it always did.)
            }
        }
    }
    try {
        WriteFileBeside(dest, [in](int fd) { GFileSystemBase::CopyFileData(in, fd); });
    } catch (const std::exception& e) {
        ::close(in);
        return e.what();
    }
    ::close(in);
    return std::string();
}

bool TW_TJobHost::IsJobsOwnFile(const std::string& path, int fd) const {
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return false;
    for (const QX_TURL& in : fOrder.inputs) {
        struct stat input {};
        if (::stat(in.GetPath().Get8Bit().c_str(), &input) == 0 && input.st_dev == file.st_dev &&
            input.st_ino == file.st_ino)
            return false;
    }
    // The job saves its documents in the output folder.
    std::error_code ec;
    return fs::equivalent(fs::path(path).parent_path(), fOrder.outputFolder.GetPath().Get8Bit(), ec);
}

void TW_TJobHost::WriteResultFile() const {
    ResultWriter w(fResultFile);
    w.Start("JobResult");
    w.Attr("version", "1");
    w.Attr("taskType", fTicket.GetTaskType().Get8Bit());
    w.Attr("ticket", fOrder.ticketPath);
    w.Attr("state", StateName(fState));
    if (fHasResult) w.Attr("result", std::to_string(fResult));
    w.Start("Events");
    for (const Event& e : fEvents) {
        if (e.kind == Event::kStage) {
            w.Start("Stage");
            w.Attr("key", e.key.Get8Bit());
        } else if (e.kind == Event::kProgress) {
            w.Start("Progress");
            w.Attr("percent", std::to_string(e.percent));
        } else {
            w.Start("Message");
            w.Attr("severity", std::to_string(e.severity));
            w.Attr("key", e.key.Get8Bit());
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
