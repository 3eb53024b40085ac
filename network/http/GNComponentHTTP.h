#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GNComponentABIHttp.h"
#include "GNComponentHandle.h"
#include "GNComponentHTTPResumer.h"
#include "GNHTTPImp.h"
#include "GNNetworkLayer.h"

// What the HTTP and the WebUpload component wrappers share: the component, which hands
// its events to the handlers below (the base does nothing with them), where a response body
// goes, the redirect budget and the progress.
class GNComponentHTTPEvents : GNonCopyable {
public:
    virtual ~GNComponentHTTPEvents() = default;

    virtual int OnRedirect(NetCompHttpRedirect&) { return 0; }
    virtual int OnTransferStart(const NetCompHttpTransferStart&) { return 0; }
    virtual int OnTransfer(const NetCompHttpTransfer&) { return 0; }
    virtual int OnUploadProgress(const NetCompHttpUploadProgress&) { return 0; }

    GNComponentHandle& Component() { return fComponent; }
    void SetResponseBuffer(GBuffer* buffer) { fResponse = buffer; }
    void SetRedirectBudget(int32_t budget) { fRedirectBudget = budget; }
    int32_t GetRedirectBudget() const { return fRedirectBudget; }

protected:
    // componentKind: kGNCompHTTP or kGNCompWebUpload.
    explicit GNComponentHTTPEvents(GNComponent componentKind);
    // Every redirect uses one of the budget; once it is used up, redirects are refused.
    int CountRedirect(NetCompHttpRedirect& event);
    // Moves the progressor (when there is one) to the percentage done.
    void ShowProgress(int32_t percentDone);

    GNComponentHandle fComponent;
    GBuffer* fResponse = nullptr;
    int32_t fRedirectBudget = 0;
    GProgressor* fProgressor = nullptr;
    int32_t fProgressStart = 0;

private:
    static int Sink(void* owner, int eventId, void* record);
};

// The HTTP component with what a request needs from its events besides the shared ones: the
// resumer's partial file. The lock guards the resumer, which Interrupt may clear from
// another thread.
class GNComponentBaseHTTPImp : public GNComponentHTTPEvents {
public:
    GNComponentBaseHTTPImp() : GNComponentHTTPEvents(kGNCompHTTP) {}

    // Answered true by the wrapper that handles the events.
    virtual bool HandlesEvents() const { return false; }
    // Called after the proxy settings are applied.
    virtual void ProxyApplied() {}

    GBuffer* GetResponseBuffer() const { return fResponse; }
    // Attaching and clearing hold the lock.
    void SetResumer(GNComponentHTTPResumer* resumer);
    // The progressor of the request (null between requests); its start is the resumer's
    // percentage when one is attached, else the progressor's current value.
    void SetProgressor(GProgressor* progressor);
    GProgressor* GetProgressor() const { return fProgressor; }
    int32_t GetProgressStart() const { return fProgressStart; }
    // The response headers of the last response, by name.
    GNHTTPHeaders GatherHeaders();

protected:
    GNComponentHTTPResumer* fResumer = nullptr;
    std::mutex fLock;
};

// The wrapper whose events do the work: the redirect budget, the resumer's info file and
// the body's delivery.
class GNComponentDepHTTPImp : public GNComponentBaseHTTPImp {
public:
    int OnRedirect(NetCompHttpRedirect& event) override;
    int OnTransferStart(const NetCompHttpTransferStart& event) override;
    int OnTransfer(const NetCompHttpTransfer& event) override;
    bool HandlesEvents() const override { return true; }
};

// The new progressor value for a percentage done.
int32_t GNProgressValue(int32_t start, int32_t maximum, int32_t percent);

