#pragma once
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "AT_TTicket.h"
#include "QX_TAny.h"
#include "TName.h"
#include "TW_TaskContexts.h"
#include "WO_JobOrder.h"

class TW_TTask;

// Where the local host writes what a job tells it.
struct TW_THostOptions {
    std::string resultFile;  // machine-readable job result (default: <output folder>/JobResult.xml)
    std::string logFile;     // task log, appended (default: <output folder>/TaskLog.txt)
};

// The local job host of one job: it carries what the task tells the host to standard
// output (one line each), the task log file and the job result file, keeps the job's
// temporary files, and places the output files in folders named after the outputs.
class TW_TJobHost {
public:
    enum class State { kRunning, kFinished, kReturnedUnfinished, kCancelled, kFailed };

    TW_TJobHost(const WO_TJobOrder& order, const TW_THostOptions& options, std::ostream& lines);
    // Removes the job's temporary folder and the registered temporary files.
    ~TW_TJobHost();
    TW_TJobHost(const TW_TJobHost&) = delete;
    TW_TJobHost& operator=(const TW_TJobHost&) = delete;

    // Connects a task to this job without running it (for embedding and tests).
    void Bind(TW_TTask& task);
    // Runs the task's job: framework exceptions of the run end the job as cancelled or
    // failed; any other exception is recorded and passes on. Writes the result file.
    void Run(TW_TTask& task);

    // The job that is running, for the static framework calls; nullptr when none.
    static TW_TJobHost* Current();

    // What the task's framework calls do.
    void Stage(const QX_TString& key);
    void Progress(uint8_t percent);
    void Message(int32_t severity, const QX_TString& key, const QX_TAny& argument);
    void Log(const std::string& bytes);
    QX_TURL TempFile(const QX_TString& name);
    QX_TURL TempFolder();
    void RegisterTempFile(const QX_TURL& file, bool keep);
    // Files the job writes for a place of its own (processed documents, reports) are
    // written in the job's temporary folder first and go to their places when the job is
    // closed (reports when they are announced): see TW_TTask::StagingFile and FileStaged.
    QX_TURL StagingFile(const QX_TURL& place);
    void FileStaged(const QX_TURL& place, const QX_TURL& staged);
    void AllowPlace(const QX_TURL& place);
    void AddOutput(const TW_TTaskOutput& output);
    void AddReport(const TW_TTaskReport& report);
    void Finish();
    const std::vector<QX_TURL>& Inputs() const { return fOrder.inputs; }
    TW_TTaskInput Input(int32_t index);
    // The input's file as it was when the ticket was read (see TW_TTask::InputFileCopy).
    QX_TURL InputCopy(int32_t index);
    void RemoveInputCopy(int32_t index);
    QX_TURL OutputDir() const { return fOrder.outputFolder; }
    // The file name of the processed document of the current input (see TW_TTask).
    QX_TString OutputName() const;
    // True when writing `file` would write over one of the job's inputs: the name reaches
    // an input's file (same device and inode; a link at the name is not followed, since
    // outputs replace links instead of writing through them).
    bool WouldOverwriteInput(const std::string& file) const;
    TName& GetTName() { return fNames; }
    const AT_TTicket& Ticket() const { return fTicket; }

    State GetState() const { return fState; }
    const std::string& GetResultFile() const { return fResultFile; }
    const std::string& GetLogFile() const { return fLogFile; }
    // Where a placed output file went (after Finish): folder per output, in order.
    const std::vector<std::string>& GetOutputFolders() const { return fOutputFolders; }

    // Writes the job result file now (Run does this at the end).
    void WriteResultFile() const;

    // In a child process that works for the job: from now on the calls that reach the host
    // (stage, progress, messages, task log, temporary files) are written as records to fd
    // (TW_HostRelay) instead of being carried out; the job's process replays them.
    void RelayTo(int fd) { fRelayFd = fd; }
    // Carries out one record a child relayed, as if the call had been made here; false
    // for a kind that is no host call. A malformed record raises QX_EException.
    bool Replay(char kind, const std::string& payload);

private:
    struct Event {
        enum Kind { kStage, kMessage, kProgress } kind;
        int32_t severity = 0;
        QX_TString key;
        QX_TAny argument;
        int percent = 0;
    };
    struct PlacedFile {
        QX_TURL url;
        QX_TString type;
        std::string placedAs;  // empty when it could not be placed
        std::string error;
    };
    // A file written in the job's temporary folder for a place, with the device and inode
    // it had when written; once placed, `fd` holds it open for routed copies.
    struct StagedFile {
        std::string place;
        std::string staged;
        dev_t device = 0;
        ino_t inode = 0;
        bool tried = false;
        std::string error;  // why it could not be placed
        int fd = -1;
    };
    struct PlacedOutput {
        QX_TString name;
        std::string folder;
        std::vector<PlacedFile> files;
    };

