#pragma once
#include <memory>

#include "GBuffer.h"
#include "GStream.h"

struct evp_cipher_ctx_st;

// An input stream that encrypts or decrypts, with AES, everything it reads from its
// source stream. The key length (16, 24 or 32 bytes) selects AES-128, -192 or -256.
//
// Modes: kModeCBC (1) chains blocks and pads the last one the PKCS#7 way, so a
// decrypting stream over the output of an encrypting one with the same key and IV
// gives back the original bytes. kModeECB (0) uses no chaining (same padding).
// An empty initialisation vector stands for 16 zero bytes.
// The result equals what "openssl enc -aes-128-cbc -K <key> -iv <iv>" produces.
class GAESEnDeCrypt : public GInStream {
public:
    enum Direction { kEncrypt = 0, kDecrypt = 1 };
    enum Mode { kModeECB = 0, kModeCBC = 1 };

    // Raises GException kGErrBadArgument for a key of another length, a bad IV or mode.
    GAESEnDeCrypt(std::unique_ptr<GInStream> source, const GBuffer& key, int direction, int mode,
                  const GBuffer& iv = GBuffer());
    ~GAESEnDeCrypt() override;

    // Raises GException kGErrBadFormat when decrypted data has bad padding or is cut short.
    size_t Read(void* data, size_t size) override;
    bool Reset() override;
    bool IsEOF() const override;
    std::unique_ptr<GInStream> Clone() const override;

private:
    void StartCipher();
    void Fill();

    std::unique_ptr<GInStream> fSource;
    GBuffer fKey;
    GBuffer fIV;
    int fDirection;
    int fMode;
    evp_cipher_ctx_st* fContext = nullptr;
    GBuffer fPending;  // output produced but not read yet
    size_t fPendingPos = 0;
    bool fFinished = false;  // the cipher has been finalised
};
