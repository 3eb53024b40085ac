/*
 * Runs the bytes of a source stream through OpenSSL's EVP cipher interface as they are read. The
 * constructor checks its arguments and starts the cipher; Read then copies from fPending, and Fill
 * refills that buffer once it is used up. fPendingPos marks how far the buffer has been read, and
 * fFinished records that the final block is out. Reset and Clone both begin again from the stored
 * key and IV.
 */
#include "GAESEnDeCrypt.h"

#include <algorithm>

#include "GCryptoLibrary.h"
#include "GException.h"

namespace {
// Returns null for a key size AES does not have, which the constructor uses as its key length
// test. A mode other than kModeCBC selects ECB here, so the mode has to be checked separately.
const EVP_CIPHER* CipherFor(size_t keySize, int mode) {
    const bool cbc = mode == GAESEnDeCrypt::kModeCBC;
    switch (keySize) {
        case 16:
            return cbc ? GCryptoLibrary::Get().EVP_aes_128_cbc() : GCryptoLibrary::Get().EVP_aes_128_ecb();
        case 24:
            return cbc ? GCryptoLibrary::Get().EVP_aes_192_cbc() : GCryptoLibrary::Get().EVP_aes_192_ecb();
        case 32:
            return cbc ? GCryptoLibrary::Get().EVP_aes_256_cbc() : GCryptoLibrary::Get().EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

[[noreturn]] void ThrowBadArgument(const char* what) {
    throw GException(kGErrBadArgument, std::vector<GString>{GString(what)});
}
}  // namespace

GAESEnDeCrypt::GAESEnDeCrypt(std::unique_ptr<GInStream> source, const GBuffer& key, int direction, int mode,
                             const GBuffer& iv)
    : fSource(std::move(source)), fKey(key), fIV(iv), fDirection(direction), fMode(mode) {
    if (!fSource) ThrowBadArgument("AES stream without source");
    if (direction != kEncrypt && direction != kDecrypt) ThrowBadArgument("AES direction");
    if (mode != kModeECB && mode != kModeCBC) ThrowBadArgument("AES mode");
    if (!CipherFor(key.GetSize(), mode)) ThrowBadArgument("AES key length");
    // The default must be filled in before the length check, which would reject an empty IV. The
    // check applies in ECB mode too, although StartCipher passes no IV there.
    if (fIV.IsEmpty()) fIV = GBuffer(std::string(16, '\0'));
    if (fIV.GetSize() != 16) ThrowBadArgument("AES initialisation vector length");
    fContext = GCryptoLibrary::Get().EVP_CIPHER_CTX_new();
    if (!fContext) throw GException(kGErrOutOfMemory);
    StartCipher();
}

GAESEnDeCrypt::~GAESEnDeCrypt() {
    GCryptoLibrary::Get().EVP_CIPHER_CTX_free(fContext);
}

// Brings the context and the output state back to the beginning, so the same context serves the
// first pass and each pass after Reset.
void GAESEnDeCrypt::StartCipher() {
    const GCryptoLibrary& crypto = GCryptoLibrary::Get();
    crypto.EVP_CIPHER_CTX_reset(fContext);
    const unsigned char* iv = fMode == kModeCBC ? fIV.GetBytes() : nullptr;
    // The last argument follows OpenSSL's convention, 1 to encrypt and 0 to decrypt, which is the
    // reverse of the Direction values.
    if (crypto.EVP_CipherInit_ex(fContext, CipherFor(fKey.GetSize(), fMode), nullptr, fKey.GetBytes(), iv,
                                 fDirection == kEncrypt ? 1 : 0) != 1)
        ThrowBadArgument("AES initialisation failed");
    fPending.Clear();
    fPendingPos = 0;
    fFinished = false;
}

void GAESEnDeCrypt::Fill() {
    // Produce more output: feed a chunk of the source, or finalise at its end.
    char in[4096];
    // One chunk may yield no output: when decrypting, a lone 16-byte block is held back until the
    // end shows whether it carries the padding. Hence the loop, which leaves unread output
    // untouched.
    while (fPendingPos >= fPending.GetSize() && !fFinished) {
        fPending.Clear();
        fPendingPos = 0;
        size_t n = fSource->Read(in, sizeof in);
        if (n > 0) {
            // An update can write up to one block more than it was given, because bytes kept from
            // the previous call may come out as well.
            fPending.Resize(n + 32);
            int outLen = 0;
            if (GCryptoLibrary::Get().EVP_CipherUpdate(fContext, reinterpret_cast<unsigned char*>(fPending.GetData()),
                                                       &outLen, reinterpret_cast<const unsigned char*>(in),
                                                       static_cast<int>(n)) != 1)
                throw GException(kGErrBadFormat, std::vector<GString>{GString("AES data")});
            fPending.Resize(static_cast<size_t>(outLen));
        } else {
            // Finalising writes at most one block. Encrypting 16 bytes gives 32, since a full
            // padding block is added; decrypting fails here if the padding is wrong or the input
            // is no multiple of 16.
            fPending.Resize(32);
            int outLen = 0;
            if (GCryptoLibrary::Get().EVP_CipherFinal_ex(fContext, reinterpret_cast<unsigned char*>(fPending.GetData()),
                                                         &outLen) != 1)
                throw GException(kGErrBadFormat, std::vector<GString>{GString("AES padding")});
            fPending.Resize(static_cast<size_t>(outLen));
            fFinished = true;
        }
    }
}

size_t GAESEnDeCrypt::Read(void* data, size_t size) {
    size_t done = 0;
    char* out = static_cast<char*>(data);
    while (done < size) {
        Fill();
        size_t avail = fPending.GetSize() - fPendingPos;
        // Fill leaves nothing only after finalising, so a result shorter than size means the end
        // of the stream.
        if (avail == 0) break;
        size_t n = std::min(avail, size - done);
        std::copy_n(fPending.GetData() + fPendingPos, n, out + done);
        fPendingPos += n;
        done += n;
    }
    return done;
}

// The source goes first: if it cannot rewind, the cipher state stays as it was.
bool GAESEnDeCrypt::Reset() {
    if (!fSource->Reset()) return false;
    StartCipher();
    return true;
}

// Turns true only after a Read has met the end. Decrypting 32 bytes that hold 16, a Read of 16
// leaves this false; the next Read returns 0 and makes it true.
bool GAESEnDeCrypt::IsEOF() const {
    return fFinished && fPendingPos >= fPending.GetSize();
}

std::unique_ptr<GInStream> GAESEnDeCrypt::Clone() const {
    std::unique_ptr<GInStream> source = fSource->Clone();
    if (!source) return nullptr;
    return std::make_unique<GAESEnDeCrypt>(std::move(source), fKey, fDirection, fMode, fIV);
}
