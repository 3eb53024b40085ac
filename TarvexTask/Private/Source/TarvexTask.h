#pragma once
#include <cstdint>
#include <vector>

#include "GPathName.h"
#include "GString.h"
#include "TW_TTask.h"

class GODocument;
class GProgress;
class JobFiles;
class GPrSessionInfo;
class GmProfile;
class GrRDBChain;

// The task class the framework runs for every job of the task type "TARVEXTASK".
class TarvexTask : public TW_TTask {
public:
    TarvexTask() = default;
    ~TarvexTask() override = default;

    // The class's registry entry ("TarvexTask", base TW_TTask, a factory of new tasks),
    // entered on first use and carrying the registered mark.
    static QX_TClass* QX_ClassObject();
    QX_TClass* GetClass() const override { return QX_ClassObject(); }

    // The run operation: one job; returns the highest input status.
    uint32_t Run(const AT_TTicket& ticket) override;

    // The four outputs' files and the reports of a job, in routing order.
    struct JobRoutes {
        std::vector<QX_TURL> ok, warning, error, failed;
        std::vector<QX_TURL> pdfReports, xmlReports;
    };

    static bool IsVerifyJob(const AT_TTicket& ticket);
    static bool IsPreflightJob(const AT_TTicket& ticket) { return !IsVerifyJob(ticket); }
    // True when either routing text of the ticket is not empty.
    static bool HasNamedOutputs(const AT_TTicket& ticket);
    static TW_TTaskOutput MakeTaskOutput(const QX_TString& name, const std::vector<QX_TURL>& files);
    void AddTaskOutput(const QX_TString& name, const std::vector<QX_TURL>& files);
    // The four outputs OK, Warning, Error, Failed, in this order, each even when empty.
    void AddTaskOutputs(const AT_TTicket& ticket, const JobRoutes& routes);
    void AddTaskReports(const QX_TString& key, const std::vector<QX_TURL>& reports);

    // Gives the URL the extension (with its dot): added when it has none, replaced when
    // it differs (letters compared without regard to case), else left as it is.
    static void ForceExtension(QX_TURL& url, const QX_TString& extension);
    static GPathName URLToPathName(const QX_TURL& url);
    static GPathName TextToPathName(const QX_TString& text);
    static GString ToGString(const QX_TString& text);
    static QX_TString ToQXString(const GString& text);

private:
    // Hands the ticket's debug value to the localisation context as "loc.debug".
    static void SetLocalizationDebug(const AT_TTicket& ticket);
    struct InputState;
    // One input: reported to the host, and routed once it has been processed. Returns the
    // input's status (2 when it failed).
    uint32_t ProcessInput(int32_t index, int32_t count, bool verifyJob, JobRoutes& routes);
    // Runs work and handles the failures of an input by their kind (messages, standard
    // error, the Failed output once the input is announced); true when work ended normally.
    // The cancellation passes on after its message.
    template <typename Work>
    bool HandleInputFailures(InputState& state, const bool& announced, JobRoutes& routes, Work&& work);
    // Everything after the input's announcement: open, then verify or preflight.
    void ProcessAnnouncedInput(InputState& state, int32_t count, bool verifyJob, JobRoutes& routes);
    // The same in a child process (InputProcess), with the input's range ended there; false
    // when no child could be made (the caller processes the input itself).
    bool ProcessInputInChild(InputState& state, int32_t count, bool verifyJob, JobRoutes& routes,
                             GProgress& inputRange);
    void VerifyInput(InputState& state, JobRoutes& routes);
    // True when the document's certification passes: its last preflight session succeeded
    // and, when profiles are given, its certified profile qualifies against one of them.
    // Sends the message that says why it does not.
    bool VerifyCertification(GODocument& document, const std::vector<QX_TURL>& profiles);
    static void AddVerificationProfiles(const std::vector<QX_TURL>& profiles, GPrSessionInfo& info);
    // The engine's error for a document without certification.
    static constexpr int32_t kNotCertifiedError = 5005;
    // The profile and action lists of the running job, opened once for all its inputs.
    JobFiles* fJobFiles = nullptr;
    void PreflightInput(InputState& state, int32_t count, JobRoutes& routes);
    // A normalized PDF is preflighted from a regular copy when one can be prepared.
    void PrepareNormalizedPDF(InputState& state);

public:
    // Writes one report (type 0 PDF, 1 XML) for the processed document; the URL gets the
    // type's extension. An engine failure goes to the standard error stream; true when the
    // report file exists afterwards.
    bool RequestReport(GODocument& document, GmProfile* profile, GrRDBChain* findings, QX_TURL& report,
                       const GPathName& processedPath, int32_t type);
};
