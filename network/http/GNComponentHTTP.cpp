/*
 * Runs HTTP requests on two native components, one for plain requests and one for multipart
 * uploads, and turns their results into exceptions with message ids. A request object stores its
 * settings, sets fState, resets the component, applies the settings and starts the action.
 * Meanwhile the component's events come back through Sink to a wrapper, which counts redirects,
 * moves the progress and delivers the body to a buffer or a resumer. A scope guard attaches these
 * targets for one request. fState stays set afterwards, because the multipart variant uses it to
 * choose the component that answers questions about the response.
 */
#include "GNComponentHTTP.h"

#include <cstdio>
#include <cstring>

#include "GFileSystemBase.h"
#include "GNException.h"
#include "GProgress.h"

namespace {
namespace TARVEX_UNITY_ID {
constexpr int32_t kHttpRedirectBudget = 10;
// The largest int32_t, given to a progressor that has no maximum yet. One percent from a start of
// 0 is then 21474836.
constexpr int32_t kHttpFullMaximum = 2147483647;
constexpr int32_t kHttpMsgLocalFileError = 10111188;  // "Could not open file"

GBuffer HttpUtf8(const GString& s) {
    return GBuffer(s.GetUTF8());
}
GBuffer HttpNativeUtf8(const GPathName& p) {
    return GBuffer(p.GetNativePath());
}
// A value or maximum of -1 counts as not set yet. The current value is raised to 0 before it is
// read as the start, or the request would count from -1.
void StartHttpProgress(GProgressor* progressor, int32_t& start, int32_t resumedPercent, bool haveResumer) {
    if (!progressor) return;
    if (progressor->GetCurrentValue() == -1) progressor->SetCurrentValue(0);
    start = haveResumer ? resumedPercent : progressor->GetCurrentValue();
    if (progressor->GetMaximum() == -1) progressor->SetMaximum(kHttpFullMaximum);
}
}  // namespace TARVEX_UNITY_ID
}  // namespace
using namespace TARVEX_UNITY_ID;

// ---- free helpers ----

int32_t GNProgressValue(int32_t start, int32_t maximum, int32_t percent) {
    // The percentage covers only what lies between start and maximum: start 20, maximum 100 and 50
    // percent give 20 + 40 = 60. The 64-bit type is needed because percent times span passes the
    // int32_t range with kHttpFullMaximum. Without a positive span the bare percentage is added.
    int64_t span = static_cast<int64_t>(maximum) - start;
    int64_t add = span < 1 ? percent : static_cast<int64_t>(percent) * span / 100;
    return static_cast<int32_t>(start + add);
}

int32_t MapHTTPErrorCode(int32_t code, int32_t state) {
    // A nonzero id from the common table wins, so the ranges below count only for codes which that
    // table leaves at 0.
    if (int32_t id = GNCommonResultMessageId(code)) return id;
    if (code == 301) return state == kGNHTTPInterrupted ? 10111016 : 10111010;
    // The HTTP component's own codes; any other code is an internal error.
    static const GNResultRange kHttpRanges[] = {
        {143, 143, 10111106}, {151, 151, 10111145}, {152, 152, 10111021}, {153, 153, 10111107},
        {155, 155, 10111117}, {156, 156, 10111143}, {302, 302, 10111119}, {10091, 10091, 10111144},
    };
    if (int32_t id = GNRangeMessageId(kHttpRanges, code)) return id;
    return 10111001;
}

int32_t ResultFromErrorText(const std::string& text) {
    // This text is tested first, so it gives 135 even when a bracketed number is present as well.
    if (text.find("Operation would block") != std::string::npos) return 135;
    size_t open = text.find('[');
    if (open == std::string::npos) return 0;
    size_t close = text.find(']', open + 1);
    if (close == std::string::npos) return 0;
    std::string inner = text.substr(open + 1, close - open - 1);
    char* end = nullptr;
    long value = std::strtol(inner.c_str(), &end, 10);
    // The whole bracket content must be a number: "[302] text" gives 302, while "[]" and "[30x]"
    // give 0, which CheckResult takes as no failure.
    if (inner.empty() || !end || *end != 0) return 0;
    return static_cast<int32_t>(value);
}