// Sets a wrapper's response buffer and progressor for one request and resets both (and any
// attached resumer) when the scope ends, also when an exception leaves it.
template <class Wrapper>
class SafePointerSetReset : GNonCopyable {
public:
    SafePointerSetReset(Wrapper& wrapper, GBuffer* response, GProgressor* progressor) : fWrapper(wrapper) {
        fWrapper.SetResponseBuffer(response);
        fWrapper.SetProgressor(progressor);
    }
    ~SafePointerSetReset() {
        fWrapper.SetResponseBuffer(nullptr);
        fWrapper.SetProgressor(nullptr);
        ResetResumer(&fWrapper, 0);
    }

private:
    template <class W>
    static auto ResetResumer(W* w, int) -> decltype(w->SetResumer(nullptr)) {
        w->SetResumer(nullptr);
    }
    static void ResetResumer(const void*, long) {}
    Wrapper& fWrapper;
};

// The message id of an HTTP component result; `state` is the request state (301 is a
// cancel after Interrupt, a time-out otherwise).
int32_t MapHTTPErrorCode(int32_t code, int32_t state);
// The result that a request with component result 0 still reports by its last error text:
// 135 for "Operation would block", else the number in "[...]", else 0.
int32_t ResultFromErrorText(const std::string& text);
// "HTTP/<version> <code> <reason>" with a version of at least 1.0 and a code 100 to 599;
// the outputs stay untouched otherwise.
bool ParseStatusLine(const GBuffer& line, GString& version, int32_t& code, GString& reason);
// name=value pairs joined by "&", without any encoding.
GBuffer BuildFormString(const GNHTTPPairs& pairs);

// The HTTP request object over the HTTP component; the variants supply Post.
class GNComponentHTTPImp : public GNHTTPImp {
public:
    explicit GNComponentHTTPImp(GNComponentBaseHTTPImp* component);
    ~GNComponentHTTPImp() override;

    void SetURL(const GString& url) override { fURL = url; }
    void SetTimeout(int32_t seconds) override { fTimeout = seconds; }
    int32_t GetTimeout() override { return fTimeout; }
    void SetAuthorization(int32_t scheme, const GBuffer& authorization) override;
    void SetUser(const GString& user) override { fUser = user; }
    void SetPassword(const GString& password) override { fPassword = password; }
    void SetFilePathVariables(const GNHTTPPairs& variables) override { fFilePathVariables = variables; }
    void SetFileVariables(const GNHTTPFileVariables& variables) override { fFileVariables = variables; }
    void SetFormVariables(const GNHTTPPairs& variables) override { fFormVariables = variables; }
    void SetPostData(const GBuffer& body, const GBuffer& contentType) override;
    void ClearPostData() override;
    void Put(GBuffer& response, GProgressor* progressor) override;
    void Get(GBuffer& response, GProgressor* progressor) override;
    void Delete(GBuffer& response, GProgressor* progressor) override;
    bool GetStatusLine(GString& version, int32_t& code, GString& reason) override;
    void GetLastErrorText(GString& text) override;
    void SetQueryParameters(const GNHTTPPairs& parameters) override { fQueryParameters = parameters; }
    void SetLocalFile(const GPathName& file) override { fLocalFile = file; }
    void GetToFile(const GPathName& target, GProgressor* progressor) override;
    void Download(GBuffer& response, GProgressor* progressor) override { Get(response, progressor); }
    int32_t Interrupt() override;
    int32_t GetResponseHeaderCount() override;
    void GetResponseHeaderName(int32_t index, GBuffer& name) override;
    void GetResponseHeaderValue(int32_t index, GBuffer& value) override;
    void SetOtherHeaders(const GBuffer& headers) override { fOtherHeaders = headers; }
    void GetOtherHeaders(GBuffer& headers) override { headers = fOtherHeaders; }
    void SetResume(bool resume) override { fResume = resume; }
    void SetResumeFolder(const GPathName& folder) override { fResumeFolder = folder; }
    void SetFollowRedirects(bool follow) override;
    void SetEncodeURL(bool encode) override { fEncodeURL = encode; }
    void SetProxy(bool enabled, const GString& server, int32_t port, const GString& user, const GString& password,
                  int32_t scheme) override;
    void ApplyLocalFile() override;
    void ApplyEncodeURL() override;

    // A CA file trusted beside the system's certificates for https requests (empty: only
    // the system's); certificates are always verified.
    void SetTrustedCAFile(const GPathName& file) { fTrustedCAFile = file; }

