/*
 * Gives qpdf its cryptography: SHA-2, RC4 and AES from Nettle, MD5 from GMD5Native and random
 * bytes from the Linux kernel. Each digest or cipher is started, fed and ended through separate
 * calls on one object, which keeps the running state between them, so an object can carry just one
 * computation of a kind at a time. MD5 has its own members; the other algorithms share State,
 * whose cipher keys are cleared at the cipher's end and again on destruction.
 */
#include "GQPDFWorkerCrypto.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/sha2.h>

#include "GSystemLibrary.h"

namespace {

// The Nettle functions used, looked up once in the library (loaded by the first look-up). The
// declarations of Nettle's headers give their types.
struct NettleFunctions {
    decltype(&nettle_arcfour_set_key) arcfourSetKey;
    decltype(&nettle_arcfour_crypt) arcfourCrypt;
    decltype(&nettle_aes128_set_encrypt_key) aes128EncryptKey;
    decltype(&nettle_aes128_set_decrypt_key) aes128DecryptKey;
    decltype(&nettle_aes128_encrypt) aes128Encrypt;
    decltype(&nettle_aes128_decrypt) aes128Decrypt;
    decltype(&nettle_aes192_set_encrypt_key) aes192EncryptKey;
    decltype(&nettle_aes192_set_decrypt_key) aes192DecryptKey;
    decltype(&nettle_aes192_encrypt) aes192Encrypt;
    decltype(&nettle_aes192_decrypt) aes192Decrypt;
    decltype(&nettle_aes256_set_encrypt_key) aes256EncryptKey;
    decltype(&nettle_aes256_set_decrypt_key) aes256DecryptKey;
    decltype(&nettle_aes256_encrypt) aes256Encrypt;
    decltype(&nettle_aes256_decrypt) aes256Decrypt;
    decltype(&nettle_sha256_init) sha256Init;
    decltype(&nettle_sha256_update) sha256Update;
    decltype(&nettle_sha256_digest) sha256Digest;
    // SHA-384 has no update entry of its own: it is SHA-512 with other start values and a shorter
    // digest, so sha512Update feeds both.
    decltype(&nettle_sha384_init) sha384Init;
    decltype(&nettle_sha384_digest) sha384Digest;
    decltype(&nettle_sha512_init) sha512Init;
    decltype(&nettle_sha512_update) sha512Update;
    decltype(&nettle_sha512_digest) sha512Digest;
};

// The table is filled completely or not at all: if one look-up throws, the static stays unset and
// the next call starts over. Callers can therefore use its pointers without testing them.
const NettleFunctions& Nettle() {
    static const NettleFunctions functions = [] {
        GSystemLibrary& library = GNettleLibrary();
        NettleFunctions f;
// The member's type is the function's declared type, and the name's text is the symbol looked up,
// so a member paired with the wrong name may still compile when both signatures agree.
#define GQPDF_NETTLE(member, name) f.member = library.Resolve<decltype(f.member)>(#name)
        GQPDF_NETTLE(arcfourSetKey, nettle_arcfour_set_key);
        GQPDF_NETTLE(arcfourCrypt, nettle_arcfour_crypt);
        GQPDF_NETTLE(aes128EncryptKey, nettle_aes128_set_encrypt_key);
        GQPDF_NETTLE(aes128DecryptKey, nettle_aes128_set_decrypt_key);
        GQPDF_NETTLE(aes128Encrypt, nettle_aes128_encrypt);
        GQPDF_NETTLE(aes128Decrypt, nettle_aes128_decrypt);
        GQPDF_NETTLE(aes192EncryptKey, nettle_aes192_set_encrypt_key);
        GQPDF_NETTLE(aes192DecryptKey, nettle_aes192_set_decrypt_key);
        GQPDF_NETTLE(aes192Encrypt, nettle_aes192_encrypt);
        GQPDF_NETTLE(aes192Decrypt, nettle_aes192_decrypt);
        GQPDF_NETTLE(aes256EncryptKey, nettle_aes256_set_encrypt_key);
        GQPDF_NETTLE(aes256DecryptKey, nettle_aes256_set_decrypt_key);
        GQPDF_NETTLE(aes256Encrypt, nettle_aes256_encrypt);
        GQPDF_NETTLE(aes256Decrypt, nettle_aes256_decrypt);
        GQPDF_NETTLE(sha256Init, nettle_sha256_init);
        GQPDF_NETTLE(sha256Update, nettle_sha256_update);
        GQPDF_NETTLE(sha256Digest, nettle_sha256_digest);
        GQPDF_NETTLE(sha384Init, nettle_sha384_init);
        GQPDF_NETTLE(sha384Digest, nettle_sha384_digest);
        GQPDF_NETTLE(sha512Init, nettle_sha512_init);
        GQPDF_NETTLE(sha512Update, nettle_sha512_update);
        GQPDF_NETTLE(sha512Digest, nettle_sha512_digest);
#undef GQPDF_NETTLE
        return f;
    }();
    return functions;
}

constexpr size_t kBlock = QPDFCryptoImpl::rijndael_buf_size;
// Xor also relies on this size: 16 bytes fill its two 64-bit words exactly.
static_assert(kBlock == AES_BLOCK_SIZE, "qpdf's AES block is AES's");

// block ^= other, for one AES block (in two words: qpdf hands over one block per call, some
// ten thousand of them to derive one key).
inline void Xor(unsigned char* block, const unsigned char* other) {
    // Copying through local words avoids any alignment demand on the callers' byte buffers.
    uint64_t a[2], b[2];
    std::memcpy(a, block, kBlock);
    std::memcpy(b, other, kBlock);
    a[0] ^= b[0];
    a[1] ^= b[1];
    std::memcpy(block, a, kBlock);
}

}  // namespace