bool ParseStatusLine(const GBuffer& line, GString& version, int32_t& code, GString& reason) {
    if (line.IsEmpty()) return false;
    const std::string text = line.Str();  // zero-terminated
    float number = 0;
    int status = 0, at = 0;
    // %n stores where the reason starts: "HTTP/1.1 404 Not Found" gives 1.1, 404 and offset 13. It
    // is not counted in sscanf's return value, so 2 means that both numbers were read.
    if (std::sscanf(text.c_str(), "HTTP/%f %d %n", &number, &status, &at) < 2 || at == 0) return false;
    // The reason runs to the first '*' and must not be empty.
    std::string rest = text.substr(static_cast<size_t>(at));
    rest = rest.substr(0, rest.find('*'));
    if (rest.empty() || number < 1.0f || status < 100 || status > 599) return false;
    char printed[32];
    // %g drops trailing zeros, so a version of 1.0 is reported as "1" and 1.1 as "1.1".
    std::snprintf(printed, sizeof printed, "%g", static_cast<double>(number));
    version = GString(printed);
    code = status;
    reason = GString(rest);
    return true;
}

// An empty list gives an empty buffer, which Get takes as no query and PrepareBodyRequest as no
// form body.
GBuffer BuildFormString(const GNHTTPPairs& pairs) {
    GBuffer out;
    for (size_t i = 0; i < pairs.GetCount(); ++i) {
        if (i) out.Append('&');
        out.Append(pairs[i].first);
        out.Append('=');
        out.Append(pairs[i].second);
    }
    return out;
}

// ---- the HTTP component wrapper ----

GNComponentHTTPEvents::GNComponentHTTPEvents(GNComponent componentKind)
    : fComponent(componentKind, &GNComponentHTTPEvents::Sink, this) {}

// The constructor registers this static function together with `this`, which comes back as owner.
// An event takes effect only if it is listed here and the wrapper overrides its handler. The
// redirect record is the only one passed as non-const, because CountRedirect writes its answer
// into it.
int GNComponentHTTPEvents::Sink(void* owner, int eventId, void* record) {
    using E = GNComponentHTTPEvents;
    static const GNEventRoute<E> kRoutes[] = {
        {kNetCompHttpRedirect, GNDeliverEvent<E, NetCompHttpRedirect, &E::OnRedirect>},
        {kNetCompHttpTransferStart, GNDeliverEvent<E, const NetCompHttpTransferStart, &E::OnTransferStart>},
        {kNetCompHttpTransfer, GNDeliverEvent<E, const NetCompHttpTransfer, &E::OnTransfer>},
        {kNetCompHttpUploadProgress, GNDeliverEvent<E, const NetCompHttpUploadProgress, &E::OnUploadProgress>},
    };
    return GNRouteEvent(owner, eventId, record, kRoutes);
}

int GNComponentHTTPEvents::CountRedirect(NetCompHttpRedirect& event) {
    // The test comes before the decrement: with a budget of 10, the first ten redirects leave
    // accept as it came and the eleventh clears it. The budget therefore has to be set again
    // before each request.
    if (fRedirectBudget == 0) event.accept = 0;
    --fRedirectBudget;
    return 0;
}

void GNComponentHTTPEvents::ShowProgress(int32_t percentDone) {
    if (fProgressor)
        fProgressor->SetCurrentValue(GNProgressValue(fProgressStart, fProgressor->GetMaximum(), percentDone));
}

void GNComponentBaseHTTPImp::SetResumer(GNComponentHTTPResumer* resumer) {
    std::lock_guard<std::mutex> lock(fLock);
    fResumer = resumer;
}

// The resumer must be attached before this call, as Get does, or the progress starts from the
// progressor's current value instead of the part already downloaded. The percentage is copied
// under the lock, and the progressor is called only after the lock is released.
void GNComponentBaseHTTPImp::SetProgressor(GProgressor* progressor) {
    fProgressor = progressor;
    if (!progressor) return;
    int32_t resumed = 0;
    bool haveResumer = false;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fResumer) {
            haveResumer = true;
            resumed = fResumer->GetResumedPercent();
        }
    }
    StartHttpProgress(progressor, fProgressStart, resumed, haveResumer);
}

