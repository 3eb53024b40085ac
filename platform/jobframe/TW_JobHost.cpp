#include "TW_JobHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <libxml/xmlwriter.h>
#include <unistd.h>

#include "GPathName.h"
#include "QX_EException.h"
#include "TW_TTask.h"

namespace fs = std::filesystem;

namespace {
TW_TJobHost* gCurrent = nullptr;

const char* SeverityName(int32_t severity)
{
    switch (severity) {
    case 0: return "INFO";
    case 1: return "WARNING";
    case 2: return "ERROR";
    default: return "SEVERITY";
    }
}

const char* StateName(TW_TJobHost::State s)
{
    switch (s) {
    case TW_TJobHost::State::kRunning: return "running";
    case TW_TJobHost::State::kFinished: return "finished";
    case TW_TJobHost::State::kReturnedUnfinished: return "unfinished";
    case TW_TJobHost::State::kCancelled: return "cancelled";
    case TW_TJobHost::State::kFailed: return "failed";
    }
    return "unknown";
}

// A file name from an output name: characters no file system takes are replaced.
std::string FolderName(const QX_TString& name, size_t index)
{
    std::string n = GPathName::CreateValidFileName(GString(name.Get16Bit()), 100).GetUTF8();
    if (n.empty() || n == "." || n == "..") n = "Output" + std::to_string(index + 1);
    return n;
}

class ResultWriter {
public:
    explicit ResultWriter(const std::string& path)
    {
        fWriter = xmlNewTextWriterFilename(path.c_str(), 0);
        if (!fWriter) QX_THROW(QX_EException(QX_TString("Cannot write the job result file"), QX_TAny(QX_TString(path))));
        xmlTextWriterSetIndent(fWriter, 1);
        xmlTextWriterSetIndentString(fWriter, reinterpret_cast<const xmlChar*>("  "));
        Check(xmlTextWriterStartDocument(fWriter, nullptr, "UTF-8", nullptr));
    }
    ~ResultWriter()
    {
        if (fWriter) xmlFreeTextWriter(fWriter);
    }
    void Start(const char* name) { Check(xmlTextWriterStartElement(fWriter, X(name))); }
    void End() { Check(xmlTextWriterEndElement(fWriter)); }
    void Attr(const char* name, const std::string& value)
    {
        Check(xmlTextWriterWriteAttribute(fWriter, X(name), X(value.c_str())));
    }
    void Text(const std::string& text) { Check(xmlTextWriterWriteString(fWriter, X(text.c_str()))); }
    void Close()
    {
        Check(xmlTextWriterEndDocument(fWriter));
        xmlFreeTextWriter(fWriter);
        fWriter = nullptr;
    }

private:
    static const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
    static void Check(int rc)
    {
        if (rc < 0) QX_THROW(QX_EException(QX_TString("Cannot write the job result file")));
    }
    xmlTextWriterPtr fWriter = nullptr;
};

void WriteArgument(ResultWriter& w, const QX_TAny& argument)
{
    if (!argument.HasValue()) return;
    w.Start("Argument");
    w.Attr("type", argument.GetClassName());
    w.Text(argument.Print());
    w.End();
}
}

TW_TJobHost::TW_TJobHost(const WO_TJobOrder& order, const TW_THostOptions& options, std::ostream& lines)
    : fOrder(order), fTicket(order), fLines(lines)
{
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
}

TW_TJobHost::~TW_TJobHost()
{
    if (gCurrent == this) gCurrent = fPrevious;
    std::error_code ec;
    for (const std::string& f : fTempFiles)
        if (!IsInput(f)) fs::remove_all(f, ec);
    if (!fTempRoot.empty()) fs::remove_all(fTempRoot, ec);
}

TW_TJobHost* TW_TJobHost::Current() { return gCurrent; }

void TW_TJobHost::Bind(TW_TTask& task) { task.fHost = this; }