struct GQPDFWorkerCrypto::State {
    // SHA-2
    int shaBits = 0;
    bool shaFinished = false;  // the digest is made (shaDigest) and stays until the next start
    sha256_ctx sha256;
    sha512_ctx sha512;  // SHA-384 and SHA-512
    // Sized for the longest digest; SHA-256 fills the first 32 bytes and SHA-384 the first 48.
    unsigned char shaDigest[SHA512_DIGEST_SIZE] = {};
    // RC4
    arcfour_ctx rc4;
    // AES
    size_t aesKeyLength = 0;
    bool aesEncrypt = true;
    bool aesCBC = false;
    // What CBC mixes into the next block: the initial block at first, then the previous ciphertext
    // block.
    unsigned char aesChain[kBlock] = {};
    // One key schedule at a time; aesKeyLength tells which member is in use, and 0 means none.
    union {
        aes128_ctx k128;
        aes192_ctx k192;
        aes256_ctx k256;
    } aes;

    void Wipe() {
        // The contexts hold keys: cleared in a way the compiler keeps.
        explicit_bzero(&rc4, sizeof rc4);
        explicit_bzero(&aes, sizeof aes);
        explicit_bzero(aesChain, sizeof aesChain);
    }
};

GQPDFWorkerCrypto::GQPDFWorkerCrypto() : fState(new State) {}

// Covers a cipher that was started but not ended by its finalize call.
GQPDFWorkerCrypto::~GQPDFWorkerCrypto() { fState->Wipe(); }

void GQPDFWorkerCrypto::provideRandomData(unsigned char* data, size_t len) {
    while (len > 0) {
        // The kernel may deliver fewer bytes than asked: if 256 of 1000 arrive, the loop goes on
        // with the remaining 744 behind them.
        const ssize_t got = getrandom(data, len, 0);
        if (got < 0) {
            // A signal came before any byte was delivered, so the same request is repeated.
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("no random data from the system: ") + std::strerror(errno));
        }
        data += got;
        len -= size_t(got);
    }
}