GNHTTPHeaders GNComponentBaseHTTPImp::GatherHeaders() {
    GNHTTPHeaders headers;
    int count = fComponent.GetInt(kHttpPropHeaderCount);
    for (int i = 0; i < count; ++i)
        headers.Set(fComponent.GetBytes(kHttpPropHeaderName, i), fComponent.GetBytes(kHttpPropHeaderValue, i));
    return headers;
}

int GNComponentDepHTTPImp::OnRedirect(NetCompHttpRedirect& event) {
    return CountRedirect(event);
}

int GNComponentDepHTTPImp::OnTransferStart(const NetCompHttpTransferStart& event) {
    // Direction 1 is the one whose text OnTransfer stores as the body. Without a resumer nobody
    // needs the headers, so they are not read.
    if (event.direction != 1) return 0;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fResumer) return 0;
    }
    // The headers are read outside the lock; the resumer is tested again inside it.
    GNHTTPHeaders headers = GatherHeaders();
    std::lock_guard<std::mutex> lock(fLock);
    if (fResumer) fResumer->WriteInfo(headers);
    return 0;
}

int GNComponentDepHTTPImp::OnTransfer(const NetCompHttpTransfer& event) {
    // The progress moves for either direction, hence before the direction test.
    ShowProgress(event.percentDone);
    if (event.direction != 1 || !event.text || event.length <= 0) return 0;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // An attached resumer takes the text instead of the buffer, and a negative Append result
        // is reported to the component as 1. Append runs under the lock, so Interrupt cannot
        // detach the resumer in the middle of a write. Once it is detached, the remaining text is
        // dropped, because Get sets no buffer for a resumed download.
        if (fResumer) return fResumer->Append(event.text, static_cast<uint32_t>(event.length)) < 0 ? 1 : 0;
    }
    if (fResponse) fResponse->Append(event.text, static_cast<size_t>(event.length));
    return 0;
}

// ---- the request object ----

GNComponentHTTPImp::GNComponentHTTPImp(GNComponentBaseHTTPImp* component) : fComponent(component) {
    fComponent->Component().SetInt64(kHttpPropKeptLimit, 1);
}

GNComponentHTTPImp::~GNComponentHTTPImp() = default;

void GNComponentHTTPImp::SetAuthorization(int32_t scheme, const GBuffer& authorization) {
    fAuthScheme = scheme;
    fAuthorization = authorization;
}

void GNComponentHTTPImp::SetPostData(const GBuffer& body, const GBuffer& contentType) {
    fPostData = body;
    fPostDataType = contentType;
}

// PrepareBodyRequest chooses between these sources, so they are emptied together: a leftover raw
// body would hide form variables set later. URL, query, headers and local file stay.
void GNComponentHTTPImp::ClearPostData() {
    fFormVariables.Clear();
    fFileVariables.Clear();
    fFilePathVariables.Clear();
    fPostData.Clear();
    fPostDataType.Clear();
}

void GNComponentHTTPImp::SetFollowRedirects(bool follow) {
    // This goes straight to the component, unlike the proxy or the timeout, which are kept in
    // fields and applied with each request.
    fComponent->Component().SetInt(kHttpPropFollowRedirects, follow ? 2 : 0);
}

void GNComponentHTTPImp::SetProxy(bool enabled, const GString& server, int32_t port, const GString& user,
                                  const GString& password, int32_t scheme) {
    fProxyEnabled = enabled;
    fProxyServer = server;
    fProxyPort = port;
    fProxyUser = user;
    fProxyPassword = password;
    fProxyScheme = scheme;
}

// A result of 0 is not yet success: the last error text may still carry a code. GetLastErrorText
// is virtual and the multipart variant picks the component by fState, so fState must be set before
// the first check of a request.
void GNComponentHTTPImp::CheckResult(int32_t result) {
    if (result == 0) {
        GString text;
        GetLastErrorText(text);
        result = ResultFromErrorText(text.GetUTF8());
    }
    if (result != 0) throw GNException(MapHTTPErrorCode(result, fState));
}

