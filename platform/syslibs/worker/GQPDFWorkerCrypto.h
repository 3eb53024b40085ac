#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include <qpdf/QPDFCryptoImpl.hh>

#include "GMD5Native.h"

// qpdf's crypto provider in the worker. MD5 is computed here (GMD5Native); RC4, AES and SHA-2
// come from Nettle, loaded at their first use (one small library); random data from the
// kernel. An encrypted document thus costs neither the load of GnuTLS and the libraries it pulls
// in (about a millisecond per process) nor GnuTLS's set-up for every 16-byte AES block that qpdf
// hands over: the key of an AES-256 document (revision 6) is derived through some ten thousand
// such blocks, for each open of the document.
class GQPDFWorkerCrypto : public QPDFCryptoImpl {
public:
    GQPDFWorkerCrypto();
    ~GQPDFWorkerCrypto() override;
    GQPDFWorkerCrypto(const GQPDFWorkerCrypto&) = delete;
    GQPDFWorkerCrypto& operator=(const GQPDFWorkerCrypto&) = delete;

    // Throws std::runtime_error when the kernel gives no random data.
    void provideRandomData(unsigned char* data, size_t len) override;

    // A digest is made at its first end; ending it again, or reading it again, gives the same
    // digest until the next start (qpdf ends its digests more than once). An update after the
    // end throws std::logic_error.
    void MD5_init() override;
    void MD5_update(unsigned char const* data, size_t len) override;
    void MD5_finalize() override;
    void MD5_digest(MD5_Digest digest) override;

    // bits: 256, 384 or 512 (std::logic_error otherwise).
    void SHA2_init(int bits) override;
    void SHA2_update(unsigned char const* data, size_t len) override;
    void SHA2_finalize() override;
    std::string SHA2_digest() override;

    // key_len -1: the key is a NUL-terminated string. Keys of 1 to 256 bytes (std::logic_error
    // otherwise).
    void RC4_init(unsigned char const* key_data, int key_len) override;
    // out_data null: in place.
    void RC4_process(unsigned char const* in_data, size_t len, unsigned char* out_data) override;
    void RC4_finalize() override;

    // Keys of 16, 24 or 32 bytes (std::logic_error otherwise). In CBC mode cbc_block is the
    // initialisation vector, read here; the chain is kept by the provider, and neither the
    // caller's vector nor the input blocks are written.
    void rijndael_init(bool encrypt, unsigned char const* key_data, size_t key_len, bool cbc_mode,
                       unsigned char* cbc_block) override;
    void rijndael_process(unsigned char* in_data, unsigned char* out_data) override;
    void rijndael_finalize() override;

private:
    struct State;
    std::unique_ptr<State> fState;
    GMD5Native fMD5;
    unsigned char fMD5Digest[GMD5Native::kDigestSize] = {};
    bool fMD5Finished = false;  // fMD5Digest is made and stays until the next start
};
