#pragma once
#include <cstdint>
#include <memory>

#include "GBuffer.h"
#include "GNonCopyable.h"
#include "GString.h"
#include "GcwRecords.h"

class GADoc;

// The kind of certificate a client of the workflow writes: an id of the maker's domain,
// a version, a title and a kind.
class GcwCertificateType {
public:
    GcwCertificateType() = default;
    GcwCertificateType(const GBuffer& typeID, const GBuffer& version, const GString& title, int32_t kind)
        : fTypeID(typeID), fVersion(version), fTitle(title), fKind(kind) {}
    const GBuffer& GetTypeID() const { return fTypeID; }
    const GBuffer& GetVersion() const { return fVersion; }
    // The major number of the version ("1.0" gives 1).
    int32_t GetTypeVersionMajor() const
    {
        int32_t major = 0;
        for (char c : fVersion.Str()) {
            if (c < '0' || c > '9') break;
            major = major * 10 + (c - '0');
        }
        return major;
    }
    const GString& GetTitle() const { return fTitle; }
    int32_t GetKind() const { return fKind; }

private:
    GBuffer fTypeID;
    GBuffer fVersion;
    GString fTitle;
    int32_t fKind = 0;
};

// A program that takes part in the certification workflow: it names the certificate type it
// writes and answers the workflow's requests.
class GcwClientInterface {
public:
    virtual ~GcwClientInterface() = default;
    virtual void GetCertificateType(GcwCertificateType& type) = 0;
    // Whether the client can work without asking a user.
    virtual bool CanRunUnattended() = 0;
    // Requests of an interactive workflow.
    virtual void EditCertificate(const GBuffer& certificateID) = 0;
    virtual void ShowCertificate(const GBuffer& certificateID) = 0;
    virtual void VerifyCertificate(const GBuffer& certificateID) = 0;
};

// The process-wide entry of the certification workflow: the installed clients, the
// workflows they run and the registration under which they certify.
class GcwCertifyWorkflowInterface : GNonCopyable {
public:
    static GcwCertifyWorkflowInterface& GetInstance();

    // Installs a client; the interface owns it from now on. A client of the same certificate
    // type replaces the earlier one.
    void InstallClient(GcwClientInterface* client);
    size_t GetClientCount() const { return fClients.size(); }
    GcwClientInterface* GetClient(size_t index) const { return index < fClients.size() ? fClients[index].get() : nullptr; }
    // A new workflow id (1, 2, …).
    int32_t CreateWorkflowID() { return ++fLastWorkflowID; }
    // The registration record under which a workflow certifies.
    void SetRegistrationInfo(const GcwRegistrationInfo& info, int32_t workflowID);
    const GcwRegistrationInfo& GetRegistrationInfo() const { return fRegistration; }
    int32_t GetRegistrationWorkflowID() const { return fRegistrationWorkflow; }
    // The document roles of the workflow: whether a document is certified, making it
    // certified (a new active session of the current operator and system), removing its
    // certification.
    bool IsDocumentCertified(const GADoc& doc) const;
    void MakeDocumentCertified(GADoc& doc, const GcwPersonalInfo& op, const GcwSystemInfo& system);
    void RemoveCertification(GADoc& doc);
    // Removes every client (the process's end, and tests).
    void RemoveAllClients() { fClients.clear(); }

private:
    GcwCertifyWorkflowInterface() = default;
    std::vector<std::unique_ptr<GcwClientInterface>> fClients;
    int32_t fLastWorkflowID = 0;
    GcwRegistrationInfo fRegistration;
    int32_t fRegistrationWorkflow = -1;
};
