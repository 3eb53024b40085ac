#pragma once
#include "GBuffer.h"
#include "GNonCopyable.h"

class GInStream;

struct evp_md_ctx_st;

// MD5 message digest (16 bytes). Feed data with Update, then take the digest with
// Finish; the object can be reused after Finish.
class GMD5Digest : GNonCopyable {
public:
    static constexpr size_t kDigestSize = 16;

    GMD5Digest();
    ~GMD5Digest();

    void Update(const void* data, size_t size);
    void Update(const GBuffer& data) { Update(data.GetData(), data.GetSize()); }
    // The digest of everything fed since construction or the last Finish.
    GBuffer Finish();

    // The digest of one buffer.
    static GBuffer DigestToBuffer(const GBuffer& data);
    static void DigestToBuffer(const GBuffer& data, GBuffer& out) { out = DigestToBuffer(data); }
    // The digest of everything the stream gives from where it stands to its end.
    static void DigestToBuffer(GInStream& stream, GBuffer& out);

private:
    void Restart();
    evp_md_ctx_st* fContext = nullptr;
};
