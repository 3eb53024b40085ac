#pragma once
#include <cstdint>

#include "GADict.h"
#include "GString.h"

// Locking of profiles and action lists by password. Only a salted hash is kept, never
// the password: the lock dictionary holds "Salt" (16 random bytes), "Iterations" and
// "Hash" (PBKDF2-HMAC-SHA256 of the UTF-8 password, 32 bytes).
class GmPasswordLock {
public:
    static constexpr long kDefaultIterations = 20000;

    // The key under which an object store keeps its lock dictionary.
    static const GName cLockKey;

    static bool IsLocked(const GADict& store);
    // Locks with the password (replacing an earlier lock). An empty password is refused
    // (false, nothing changed).
    static bool Lock(GADict& store, const GString& password);
    // True when the password opens the lock (also true for a store without a lock).
    static bool CheckPassword(const GADict& store, const GString& password);
    // Removes the lock when the password opens it; false otherwise.
    static bool Unlock(GADict& store, const GString& password);

private:
    static GBuffer Derive(const GString& password, const GBuffer& salt, long iterations);
};