void GNComponentHTTPImp::Reset() {
    CheckResult(fComponent->Component().Do(kHttpDoReset));
    // The CA file is configured after the reset and again for each request, so a changed file
    // takes effect with the next one.
    ApplyTrust(fComponent->Component(), kHttpDoConfig);
}

// Component and action are parameters so that the multipart Post can configure its upload
// component the same way. An empty file name is sent too, which replaces one configured earlier.
void GNComponentHTTPImp::ApplyTrust(GNComponentHandle& component, int method) {
    component.Do(method, {GBuffer("SSLCAFile=" + fTrustedCAFile.GetNativePath())});
}

void GNComponentHTTPImp::ApplyURL(const GBuffer& url) {
    fComponent->Component().Set(kHttpPropURL, url);
}

void GNComponentHTTPImp::ApplyProxy() {
    GNComponentHandle& c = fComponent->Component();
    if (fProxyEnabled) {
        c.SetInt(kHttpPropProxyPort, fProxyPort);
        c.Set(kHttpPropProxyServer, HttpUtf8(fProxyServer));
        c.Set(kHttpPropProxyUser, HttpUtf8(fProxyUser));
        c.Set(kHttpPropProxyPassword, HttpUtf8(fProxyPassword));
        fComponent->ProxyApplied();
    } else {
        // The properties are overwritten even without a proxy, so that the server and login of an
        // earlier request do not remain in the component.
        c.SetInt(kHttpPropProxyPort, 8080);
        c.Set(kHttpPropProxyServer, GBuffer());
        c.Set(kHttpPropProxyUser, GBuffer());
        c.Set(kHttpPropProxyPassword, GBuffer());
    }
}

// Returns the first nonzero component result for the caller to pass to CheckResult. Schemes 2 and
// 6 use the ready-made authorization value, scheme 3 needs nothing more, and the others use user
// and password.
int32_t GNComponentHTTPImp::ApplyAuthorization() {
    GNComponentHandle& c = fComponent->Component();
    if (int r = c.SetInt(kHttpPropAuthScheme, fAuthScheme)) return r;
    if (fAuthScheme == 2 || fAuthScheme == 6) return c.Set(kHttpPropAuthorization, fAuthorization);
    if (fAuthScheme == 3) return 0;
    if (int r = c.Set(kHttpPropUser, HttpUtf8(fUser))) return r;
    return c.Set(kHttpPropPassword, HttpUtf8(fPassword));
}

void GNComponentHTTPImp::ApplyEncodeURL() {
    fComponent->Component().Do(kHttpDoConfig, {GBuffer(fEncodeURL ? "EncodeURL=true" : "EncodeURL=false")});
}

void GNComponentHTTPImp::ApplyLocalFile() {
    // An empty path leaves the component's property untouched; the body then goes to the response
    // buffer.
    if (!fLocalFile.IsEmpty()) CheckResult(fComponent->Component().Set(kHttpPropLocalFile, HttpNativeUtf8(fLocalFile)));
}

void GNComponentHTTPImp::UnlockLocalFile() {
    // Files written here carry no lock of their own: nothing to release.
}

