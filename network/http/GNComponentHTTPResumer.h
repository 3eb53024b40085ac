#pragma once
#include <cstdint>
#include <memory>

#include "GBuffer.h"
#include "GContainers.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GStream.h"

// Response headers by name, as the component reports them.
using GNHTTPHeaders = GDict<GBuffer, GBuffer, GBufferHash>;

// The bookkeeping of one resumable GET. The body goes to a partial file in the resume folder
// ("HTTPDownload_" and a unique run), described by an info file beside it (the partial
// file's name with the extension "txt": the URL, CR LF, the announced Content-Length). A later
// GET of the same URL finds the pair and asks only for the missing bytes.
class GNComponentHTTPResumer : GNonCopyable {
public:
    // Looks for an earlier partial download of the URL in the folder; without one, a new
    // partial file is made (its name stays empty when it cannot be made).
    GNComponentHTTPResumer(const GPathName& folder, const GBuffer& url);
    // An unfinished download keeps its files only when its info file exists.
    virtual ~GNComponentHTTPResumer();

    bool IsResuming() const { return fResuming; }
    int32_t GetResumedPercent() const { return fResumedPercent; }
    const GPathName& GetPartialFile() const { return fPartialFile; }
    const GPathName& GetInfoFile() const { return fInfoFile; }
    int64_t GetExpectedLength() const { return fExpectedLength; }

    // Given the headers of a HEAD request, decides how to go on: false when the partial
    // file already holds the whole body; else true with the range to ask for (empty: all).
    bool CheckResume(const GNHTTPHeaders& headers, GBuffer& range);
    // Records the announced length when the response starts.
    void WriteInfo(const GNHTTPHeaders& headers);
    // Appends received bytes to the partial file; what the write gives, 0 without a file,
    // -1 when the write failed (the download is then not resumable).
    int32_t Append(const char* data, uint32_t length);
    // Makes the partial file the local file; false when there is none.
    bool Finish(const GPathName& localFile);

private:
    void CreatePartialFile();

    GPathName fFolder;
    GBuffer fURL;
    std::unique_ptr<GFileOutStream> fStream;
    GPathName fPartialFile;
    GPathName fInfoFile;
    bool fResuming = false;
    bool fFailed = false;  // a write to the partial file failed: it can never be continued
    int64_t fExpectedLength = 0;
    int32_t fResumedPercent = 0;
};