void TW_TJobHost::Run(TW_TTask& task)
{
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

void TW_TJobHost::Line(const std::string& text)
{
    fLines << text << std::endl;
}

void TW_TJobHost::Stage(const QX_TString& key)
{
    fEvents.push_back({Event::kStage, 0, key, QX_TAny(), 0});
    Line("STAGE " + key.Get8Bit());
}

void TW_TJobHost::Progress(uint8_t percent)
{
    int p = percent > 100 ? 100 : percent;
    if (p == fLastPercent) return;
    fLastPercent = p;
    fEvents.push_back({Event::kProgress, 0, QX_TString(), QX_TAny(), p});
    Line("PROGRESS " + std::to_string(p));
}

void TW_TJobHost::Message(int32_t severity, const QX_TString& key, const QX_TAny& argument)
{
    fEvents.push_back({Event::kMessage, severity, key, argument, 0});
    std::string line = std::string("MESSAGE ") + SeverityName(severity);
    if (severity != 0 && severity != 1 && severity != 2) line += "(" + std::to_string(severity) + ")";
    line += " " + key.Get8Bit();
    if (argument.HasValue()) line += " " + argument.Print();
    Line(line);
}

void TW_TJobHost::Log(const std::string& bytes)
{
    std::ofstream log(fLogFile, std::ios::binary | std::ios::app);
    if (!log) QX_THROW(TW_ETaskException(QX_TString("Cannot write the task log"), QX_TAny(QX_TString(fLogFile))));
    log.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TW_TJobHost::JobTempRoot()
{
    if (fTempRoot.empty()) {
        std::string base = std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string pattern = (fs::path(base) / "tarvextask-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data()))
            QX_THROW(TW_ETaskException(QX_TString("Cannot create the job's temporary folder"), QX_TAny(QX_TString(base))));
        fTempRoot = buf.data();
    }
    return fTempRoot;
}

QX_TURL TW_TJobHost::TempFile(const QX_TString& name)
{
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

bool TW_TJobHost::IsInput(const std::string& path) const
{
    std::error_code ec;
    for (const QX_TURL& in : fOrder.inputs) {
        std::string p = in.GetPath().Get8Bit();
        if (p == path || fs::equivalent(p, path, ec)) return true;
    }
    return false;
}

void TW_TJobHost::RegisterTempFile(const QX_TURL& file, bool keep)
{
    if (keep || !file.IsFile()) return;
    fTempFiles.push_back(file.GetPath().Get8Bit());
}

TW_TTaskInput TW_TJobHost::Input(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= fOrder.inputs.size())
        QX_THROW(TW_ETaskException(QX_TString("No task input of index " + std::to_string(index))));
    fCurrentInput = index;
    return TW_TTaskInput(fOrder.inputs[static_cast<size_t>(index)]);
}

QX_TString TW_TJobHost::OutputName() const
{
    // A job with several inputs names each input's output after the input, so that no
    // input overwrites another's processed file: "<ticket name>-<input name>".
    const bool several = fOrder.inputs.size() > 1;
    if (!fOrder.outputName.IsEmpty() && (!several || fCurrentInput < 0)) return fOrder.outputName;
    if (fCurrentInput < 0) return QX_TString("Output");
    std::string name = fOrder.inputs[static_cast<size_t>(fCurrentInput)].GetFileName().Get8Bit();
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    if (!fOrder.outputName.IsEmpty()) name = fOrder.outputName.Get8Bit() + "-" + name;
    return QX_TString(name);
}

void TW_TJobHost::AddOutput(const TW_TTaskOutput& output) { fOutputs.push_back(output); }

void TW_TJobHost::AddReport(const TW_TTaskReport& report)
{
    fReports.push_back(report);
    Line("REPORT " + report.GetKey().Get8Bit() + " " + report.GetFile().Print());
}

void TW_TJobHost::Finish()
{
    if (fState != State::kRunning) return;
    PlaceOutputs();
    fState = State::kFinished;
}

// Copies (never moves) every output file into <output folder>/<output name>, or
// "OutputN" for the N-th output when it has no name. Files of the same name in one
// folder get " (2)", " (3)" … before the extension.
void TW_TJobHost::PlaceOutputs()
{
    fs::path out = fOrder.outputFolder.GetPath().Get8Bit();
    for (size_t i = 0; i < fOutputs.size(); ++i) {
        const TW_TTaskOutput& o = fOutputs[i];
        PlacedOutput placed;
        placed.name = o.GetName();
        std::string folderName = o.GetName().IsEmpty() ? "Output" + std::to_string(i + 1) : FolderName(o.GetName(), i);
        placed.folder = (out / folderName).string();
        fOutputFolders.push_back(placed.folder);
        std::vector<std::string> taken;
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
                for (int n = 2; std::find(taken.begin(), taken.end(), dest.string()) != taken.end(); ++n)
                    dest = fs::path(placed.folder) / (stem.string() + " (" + std::to_string(n) + ")" + ext.string());
                if (fs::exists(dest, ec) && fs::equivalent(src, dest, ec)) {
                    pf.placedAs = dest.string();  // already there
                } else if (IsInput(dest.string())) {
                    pf.error = "would overwrite an input";
                    std::cerr << "Output file not placed, it would overwrite an input: " << dest.string() << std::endl;
                } else {
                    fs::copy_file(src, dest, fs::copy_options::overwrite_existing, ec);
                    if (ec) {
                        pf.error = ec.message();
                        std::cerr << "Output file cannot be placed: " << dest.string() << ": " << ec.message() << std::endl;
                    } else {
                        pf.placedAs = dest.string();
                    }
                }
                taken.push_back(dest.string());
            }
            Line("OUTPUT " + std::to_string(i + 1) + " " + (o.GetName().IsEmpty() ? std::string("-") : o.GetName().Get8Bit()) +
                 " " + f.first.Print() + (pf.placedAs.empty() ? " (not placed: " + pf.error + ")" : " -> " + pf.placedAs));
            placed.files.push_back(pf);
        }
        fPlaced.push_back(placed);
    }
}

void TW_TJobHost::WriteResultFile() const
{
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