void GNComponentHTTPImp::Get(GBuffer& response, GProgressor* progressor) {
    GNComponentHandle& c = fComponent->Component();
    fState = kGNHTTPGet;
    c.SetInt64(kHttpPropKeptLimit, 512);
    Reset();
    response.Clear();
    GBuffer url = HttpUtf8(fURL);
    GBuffer query = BuildFormString(fQueryParameters);
    if (!query.IsEmpty()) {
        // The query joins whatever the URL already has: "x" and "b=2" give "x?b=2", "x?a=1" gives
        // "x?a=1&b=2", and "x?a=1&" gets no second '&'.
        if (url.FindSubBuffer(GBuffer("?")) < 0) {
            url.Append('?');
            url.Append(query);
        } else if (!url.IsEmpty() && url[url.GetSize() - 1] == '&') {
            url.Append(query);
        } else {
            url.Append('&');
            url.Append(query);
        }
    }
    ApplyURL(url);
    c.Set(kHttpPropOtherHeaders, fOtherHeaders);
    c.SetInt(kHttpPropTimeout, fTimeout);
    ApplyProxy();
    CheckResult(ApplyAuthorization());
    ApplyEncodeURL();

    std::unique_ptr<GNComponentHTTPResumer> resumer;
    // Resuming needs the switch, a target file and a folder for the partial data; if one is
    // missing, the component writes the local file itself.
    if (fResume && !fLocalFile.IsEmpty() && !fResumeFolder.IsEmpty()) {
        resumer = std::make_unique<GNComponentHTTPResumer>(fResumeFolder, url);
        GNHTTPHeaders headers;
        if (resumer->IsResuming()) {
            // The HEAD request only fetches headers for CheckResume, so it must not touch the
            // response or the progress. The resumer is attached after it, or OnTransferStart would
            // write the HEAD's headers into the resumer's info.
            fComponent->SetResponseBuffer(nullptr);
            fComponent->SetProgressor(nullptr);
            fComponent->SetRedirectBudget(kHttpRedirectBudget);
            CheckResult(c.Do(kHttpDoHead, {url}));
            headers = fComponent->GatherHeaders();
        }
        GBuffer range;
        // False means that no GET is needed: the partial data is finished into the target file and
        // the request ends here.
        if (!resumer->CheckResume(headers, range)) {
            try {
                resumer->Finish(fLocalFile);
            } catch (const GException&) {
                throw GNException(kHttpMsgLocalFileError);
            }
            return;
        }
        c.Set(kHttpPropRange, range);
        fComponent->SetResumer(resumer.get());
    } else {
        ApplyLocalFile();
    }

    {
        // The guard's block ends before Finish, so events no longer reach the resumer while it
        // completes the file. This also clears the wrapper's raw pointer before the unique_ptr
        // frees the resumer, even when CheckResult throws.
        SafePointerSetReset<GNComponentBaseHTTPImp> guard(
            *fComponent, fLocalFile.IsEmpty() && !resumer ? &response : nullptr, progressor);
        // The HEAD request may have used up part of the budget, so the GET gets a full one.
        fComponent->SetRedirectBudget(kHttpRedirectBudget);
        int32_t result = c.Do(kHttpDoGet, {url});
        // On failure the data kept by the component fills an empty response, so the caller can
        // still read it after the exception. This must come before CheckResult, which throws.
        if (result != 0 && response.IsEmpty()) response = c.GetBytes(kHttpPropKeptData);
        CheckResult(result);
    }
    if (resumer) {
        try {
            resumer->Finish(fLocalFile);
        } catch (const GException&) {
            throw GNException(kHttpMsgLocalFileError);
        }
    } else {
        UnlockLocalFile();
    }
}

void GNComponentHTTPImp::PrepareBodyRequest() {
    GNComponentHandle& c = fComponent->Component();
    Reset();
    // A raw body wins over the form variables, and if both are empty neither content type nor body
    // is set.
    if (!fPostData.IsEmpty()) {
        c.Set(kHttpPropContentType, fPostDataType);
        c.Set(kHttpPropPostData, fPostData);
    } else {
        GBuffer form = BuildFormString(fFormVariables);
        if (!form.IsEmpty()) {
            c.Set(kHttpPropContentType, GBuffer("application/x-www-form-urlencoded"));
            c.Set(kHttpPropPostData, form);
        }
    }
    ApplyAttachedFile();
    ApplyLocalFile();
    c.SetInt(kHttpPropTimeout, fTimeout);
    ApplyURL(HttpUtf8(fURL));
    c.Set(kHttpPropOtherHeaders, fOtherHeaders);
    ApplyProxy();
    CheckResult(ApplyAuthorization());
    ApplyEncodeURL();
    fComponent->SetRedirectBudget(kHttpRedirectBudget);
}

// Only one file fits into this kind of request: the first file variable, else the first path
// variable. Its field name is not sent.
void GNComponentHTTPImp::ApplyAttachedFile() {
    GNComponentHandle& c = fComponent->Component();
    if (!fFileVariables.IsEmpty())
        CheckResult(c.Set(kHttpPropAttachedFile, HttpNativeUtf8(fFileVariables[0].file)));
    else if (!fFilePathVariables.IsEmpty())
        CheckResult(c.Set(kHttpPropAttachedFile, fFilePathVariables[0].second));
}

