#pragma once
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/stack.h>

// The functions of the system's crypto library that the digests, ciphers, secure random
// numbers and password locks use. The library is loaded when they are first needed, not
// when the process starts: most jobs never digest or encrypt anything, and loading and
// relocating the library would cost every process start some milliseconds.
struct GCryptoLibrary {
    EVP_MD_CTX* (*EVP_MD_CTX_new)();
    void (*EVP_MD_CTX_free)(EVP_MD_CTX*);
    int (*EVP_DigestInit_ex)(EVP_MD_CTX*, const EVP_MD*, ENGINE*);
    int (*EVP_DigestUpdate)(EVP_MD_CTX*, const void*, size_t);
    int (*EVP_DigestFinal_ex)(EVP_MD_CTX*, unsigned char*, unsigned int*);
    const EVP_MD* (*EVP_md5)();
    const EVP_MD* (*EVP_sha256)();
    EVP_CIPHER_CTX* (*EVP_CIPHER_CTX_new)();
    void (*EVP_CIPHER_CTX_free)(EVP_CIPHER_CTX*);
    int (*EVP_CIPHER_CTX_reset)(EVP_CIPHER_CTX*);
    int (*EVP_CipherInit_ex)(EVP_CIPHER_CTX*, const EVP_CIPHER*, ENGINE*, const unsigned char*, const unsigned char*,
                             int);
    int (*EVP_CipherUpdate)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);
    int (*EVP_CipherFinal_ex)(EVP_CIPHER_CTX*, unsigned char*, int*);
    const EVP_CIPHER* (*EVP_aes_128_cbc)();
    const EVP_CIPHER* (*EVP_aes_128_ecb)();
    const EVP_CIPHER* (*EVP_aes_192_cbc)();
    const EVP_CIPHER* (*EVP_aes_192_ecb)();
    const EVP_CIPHER* (*EVP_aes_256_cbc)();
    const EVP_CIPHER* (*EVP_aes_256_ecb)();
    unsigned char* (*HMAC)(const EVP_MD*, const void*, int, const unsigned char*, size_t, unsigned char*,
                           unsigned int*);
    int (*PKCS5_PBKDF2_HMAC)(const char*, int, const unsigned char*, int, int, const EVP_MD*, int, unsigned char*);
    int (*RAND_bytes)(unsigned char*, int);
    int (*CRYPTO_memcmp)(const void*, const void*, size_t);
    // PKCS#7 / CMS signed data, as signatures of PDF files hold it.
    PKCS7* (*d2i_PKCS7)(PKCS7**, const unsigned char**, long);
    void (*PKCS7_free)(PKCS7*);
    STACK_OF(PKCS7_SIGNER_INFO) * (*PKCS7_get_signer_info)(PKCS7*);
    int (*OPENSSL_sk_num)(const OPENSSL_STACK*);
    int (*OBJ_obj2nid)(const ASN1_OBJECT*);
    void (*ERR_clear_error)();

    // The loaded library (loaded and initialised with every cipher and digest on the first
    // call, once for the process); throws GException (kGErrUnknown) when it cannot be loaded.
    static const GCryptoLibrary& Get();
    // Whether the library has been loaded in this process.
    static bool IsLoaded();
};