    void Line(const std::string& text);
    std::string JobTempRoot();
    void MakeOutputNames();
    // Notes the device and inode of every input that exists now (WouldOverwriteInput then
    // costs one lstat and a look-up instead of a stat per input).
    void NoteInputFiles();
    // The descriptor of an input opened when the ticket was read; -1 when it has none.
    int InputDescriptor(size_t index) const;
    // The path of an input's private copy; empty when the job made none.
    std::string InputCopyPath(size_t index) const;
    // The input's private copy opened for reading; -1 when the job made none.
    int OpenInputCopy(size_t index) const;
    void CheckJobFile(const std::string& path, const char* what) const;
    void PlaceOutputs();
    // Puts the bytes of `source` at `leaf` (see GFileSystemBase::PlaceFileAt; a copy never
    // gets more permission bits than `mode`); what went wrong, or empty.
    std::string PlaceFile(int source, int folderFd, const std::string& leaf, bool jobsOwn, unsigned mode);
    // Records a staged file (after checking that it lies in the job's temporary folder).
    void AddStaged(const std::string& place, const std::string& staged, dev_t device, ino_t inode);
    StagedFile* FindStaged(const std::string& place);
    // The first placing of the job (a report announced, or the job closed) starts here.
    void StartPlacing();
    // Moves a staged file to its place (once); false with its error when it cannot go.
    bool PlaceStaged(StagedFile& file);
    // The folder to write a job file (result file, task log) relative to: the output
    // folder's descriptor when the file lies there (`leaf` its name), else AT_FDCWD
    // (`leaf` the path).
    int JobFileFolder(const std::string& file, std::string& leaf) const;
    // True when `path` lies below the job's temporary folder.
    bool IsBelowTempRoot(const std::string& path) const;

    WO_TJobOrder fOrder;
    AT_TTicket fTicket;
    TName fNames;
    std::ostream& fLines;
    std::string fResultFile;
    std::string fLogFile;
    std::string fTempRoot;
    std::vector<std::string> fTempFiles;
    std::vector<std::string> fOutputNames;          // one per input, distinct
    std::set<std::pair<dev_t, ino_t>> fInputFiles;  // device and inode of each input found
    std::vector<size_t> fUnfoundInputs;             // inputs that did not exist when noted
    std::vector<std::string> fInputCopies;          // per input: the folder of its private copy
    int32_t fCurrentInput = -1;
    int fLastPercent = -1;
    QX_TString fLastStage;
    bool fHasStage = false;
    int fLogFd = -1;
    int fOutFd = -1;  // the output folder, opened once without following a link
    std::vector<StagedFile> fStaged;
    std::set<std::string> fAllowedPlaces;  // places given out for files the job writes
    std::set<std::string> fStagingNames;   // names given out in the temporary folder itself
    bool fPlacingStarted = false;
    std::vector<Event> fEvents;
    std::vector<TW_TTaskOutput> fOutputs;
    std::vector<TW_TTaskReport> fReports;
    std::vector<PlacedOutput> fPlaced;
    std::vector<std::string> fOutputFolders;
    State fState = State::kRunning;
    bool fHasResult = false;
    uint32_t fResult = 0;
    std::string fError;
    std::string fErrorClass;
    TW_TJobHost* fPrevious = nullptr;
    int fRelayFd = -1;
    // The last stage relayed and its packed record.
    QX_TString fRelayedStage;
    std::string fRelayedStagePayload;
    bool fHasRelayedStage = false;
    // The last stage record replayed here and its text.
    std::string fReplayedStagePayload;
    QX_TString fReplayedStage;
    bool fHasReplayedStage = false;
};
