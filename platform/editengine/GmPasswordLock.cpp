/*
 * Keeps a password lock as a dictionary inside the store, holding a random salt, an iteration
 * count and the PBKDF2 hash of the password. Checking derives the hash again from the stored salt
 * and count and compares the two. Locking and unlocking add or remove just this dictionary; the
 * store's other entries stay as they are.
 */
#include "GmPasswordLock.h"

#include "GCryptoLibrary.h"
#include "GException.h"

const GName GmPasswordLock::cLockKey("Lock");

// Hashes the UTF-8 form of the password into 32 bytes. A failure in the library throws, so it
// cannot be mistaken for a wrong password.
GBuffer GmPasswordLock::Derive(const GString& password, const GBuffer& salt, long iterations) {
    std::string utf8 = password.GetUTF8();
    unsigned char out[32];
    const GCryptoLibrary& crypto = GCryptoLibrary::Get();
    if (crypto.PKCS5_PBKDF2_HMAC(utf8.data(), static_cast<int>(utf8.size()), salt.GetBytes(),
                                 static_cast<int>(salt.GetSize()), static_cast<int>(iterations), crypto.EVP_sha256(),
                                 sizeof out, out) != 1)
        throw GException(kGErrUnknown, GString("Password hashing failed"));
    return GBuffer(out, sizeof out);
}

bool GmPasswordLock::IsLocked(const GADict& store) {
    GADict lock;
    return store.IsValid() && store.GetDict(cLockKey, lock);
}

bool GmPasswordLock::Lock(GADict& store, const GString& password) {
    if (password.IsEmpty()) return false;
    unsigned char salt[16];
    if (GCryptoLibrary::Get().RAND_bytes(salt, sizeof salt) != 1)
        throw GException(kGErrUnknown, GString("No random data for the password salt"));
    GBuffer saltBuffer(salt, sizeof salt);
    GADict lock(store.GetDoc());
    lock.PutStringBytes("Salt", saltBuffer);
    // Saved with the lock so that existing locks still open after the default changes, as long as
    // their count lies within the limits CheckPassword accepts.
    lock.PutInteger("Iterations", kDefaultIterations);
    lock.PutStringBytes("Hash", Derive(password, saltBuffer, kDefaultIterations));
    store.Put(cLockKey, lock);
    return true;
}

bool GmPasswordLock::CheckPassword(const GADict& store, const GString& password) {
    GADict lock;
    // Without a lock, every password is accepted.
    if (!store.IsValid() || !store.GetDict(cLockKey, lock)) return true;
    GBuffer salt, hash;
    long iterations = 0;
    if (!lock.GetStringBytes("Salt", salt) || !lock.GetStringBytes("Hash", hash) ||
        !lock.GetInteger("Iterations", iterations))
        return false;
    // A damaged lock opens with no password; bound the work a hostile file can ask for.
    if (iterations < 1 || iterations > 10000000 || hash.GetSize() != 32 || salt.IsEmpty()) return false;
    GBuffer derived = Derive(password, salt, iterations);
    // The comparison reads 32 bytes from both sides, which is why the stored hash's size is
    // checked first. CRYPTO_memcmp takes the same time wherever the bytes differ.
    return GCryptoLibrary::Get().CRYPTO_memcmp(derived.GetData(), hash.GetData(), 32) == 0;
}

bool GmPasswordLock::Unlock(GADict& store, const GString& password) {
    if (!IsLocked(store)) return true;
    if (!CheckPassword(store, password)) return false;
    store.Remove(cLockKey);
    return true;
}
