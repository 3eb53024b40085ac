#pragma once
#include "GBuffer.h"
#include "GOVFamilies.h"

class GODocument;

// Reports the document by how it is encrypted. Kinds:
//   0 without anyEncryption: opening the document asks for a password, i.e. the buffer (the
//     password a reader would try; empty: none) does not open it;
//   0 with anyEncryption: the document is encrypted at all (any method, any password);
//   1 RC4 with a 40-bit key; 2 RC4 with a longer key (128 bits);
//   8 AES with a 128-bit key; 10 AES with a 256-bit key.
// Other kinds report nothing. The flag matters for kind 0 only. The finding logs
// "Encryption" (the method, "none" for an unencrypted document) and "Revision" (the
// security handler's revision, 0 without encryption).
class GOVCheckDocEncryption : public GOVDefaultCheck {
public:
    enum Kind : long { kPassword = 0, kRC4_40 = 1, kRC4_128 = 2, kAES_128 = 8, kAES_256 = 10 };

    GOVCheckDocEncryption(long kind = kPassword, const GBuffer& password = GBuffer(), bool anyEncryption = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckDocEncryption)
    void Visit(GODocument& document) override;

    // The encryption method of the document as one of the kinds 1, 2, 8, 10 (0: none, -1: a
    // method of its own security handler that none of them names).
    static long GetMethodKind(const GODocument& document);
    // Whether the password opens the document (true for a document without encryption).
    static bool OpensWith(const GODocument& document, const GBuffer& password);

private:
    long fKind;
    GBuffer fPassword;
    bool fAnyEncryption;
};
