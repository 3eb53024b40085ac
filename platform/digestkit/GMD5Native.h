#pragma once
#include <cstddef>
#include <cstdint>

// MD5 message digest (RFC 1321) computed here, without the system's crypto library: for the
// few digests of a job that are no security measure but an identifier or a PDF file key
// (a document's /ID, the keys of RC4 and AES-128 encryption), loading and relocating a
// crypto library would cost more than all the digests of the job. Feed data with Update,
// then take the digest with Finish; the object starts over after Finish.
class GMD5Native {
public:
    static constexpr size_t kDigestSize = 16;

    GMD5Native() { Restart(); }
    void Update(const void* data, size_t size);
    void Finish(unsigned char digest[kDigestSize]);

private:
    void Restart();
    void Block(const unsigned char* block);

    uint32_t fState[4];
    uint64_t fLength;  // bytes fed
    unsigned char fPending[64];
};
