#pragma once
#include <cstdint>
#include <csignal>
#include <functional>

#include "GNonCopyable.h"
#include "AT_TTicket.h"
#include "QX_TContainers.h"
#include "QX_TScalars.h"
#include "TName.h"
#include "TW_Exceptions.h"
#include "TW_TaskContexts.h"

class TW_TJobHost;

// The task framework's task: the base of every task class. The framework makes one task
// object per job from the registered class and calls its run operation with the ticket;
// everything the task tells the host goes through the operations below.
class TW_TTask : public QX_TObject {
public:
    // The handler of the server methods the task offers: request dictionary, answer value.
    using ServerHandler = std::function<void(const QX_TDict& request, QX_TAny& answer)>;

    TW_TTask() = default;
    ~TW_TTask() override = default;
    TW_TTask(const TW_TTask&) = delete;
    TW_TTask& operator=(const TW_TTask&) = delete;

    static QX_TClass* QX_ClassObject();
    QX_TClass* GetClass() const override { return QX_ClassObject(); }
    QX_TObject* Clone() const override { return nullptr; }

    // The run operation: one job. Returns the job's result.
    virtual uint32_t Run(const AT_TTicket& ticket) = 0;

    // The framework's loop (the local job host): reads the command line, runs the job of
    // the ticket or the server method it names, and returns when done. taskClass must be
    // registered and derive from TW_TTask. serverMode = true (wait for further jobs) is not
    // offered by the local host and raises TW_ETaskException.
    static void Init(int argc, char** argv, QX_TClass* taskClass, const char* taskName, bool serverMode,
                     int32_t reserved, const ServerHandler& handler);
    // Closes the running job: its outputs are handed to the host.
    static void Finish();

    // Both raise TW_ETaskCanceled once the host has cancelled the job.
    void SetStage(const QX_TString& key);
    void SetProgress(uint8_t percent);
    // Severity 0 information, 2 error.
    void AddMessage(int32_t severity, const QX_TString& key);
    void AddMessage(int32_t severity, const QX_TString& key, const QX_TAny& argument);

    int32_t NumberTaskInputs() const;
    // The input of an index (0 to NumberTaskInputs() - 1); another index raises.
    TW_TTaskInput GetTaskInputContext(int32_t index);
    // What the job reads of an input: a private copy, with the input's file name, in a
    // folder of its own in the job's temporary folder, made from the file opened when the
    // ticket was read (never through the input's name, which another party may have
    // pointed elsewhere since). Made on the first call for the input; raises
    // TW_ETaskException when it cannot be made. RemoveInputFileCopy removes it (the end
    // of the job does in any case).
    QX_TURL InputFileCopy(int32_t index);
    void RemoveInputFileCopy(int32_t index);

    // A new temporary location of the job. The empty name gives a new, empty folder; any
    // other name a new, empty file whose name ends with it (".tmp" → "Temp…….tmp").
    // Everything below the job's temporary folder is removed when the job ends.
    QX_TURL TempFile(const QX_TString& name);
    // The job's temporary folder itself (0700, made on first use): a name the task makes
    // there must not start with "Temp" (those are TempFile's) and must not be a name a
    // processed file or report has (StagingFile's).
    QX_TURL TempFolder();
    // Hands a file to the framework's temporary-file handling: removed when the job ends
    // unless keep is true. The job's inputs are never removed.
    void RegisterTempFile(const QX_TURL& file, bool keep);

    // Where a file the job writes for `place` (a processed document, a report) is written
    // first: a new location in the job's own temporary folder, with the place's file name
    // (in that folder itself while no other file of the job has the name there, else in a
    // new folder of its own there).
    // Once written, FileStaged records the file (its device and inode); the host moves it
    // to its place when the job is closed (a report when it is announced), provided it is
    // still that file. Only files recorded so are routed or announced, besides the inputs.
    QX_TURL StagingFile(const QX_TURL& place);
    void FileStaged(const QX_TURL& place, const QX_TURL& staged);
    // Gives out a place for a file that a child working for the job writes (StagingFile
    // gives out its place itself, in the process that calls it): a file a child records
    // for any other place is not placed.
    void AllowPlace(const QX_TURL& place);

    QX_TURL OutputDir() const;
    // The file name of the processed document of the input most recently fetched with
    // GetTaskInputContext (before any: the ticket's name, else "Output", with ".pdf"):
    // the ticket's output name, or without one the input's file name, in either case
    // without its final extension and followed by ".pdf". In a job with several inputs a
    // ticket's name is followed by "-" and the input's name. Every input of a job gets a
    // name of its own: names that differ only in the case of letters, or that reach an
    // input in the output folder, get " (2)", " (3)" … before ".pdf".
    QX_TString OutputName() const;
    // True when writing the file would write over one of the job's inputs (the same file
    // by device and inode; a link at the name is not followed).
    bool WouldOverwriteInput(const QX_TURL& file) const;
    TName& GetTName();
    const AT_TTicket& Ticket() const;

    void AddTaskOutputContext(const TW_TTaskOutput& output);
    void AddReport(const TW_TTaskReport& report);
    // Appends bytes to the task log.
    void Log(const QX_TDataBlock& block);

    // A child process that works for the job (one input, say) relays its host calls to
    // the job's process through fd; there ReplayHostCall carries each record out (false for
    // a record that is no host call). See TW_TJobHost::RelayTo and Replay.
    void RelayHostCalls(int fd);
    bool ReplayHostCall(char kind, const std::string& payload);
    // In such a child: SIGINT and SIGTERM ask for the cancellation however often they come;
    // ending the process is left to the job's process.
    static void TakeCancelSignalsInChild();

    // Cancellation, as the host's cancel (and SIGINT/SIGTERM in the local host) asks it.
    static void RequestCancel();
    static bool IsCancelRequested();
    static void ClearCancelRequest();

private:
    friend class TW_TJobHost;
    TW_TJobHost& Host() const;
    TW_TJobHost* fHost = nullptr;
};

// While it lives, SIGINT and SIGTERM cancel the running job (TW_TTask::RequestCancel);
// a second signal ends the process the default way. The previous handlers and signal
// mask come back when it ends. Interrupted system calls are restarted, so a line being
// written to the host when the signal arrives is written whole. Both signals are
// unblocked (a process may inherit them blocked), and one that was pending is taken now.
class TW_TCancelSignals : GNonCopyable {
public:
    TW_TCancelSignals();
    ~TW_TCancelSignals();

private:
    struct sigaction fOldInt, fOldTerm;
    sigset_t fOldMask;
};

// The jobframe module's initialisation: checks that the temporary folder is usable.
extern "C" bool __QX_INITIALIZATION_FUNCTION_jobframe__();
bool TW_IsInitialized();
