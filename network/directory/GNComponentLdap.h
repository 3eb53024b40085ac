#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "GNComponentABILdap.h"
#include "GNComponentHandle.h"
#include "GNLdapConnection.h"

// The directory component of the network component library with what the connection needs
// from its events: the last result the server reported, the entries of a search and the
// naming context of the root entry.
class GNComponentDepLdap : GNonCopyable {
public:
    enum SearchMode : int32_t { kFindNamingContext = 0, kCollectEntries = 1 };

    // Raises GNException 10111001 when the library offers no directory component.
    GNComponentDepLdap();
    ~GNComponentDepLdap();

    int Set(int property, const GBuffer& text);
    int SetInt(int property, int value);
    int Do(int method, const std::string& param);
    int Do(int method);
    GBuffer GetText(int property, int index = 0);
    int GetInt(int property);
    std::string GetLastError();
    int GetLastErrorCode();

    void SetSearchMode(int32_t mode) { fSearchMode = mode; }
    int32_t GetLastResultCode() const { return fLastResultCode; }
    const GBuffer& GetLastResultDescription() const { return fLastResultDescription; }
    void ClearLastResult() {
        fLastResultCode = -1;
        fLastResultDescription.Clear();
    }
    // A failure is a stored code, or no code with a description.
    bool HasFailure() const { return fLastResultCode != -1 || !fLastResultDescription.IsEmpty(); }
    const GTable<GNDirectoryEntry>& GetEntries() const { return fEntries; }
    const GBuffer& GetNamingContext() const { return fNamingContext; }
    void SetDomainPrefix(const GBuffer& prefix) { fDomainPrefix = prefix; }
    const GBuffer& GetDomainPrefix() const { return fDomainPrefix; }

    // Event handlers (public for the component's sink and for tests).
    int OnResult(int code, const char* description);
    int OnError(int code, const char* description);
    int OnSearchResult(const GBuffer& dn);
    void FindNamingContext();
    void AddEntry(const GBuffer& dn);

private:
    static int Sink(void* owner, int eventId, void* record);

    int32_t fSearchMode = kCollectEntries;
    int32_t fLastResultCode = -1;
    GBuffer fLastResultDescription;
    GTable<GNDirectoryEntry> fEntries;
    GBuffer fNamingContext;
    GBuffer fDomainPrefix;
    // Last, so that the component goes first, before the state its events use.
    GNComponentHandle fComponent;
};

// The directory connection over the component. A fresh component is made for every search,
// every base DN discovery, every configuration and after every failure, so that no result,
// entry or connection outlives its operation.
class GNComponentLdapConnectionImp : public GNLdapConnectionImp {
public:
    GNComponentLdapConnectionImp();
    ~GNComponentLdapConnectionImp() override;

    void Search(GTable<GNDirectoryEntry>& entries, const GString& filter) override;
    void Bind(const GBuffer& user, const GBuffer& password) override;
    bool Unbind() override;
    bool IsConnected() override;
    bool Interrupt() override;
    void Configure(const GBuffer& server, int32_t port, int32_t protocolVersion, const GBuffer& user,
                   const GBuffer& password, const GBuffer& baseDN, bool useDomainPrefix) override;
    void AllowPlainBind(bool allow) override;
    void SetTrustedCertificates(const GBuffer& caFile) override;

    // Raises the message id when the component's events reported a failure (code and
    // reason) or when `result` is not 0 (the component's last error code and text). The
    // component is replaced before the exception leaves.
    void CheckResult(int result, int32_t messageId);
    void DiscoverBaseDN();
    void RecreateComponent();

    // For callers that want a message rather than an exception: the template with %1 and
    // %2 filled, as UTF-8; false when there is nothing to report.
    bool FormatLastResult(const GString& messageTemplate, GBuffer& out);
    bool FormatLastError(bool failed, const GString& messageTemplate, GBuffer& out);

    const GBuffer& GetBaseDN() const { return fBaseDN; }
    GNComponentDepLdap& GetComponent() { return *fComponent; }

private:
    GBuffer fServer;
    int32_t fPort = 389;
    GBuffer fBaseDN;
    GBuffer fUser;
    GBuffer fPassword;
    std::unique_ptr<GNComponentDepLdap> fComponent;
    int32_t fProtocolVersion = 3;
    bool fUseDomainPrefix = false;
    bool fAllowPlainBind = false;
    GBuffer fCAFile;
};