// The caller must keep the returned guard in a variable until the action is done. A discarded
// guard is destroyed at once and detaches the buffer and progressor before the transfer starts.
// The guard cannot be copied, so it is built directly in the return statement.
SafePointerSetReset<GNComponentBaseHTTPImp> GNComponentHTTPImp::StartBodyRequest(int32_t state, GBuffer& response,
                                                                                 GProgressor* progressor) {
    fState = state;
    PrepareBodyRequest();
    response.Clear();
    return SafePointerSetReset<GNComponentBaseHTTPImp>(*fComponent, fLocalFile.IsEmpty() ? &response : nullptr,
                                                       progressor);
}

void GNComponentHTTPImp::Put(GBuffer& response, GProgressor* progressor) {
    auto guard = StartBodyRequest(kGNHTTPPut, response, progressor);
    CheckResult(fComponent->Component().Do(kHttpDoPut, {HttpUtf8(fURL)}));
    UnlockLocalFile();
}

// Post data and attached files play no part here, so the settings are applied directly and not
// through PrepareBodyRequest.
void GNComponentHTTPImp::Delete(GBuffer& response, GProgressor* progressor) {
    GNComponentHandle& c = fComponent->Component();
    fState = kGNHTTPDelete;
    Reset();
    ApplyLocalFile();
    response.Clear();
    SafePointerSetReset<GNComponentBaseHTTPImp> guard(*fComponent, fLocalFile.IsEmpty() ? &response : nullptr,
                                                      progressor);
    ApplyURL(HttpUtf8(fURL));
    c.Set(kHttpPropOtherHeaders, fOtherHeaders);
    c.SetInt(kHttpPropTimeout, fTimeout);
    ApplyProxy();
    CheckResult(ApplyAuthorization());
    ApplyEncodeURL();
    fComponent->SetRedirectBudget(kHttpRedirectBudget);
    CheckResult(c.Do(kHttpDoDelete, {HttpUtf8(fURL)}));
    UnlockLocalFile();
}

// Borrows fLocalFile for one Get and puts the caller's value back after success and in both
// handlers. The body goes to the file; scratch receives at most the kept data of a failed request,
// which is discarded.
void GNComponentHTTPImp::GetToFile(const GPathName& target, GProgressor* progressor) {
    GPathName previous = fLocalFile;
    fLocalFile = target;
    GBuffer scratch;
    try {
        Get(scratch, progressor);
    } catch (const GNException&) {
        fLocalFile = previous;
        throw;
    } catch (const GException&) {
        fLocalFile = previous;
        throw;
    }
    fLocalFile = previous;
}

int32_t GNComponentHTTPImp::Interrupt() {
    // The state changes first, so that the request ending with 301 is mapped to the cancel message
    // and not to the time-out. Detaching the resumer then waits for an Append in progress, after
    // which no more text reaches the partial file.
    fState = kGNHTTPInterrupted;
    fComponent->SetResumer(nullptr);
    return fComponent->Component().Do(kHttpDoInterrupt);
}

bool GNComponentHTTPImp::GetStatusLine(GString& version, int32_t& code, GString& reason) {
    return ParseStatusLine(fComponent->Component().GetBytes(kHttpPropStatusLine), version, code, reason);
}

void GNComponentHTTPImp::GetLastErrorText(GString& text) {
    text = GString(fComponent->Component().GetLastError());
}

int32_t GNComponentHTTPImp::GetResponseHeaderCount() {
    return fComponent->Component().GetInt(kHttpPropHeaderCount);
}

void GNComponentHTTPImp::GetResponseHeaderName(int32_t index, GBuffer& name) {
    // An index out of range leaves the output as it was.
    if (index >= 0 && index <= GetResponseHeaderCount() - 1)
        name = fComponent->Component().GetBytes(kHttpPropHeaderName, index);
}

void GNComponentHTTPImp::GetResponseHeaderValue(int32_t index, GBuffer& value) {
    if (index >= 0 && index <= GetResponseHeaderCount() - 1)
        value = fComponent->Component().GetBytes(kHttpPropHeaderValue, index);
}

// ---- POST as one body ----

