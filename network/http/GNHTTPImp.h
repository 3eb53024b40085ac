#pragma once
#include <cstdint>
#include <utility>

#include "GBuffer.h"
#include "GContainers.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GString.h"

class GProgressor;

// A (name, value) pair of query parameters, form variables or file path fields.
using GNHTTPPair = std::pair<GBuffer, GBuffer>;
using GNHTTPPairs = GTable<GNHTTPPair>;

// A file field of a form: the field name and the file sent under it.
struct GNHTTPFileVariable {
    GBuffer name;
    GPathName file;
    bool operator==(const GNHTTPFileVariable& o) const { return name == o.name && file == o.file; }
};
using GNHTTPFileVariables = GTable<GNHTTPFileVariable>;

// The HTTP request object of the network layer: every setting of a request, the requests
// themselves and the results of the last one. The network factory makes it (CreateHTTP);
// every failure is a GNException with a network message id.
class GNHTTPImp : GNonCopyable {
public:
    virtual ~GNHTTPImp() = default;

    virtual void SetURL(const GString& url) = 0;
    virtual void SetTimeout(int32_t seconds) = 0;
    virtual int32_t GetTimeout() = 0;
    virtual void SetAuthorization(int32_t scheme, const GBuffer& authorization) = 0;
    virtual void SetUser(const GString& user) = 0;
    virtual void SetPassword(const GString& password) = 0;
    virtual void SetFilePathVariables(const GNHTTPPairs& variables) = 0;
    virtual void SetFileVariables(const GNHTTPFileVariables& variables) = 0;
    virtual void SetFormVariables(const GNHTTPPairs& variables) = 0;
    virtual void SetPostData(const GBuffer& body, const GBuffer& contentType) = 0;
    virtual void ClearPostData() = 0;
    virtual void Post(GBuffer& response, GProgressor* progressor) = 0;
    virtual void Put(GBuffer& response, GProgressor* progressor) = 0;
    virtual void Get(GBuffer& response, GProgressor* progressor) = 0;
    virtual void Delete(GBuffer& response, GProgressor* progressor) = 0;
    virtual bool GetStatusLine(GString& version, int32_t& code, GString& reason) = 0;
    virtual void GetLastErrorText(GString& text) = 0;
    virtual void SetQueryParameters(const GNHTTPPairs& parameters) = 0;
    virtual void SetLocalFile(const GPathName& file) = 0;
    virtual void GetToFile(const GPathName& target, GProgressor* progressor) = 0;
    virtual void Download(GBuffer& response, GProgressor* progressor) = 0;
    virtual int32_t Interrupt() = 0;
    virtual int32_t GetResponseHeaderCount() = 0;
    virtual void GetResponseHeaderName(int32_t index, GBuffer& name) = 0;
    virtual void GetResponseHeaderValue(int32_t index, GBuffer& value) = 0;
    virtual void SetOtherHeaders(const GBuffer& headers) = 0;
    virtual void GetOtherHeaders(GBuffer& headers) = 0;
    virtual void SetResume(bool resume) = 0;
    virtual void SetResumeFolder(const GPathName& folder) = 0;
    virtual void SetFollowRedirects(bool follow) = 0;
    virtual void SetEncodeURL(bool encode) = 0;
    virtual void SetProxy(bool enabled, const GString& server, int32_t port, const GString& user,
                          const GString& password, int32_t scheme) = 0;
    virtual void ApplyLocalFile() = 0;
    virtual void ApplyEncodeURL() = 0;
};

// The request kinds of the last request begun.
enum GNHTTPRequestState : int32_t {
    kGNHTTPNone = 0,
    kGNHTTPPost = 1,
    kGNHTTPPut = 2,
    kGNHTTPGet = 3,
    kGNHTTPDelete = 4,
    kGNHTTPInterrupted = 5,
};
