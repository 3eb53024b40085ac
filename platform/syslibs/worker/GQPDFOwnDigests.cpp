#include <cstring>
#include <memory>
#include <string>

#include <qpdf/QPDFCryptoImpl.hh>
#include <qpdf/QPDFCryptoProvider.hh>

#include "GMD5Native.h"

// qpdf's crypto provider in the worker: MD5 is computed here, everything else (RC4, AES,
// SHA-2, random data) by qpdf's GnuTLS provider. qpdf takes MD5 for a saved file's new
// identifier and the keys of RC4 and AES-128 encryption, and the fixes for a document's
// identifiers; through GnuTLS each of these would load GnuTLS and the eight libraries it
// pulls in (some hundred page faults, as much as the rest of a small document's fixes).
// GnuTLS is loaded only for what needs it (an encrypted document, a signature check).

// qpdf defines these two in its library for its own providers only.
template <typename T>
void QPDFCryptoProvider::registerImpl(std::string const& name) {
    getInstance().registerImpl_internal<T>(name);
}
template <typename T>
void QPDFCryptoProvider::registerImpl_internal(std::string const& name) {
    m->providers[name] = std::make_shared<T>;
}

namespace {
class GQPDFOwnDigests : public QPDFCryptoImpl {
public:
    void provideRandomData(unsigned char* data, size_t len) override { Other().provideRandomData(data, len); }

    void MD5_init() override { fMD5 = GMD5Native(); }
    void MD5_update(unsigned char const* data, size_t len) override { fMD5.Update(data, len); }
    void MD5_finalize() override { fMD5.Finish(fDigest); }
    void MD5_digest(MD5_Digest digest) override { std::memcpy(digest, fDigest, sizeof fDigest); }

    void SHA2_init(int bits) override { Other().SHA2_init(bits); }
    void SHA2_update(unsigned char const* data, size_t len) override { Other().SHA2_update(data, len); }
    void SHA2_finalize() override { Other().SHA2_finalize(); }
    std::string SHA2_digest() override { return Other().SHA2_digest(); }

    void RC4_init(unsigned char const* key_data, int key_len) override { Other().RC4_init(key_data, key_len); }
    void RC4_process(unsigned char const* in_data, size_t len, unsigned char* out_data) override {
        Other().RC4_process(in_data, len, out_data);
    }
    void RC4_finalize() override { Other().RC4_finalize(); }

    void rijndael_init(bool encrypt, unsigned char const* key_data, size_t key_len, bool cbc_mode,
                       unsigned char* cbc_block) override {
        Other().rijndael_init(encrypt, key_data, key_len, cbc_mode, cbc_block);
    }
    void rijndael_process(unsigned char* in_data, unsigned char* out_data) override {
        Other().rijndael_process(in_data, out_data);
    }
    void rijndael_finalize() override { Other().rijndael_finalize(); }

private:
    // qpdf's GnuTLS provider, made at the first call that needs it.
    QPDFCryptoImpl& Other() {
        if (!fOther) fOther = QPDFCryptoProvider::getImpl("gnutls");
        return *fOther;
    }

    std::shared_ptr<QPDFCryptoImpl> fOther;
    GMD5Native fMD5;
    unsigned char fDigest[GMD5Native::kDigestSize] = {};
};

const bool gInstalled = [] {
    QPDFCryptoProvider::registerImpl<GQPDFOwnDigests>("tarvex");
    QPDFCryptoProvider::setDefaultProvider("tarvex");
    return true;
}();
}  // namespace