void GNComponentHTTPNoMimeImp::Post(GBuffer& response, GProgressor* progressor) {
    auto guard = StartBodyRequest(kGNHTTPPost, response, progressor);
    int32_t result = fComponent->Component().Do(kHttpDoPost, {HttpUtf8(fURL)});
    // A status error passes as a normal end, so the caller gets the response and reads the code
    // with GetStatusLine. Other results are checked, and 0 still has its error text examined.
    if (result != kNetCompHttpStatus) CheckResult(result);
    UnlockLocalFile();
}

// ---- the WebUpload component wrapper ----

void GNComponentBaseWebUploadImp::SetProgressor(GProgressor* progressor) {
    fProgressor = progressor;
    StartHttpProgress(progressor, fProgressStart, 0, false);
}

int GNComponentWebUploadImp::OnRedirect(NetCompHttpRedirect& event) {
    return CountRedirect(event);
}

int GNComponentWebUploadImp::OnTransfer(const NetCompHttpTransfer& event) {
    // The progress is left alone here, because in this wrapper it follows OnUploadProgress.
    if (fResponse && event.text && event.length > 0) fResponse->Append(event.text, static_cast<size_t>(event.length));
    return 0;
}

int GNComponentWebUploadImp::OnUploadProgress(const NetCompHttpUploadProgress& event) {
    ShowProgress(event.percentDone);
    return 0;
}

// ---- POST as a multipart upload ----

GNComponentHTTPMimeImp::GNComponentHTTPMimeImp(GNComponentBaseHTTPImp* component, GNComponentBaseWebUploadImp* upload)
    : GNComponentHTTPImp(component), fUpload(upload) {
    fUpload->Component().SetInt64(kUploadPropKeptLimit, 1);
}

GNComponentHTTPMimeImp::~GNComponentHTTPMimeImp() {
    // The base class owns only the HTTP component, so the upload wrapper has to be deleted here.
    delete fUpload;
}

void GNComponentHTTPMimeImp::Post(GBuffer& response, GProgressor* progressor) {
    GNComponentHandle& u = fUpload->Component();
    // The state must be set before anything else: ApplyLocalFile, ApplyEncodeURL and the error
    // text behind CheckResult all use it to reach the upload component.
    fState = kGNHTTPPost;
    CheckResult(u.Do(kUploadDoReset));
    ApplyTrust(u, kUploadDoConfig);
    ApplyLocalFile();
    // The parts are added in this order: file variables, path variables, then form variables.
    // Unlike the single-body POST, each entry of the lists is sent.
    for (const GNHTTPFileVariable& v : fFileVariables)
        CheckResult(u.Do(kUploadDoAddFileVar, {v.name, HttpNativeUtf8(v.file)}));
    for (const GNHTTPPair& v : fFilePathVariables) CheckResult(u.Do(kUploadDoAddFileVar, {v.first, v.second}));
    for (const GNHTTPPair& v : fFormVariables) CheckResult(u.Do(kUploadDoAddFormVar, {v.first, v.second}));
    CheckResult(u.SetInt(kUploadPropTimeout, fTimeout));
    response.Clear();
    SafePointerSetReset<GNComponentBaseWebUploadImp> guard(*fUpload, fLocalFile.IsEmpty() ? &response : nullptr,
                                                           progressor);
    ApplyEncodeURL();
    fUpload->SetRedirectBudget(kHttpRedirectBudget);
    CheckResult(u.Set(kUploadPropURL, HttpUtf8(fURL)));
    CheckResult(u.Set(kUploadPropOtherHeaders, fOtherHeaders));
    ApplyProxy();
    // The scheme rules match ApplyAuthorization, but the values go to the upload component's own
    // properties.
    CheckResult(u.SetInt(kUploadPropAuthScheme, fAuthScheme));
    if (fAuthScheme == 2 || fAuthScheme == 6) {
        CheckResult(u.Set(kUploadPropAuthorization, fAuthorization));
    } else if (fAuthScheme != 3) {
        CheckResult(u.Set(kUploadPropUser, HttpUtf8(fUser)));
        CheckResult(u.Set(kUploadPropPassword, HttpUtf8(fPassword)));
    }
    // No status result is let through here, unlike in GNComponentHTTPNoMimeImp::Post: a nonzero
    // result throws.
    CheckResult(u.Do(kUploadDoUpload));
}