void GQPDFWorkerCrypto::MD5_init() {
    fMD5 = GMD5Native();
    fMD5Finished = false;
}
void GQPDFWorkerCrypto::MD5_update(unsigned char const* data, size_t len) {
    if (fMD5Finished) throw std::logic_error("MD5 update after its end");
    fMD5.Update(data, len);
}
// qpdf ends a digest more than once (its digest() ends it again after an explicit finalize()):
// the first end makes the digest, the later ones keep it (a second Finish would give the
// digest of no data).
void GQPDFWorkerCrypto::MD5_finalize() {
    if (fMD5Finished) return;
    fMD5.Finish(fMD5Digest);
    fMD5Finished = true;
}
// Copies what MD5_finalize stored, so that call must come first; repeated calls give the same
// bytes.
void GQPDFWorkerCrypto::MD5_digest(MD5_Digest digest) { std::memcpy(digest, fMD5Digest, sizeof fMD5Digest); }

void GQPDFWorkerCrypto::SHA2_init(int bits) {
    const NettleFunctions& n = Nettle();
    State& s = *fState;
    switch (bits) {
    case 256: n.sha256Init(&s.sha256); break;
    // SHA-384 runs in the SHA-512 context.
    case 384: n.sha384Init(&s.sha512); break;
    case 512: n.sha512Init(&s.sha512); break;
    default: throw std::logic_error("unsupported SHA-2 size " + std::to_string(bits));
    }
    // Set only after the switch, so an unsupported size throws and leaves the earlier state as it
    // was.
    s.shaBits = bits;
    s.shaFinished = false;
}

void GQPDFWorkerCrypto::SHA2_update(unsigned char const* data, size_t len) {
    const NettleFunctions& n = Nettle();
    State& s = *fState;
    if (s.shaFinished) throw std::logic_error("SHA-2 update after its end");
    // shaBits picks the context that SHA2_init prepared; its initial 0 falls through to the
    // exception.
    if (s.shaBits == 256)
        n.sha256Update(&s.sha256, len, data);
    else if (s.shaBits == 384 || s.shaBits == 512)
        n.sha512Update(&s.sha512, len, data);
    else
        throw std::logic_error("SHA-2 update before its start");
}

// Nettle's digest functions restart the context: as for MD5, only the first end makes the digest.
void GQPDFWorkerCrypto::SHA2_finalize() {
    const NettleFunctions& n = Nettle();
    State& s = *fState;
    if (s.shaFinished) return;
    switch (s.shaBits) {
    case 256: n.sha256Digest(&s.sha256, SHA256_DIGEST_SIZE, s.shaDigest); break;
    case 384: n.sha384Digest(&s.sha512, SHA384_DIGEST_SIZE, s.shaDigest); break;
    case 512: n.sha512Digest(&s.sha512, SHA512_DIGEST_SIZE, s.shaDigest); break;
    default: throw std::logic_error("SHA-2 end before its start");
    }
    s.shaFinished = true;
}

// Returns raw bytes, not hex: 256 bits give 32 bytes, 384 give 48 and 512 give 64. The length is
// passed explicitly because a digest may contain zero bytes. SHA2_finalize must have run, as it
// fills shaDigest.
std::string GQPDFWorkerCrypto::SHA2_digest() {
    const int bits = fState->shaBits;
    if (bits != 256 && bits != 384 && bits != 512) throw std::logic_error("SHA-2 digest before its start");
    return std::string(reinterpret_cast<const char*>(fState->shaDigest), size_t(bits / 8));
}

void GQPDFWorkerCrypto::RC4_init(unsigned char const* key_data, int key_len) {
    // A length of -1 means the key is text ended by a zero byte; a binary key that may contain
    // zeros needs its real length.
    const size_t length = key_len == -1 ? std::strlen(reinterpret_cast<const char*>(key_data)) : size_t(key_len);
    // An empty key is refused too, since the length must be at least ARCFOUR_MIN_KEY_SIZE.
    if (key_len < -1 || length < ARCFOUR_MIN_KEY_SIZE || length > ARCFOUR_MAX_KEY_SIZE)
        throw std::logic_error("unsupported RC4 key length " + std::to_string(key_len));
    Nettle().arcfourSetKey(&fState->rc4, length, key_data);
}

// Each call continues the key stream where the last one stopped, so data may come in pieces but
// must come in order. A null out_data means in place: the result overwrites in_data despite its
// const.
void GQPDFWorkerCrypto::RC4_process(unsigned char const* in_data, size_t len, unsigned char* out_data) {
    // Nettle's RC4 takes the same buffer as source and destination.
    Nettle().arcfourCrypt(&fState->rc4, len, out_data ? out_data : const_cast<unsigned char*>(in_data), in_data);
}