    // Raises GNException with the mapped id when the result (or, for 0, the last error
    // text) reports a failure.
    void CheckResult(int32_t result);
    int32_t GetRequestState() const { return fState; }
    GNComponentBaseHTTPImp& GetComponent() { return *fComponent; }

protected:
    void Reset();
    void ApplyURL(const GBuffer& url);
    void ApplyProxy();
    int32_t ApplyAuthorization();
    void ApplyTrust(GNComponentHandle& component, int method);
    // The shared preparation of a request body (POST and PUT).
    void PrepareBodyRequest();
    // The start of a request with a body: the state, the prepared body, the response emptied,
    // and the guard that delivers the response into it (unless a local file takes it).
    SafePointerSetReset<GNComponentBaseHTTPImp> StartBodyRequest(int32_t state, GBuffer& response,
                                                                 GProgressor* progressor);
    void ApplyAttachedFile();
    void UnlockLocalFile();

    std::unique_ptr<GNComponentBaseHTTPImp> fComponent;
    GString fURL;
    int32_t fAuthScheme = 0;
    GBuffer fAuthorization;
    GString fUser, fPassword;
    GBuffer fOtherHeaders;
    GBuffer fPostData, fPostDataType;
    bool fProxyEnabled = false;
    GString fProxyServer;
    int32_t fProxyPort = 8080;
    GString fProxyUser, fProxyPassword;
    int32_t fProxyScheme = 0;
    GNHTTPPairs fQueryParameters, fFormVariables;
    GNHTTPFileVariables fFileVariables;
    GNHTTPPairs fFilePathVariables;
    GPathName fLocalFile;
    std::atomic<int32_t> fState{kGNHTTPNone};
    int32_t fTimeout = 60;
    bool fResume = false;
    GPathName fResumeFolder;
    bool fEncodeURL = true;
    GPathName fTrustedCAFile;
};

// POST as one request body: a raw body, or the form variables url-encoded, and at most
// one attached file. A status error after a POST is not raised (the status line tells it).
class GNComponentHTTPNoMimeImp : public GNComponentHTTPImp {
public:
    using GNComponentHTTPImp::GNComponentHTTPImp;
    void Post(GBuffer& response, GProgressor* progressor) override;
};

// The WebUpload component with what an upload needs from its events.
class GNComponentBaseWebUploadImp : public GNComponentHTTPEvents {
public:
    GNComponentBaseWebUploadImp() : GNComponentHTTPEvents(kGNCompWebUpload) {}
    // The progressor of the upload; its start is its current value.
    void SetProgressor(GProgressor* progressor);
};

class GNComponentWebUploadImp : public GNComponentBaseWebUploadImp {
public:
    int OnRedirect(NetCompHttpRedirect& event) override;
    int OnTransfer(const NetCompHttpTransfer& event) override;
    int OnUploadProgress(const NetCompHttpUploadProgress& event) override;
};

// POST as a multipart form upload: every file field and form variable is a part. After an
// upload, the results are those of the upload component.
class GNComponentHTTPMimeImp : public GNComponentHTTPImp {
public:
    GNComponentHTTPMimeImp(GNComponentBaseHTTPImp* component, GNComponentBaseWebUploadImp* upload);
    ~GNComponentHTTPMimeImp() override;

    void SetPostData(const GBuffer&, const GBuffer&) override {}
    void Post(GBuffer& response, GProgressor* progressor) override;
    bool GetStatusLine(GString& version, int32_t& code, GString& reason) override;
    void GetLastErrorText(GString& text) override;
    int32_t Interrupt() override;
    int32_t GetResponseHeaderCount() override;
    void GetResponseHeaderName(int32_t index, GBuffer& name) override;
    void GetResponseHeaderValue(int32_t index, GBuffer& value) override;
    void ApplyLocalFile() override;
    void ApplyEncodeURL() override;

private:
    // A response header's name (else its value): after a POST from the upload component,
    // after another request as the HTTP variant gives it.
    void GetResponseHeaderPart(int32_t index, GBuffer& out, bool name);

    GNComponentBaseWebUploadImp* fUpload;  // owned
};