bool GNComponentHTTPMimeImp::GetStatusLine(GString& version, int32_t& code, GString& reason) {
    // The state is copied once, because Interrupt may change it from another thread between the
    // two tests. The range test relies on the GET state lying between PUT and DELETE. Before the
    // first request and after an interrupt there is no answer.
    int32_t state = fState;
    if (state == kGNHTTPPost)
        return ParseStatusLine(fUpload->Component().GetBytes(kUploadPropStatusLine), version, code, reason);
    if (state >= kGNHTTPPut && state <= kGNHTTPDelete) return GNComponentHTTPImp::GetStatusLine(version, code, reason);
    return false;
}

void GNComponentHTTPMimeImp::GetLastErrorText(GString& text) {
    int32_t state = fState;
    if (state == kGNHTTPPost)
        text = GString(fUpload->Component().GetLastError());
    else if (state >= kGNHTTPPut && state <= kGNHTTPDelete)
        GNComponentHTTPImp::GetLastErrorText(text);
}

int32_t GNComponentHTTPMimeImp::Interrupt() {
    // The exchange marks the interruption and returns the previous state in one step, which tells
    // which component to stop. A second call finds the interrupted state and returns 0 without
    // stopping anything.
    int32_t state = fState.exchange(kGNHTTPInterrupted);
    if (state == kGNHTTPPost) return fUpload->Component().Do(kUploadDoInterrupt);
    if (state >= kGNHTTPPut && state <= kGNHTTPDelete) return GNComponentHTTPImp::Interrupt();
    return 0;
}

int32_t GNComponentHTTPMimeImp::GetResponseHeaderCount() {
    int32_t state = fState;
    if (state == kGNHTTPPost) return fUpload->Component().GetInt(kUploadPropHeaderCount);
    if (state >= kGNHTTPPut && state <= kGNHTTPDelete) return GNComponentHTTPImp::GetResponseHeaderCount();
    return 0;
}

// Outside a request state, or with an index out of range, out keeps its former content.
void GNComponentHTTPMimeImp::GetResponseHeaderPart(int32_t index, GBuffer& out, bool name) {
    int32_t state = fState;
    if (state == kGNHTTPPost) {
        if (index >= 0 && index <= GetResponseHeaderCount() - 1)
            out = fUpload->Component().GetBytes(name ? kUploadPropHeaderName : kUploadPropHeaderValue, index);
    } else if (state >= kGNHTTPPut && state <= kGNHTTPDelete) {
        // The HTTP variant's own getters (a call through the override would come back here).
        if (name)
            GNComponentHTTPImp::GetResponseHeaderName(index, out);
        else
            GNComponentHTTPImp::GetResponseHeaderValue(index, out);
    }
}

void GNComponentHTTPMimeImp::GetResponseHeaderName(int32_t index, GBuffer& name) {
    GetResponseHeaderPart(index, name, true);
}

void GNComponentHTTPMimeImp::GetResponseHeaderValue(int32_t index, GBuffer& value) {
    GetResponseHeaderPart(index, value, false);
}

// A GET, PUT or DELETE of this variant runs on the HTTP component like any other: its local
// file and URL encoding go there, or a GET to a file would lose the body.
void GNComponentHTTPMimeImp::ApplyLocalFile() {
    int32_t state = fState;
    if (state == kGNHTTPPost && !fLocalFile.IsEmpty())
        CheckResult(fUpload->Component().Set(kUploadPropLocalFile, HttpNativeUtf8(fLocalFile)));
    else if (state >= kGNHTTPPut && state <= kGNHTTPDelete)
        GNComponentHTTPImp::ApplyLocalFile();
}

void GNComponentHTTPMimeImp::ApplyEncodeURL() {
    int32_t state = fState;
    if (state == kGNHTTPPost)
        fUpload->Component().Do(kUploadDoConfig, {GBuffer(fEncodeURL ? "EncodeURL=true" : "EncodeURL=false")});
    else if (state >= kGNHTTPPut && state <= kGNHTTPDelete)
        GNComponentHTTPImp::ApplyEncodeURL();
}