void GQPDFWorkerCrypto::RC4_finalize() { explicit_bzero(&fState->rc4, sizeof fState->rc4); }

void GQPDFWorkerCrypto::rijndael_init(bool encrypt, unsigned char const* key_data, size_t key_len, bool cbc_mode,
                                      unsigned char* cbc_block) {
    const NettleFunctions& n = Nettle();
    State& s = *fState;
    // Lengths are in bytes: 16, 24 or 32. AES prepares different round keys for each direction, so
    // the direction is fixed here and cannot change between blocks.
    switch (key_len) {
    case AES128_KEY_SIZE:
        (encrypt ? n.aes128EncryptKey : n.aes128DecryptKey)(&s.aes.k128, key_data);
        break;
    case AES192_KEY_SIZE:
        (encrypt ? n.aes192EncryptKey : n.aes192DecryptKey)(&s.aes.k192, key_data);
        break;
    case AES256_KEY_SIZE:
        (encrypt ? n.aes256EncryptKey : n.aes256DecryptKey)(&s.aes.k256, key_data);
        break;
    default: throw std::logic_error("unsupported AES key length " + std::to_string(key_len));
    }
    s.aesKeyLength = key_len;
    s.aesEncrypt = encrypt;
    s.aesCBC = cbc_mode;
    // The initial block is copied, so the caller's buffer is neither needed nor changed
    // afterwards; without CBC, cbc_block is not read.
    if (cbc_mode)
        std::memcpy(s.aesChain, cbc_block, kBlock);
    else
        std::memset(s.aesChain, 0, kBlock);
}

// Handles exactly one 16-byte block; splitting and padding are up to the caller.
void GQPDFWorkerCrypto::rijndael_process(unsigned char* in_data, unsigned char* out_data) {
    const NettleFunctions& n = Nettle();
    State& s = *fState;
    unsigned char input[kBlock];
    unsigned char output[kBlock];
    std::memcpy(input, in_data, kBlock);  // the input and output may be one buffer
    if (s.aesEncrypt) {
        // CBC encryption mixes the chain in before the cipher, and the resulting ciphertext
        // becomes the next chain.
        if (s.aesCBC) Xor(input, s.aesChain);
        switch (s.aesKeyLength) {
        case AES128_KEY_SIZE: n.aes128Encrypt(&s.aes.k128, kBlock, output, input); break;
        case AES192_KEY_SIZE: n.aes192Encrypt(&s.aes.k192, kBlock, output, input); break;
        case AES256_KEY_SIZE: n.aes256Encrypt(&s.aes.k256, kBlock, output, input); break;
        default: throw std::logic_error("AES block before the cipher's start");
        }
        if (s.aesCBC) std::memcpy(s.aesChain, output, kBlock);
    } else {
        switch (s.aesKeyLength) {
        case AES128_KEY_SIZE: n.aes128Decrypt(&s.aes.k128, kBlock, output, input); break;
        case AES192_KEY_SIZE: n.aes192Decrypt(&s.aes.k192, kBlock, output, input); break;
        case AES256_KEY_SIZE: n.aes256Decrypt(&s.aes.k256, kBlock, output, input); break;
        default: throw std::logic_error("AES block before the cipher's start");
        }
        if (s.aesCBC) {
            // Decryption reverses this: the chain is mixed in after the cipher. The next chain is
            // the ciphertext, still intact in `input` even when out_data is the caller's input
            // buffer.
            Xor(output, s.aesChain);
            std::memcpy(s.aesChain, input, kBlock);
        }
    }
    std::memcpy(out_data, output, kBlock);
}

void GQPDFWorkerCrypto::rijndael_finalize() {
    State& s = *fState;
    explicit_bzero(&s.aes, sizeof s.aes);
    explicit_bzero(s.aesChain, sizeof s.aesChain);
    // Without a key length, a further block throws until rijndael_init runs again, instead of
    // using the cleared key.
    s.aesKeyLength = 0;
}
