#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "GString.h"
#include "GmProfile.h"
#include "GpetLegacyServices.h"

// Installs, for the life of the object, the severity keys of older checks as the support for
// older profiles would: the error key at check key + 50000, sign-off at check key + 60000.
class ScopedLegacyKeys {
public:
    static constexpr long kErrorOffset = 50000;
    static constexpr long kSignOffOffset = 60000;

    ScopedLegacyKeys() : fSaved(GpetGetLegacyServices()) {
        GpetLegacyServices services = fSaved;
        services.getLegacyErrorKey = [](long key) { return key + kErrorOffset; };
        services.getLegacySignOffKey = [](long key) { return key + kSignOffOffset; };
        GpetSetLegacyServices(services);
    }
    ~ScopedLegacyKeys() { GpetSetLegacyServices(fSaved); }
    ScopedLegacyKeys(const ScopedLegacyKeys&) = delete;
    ScopedLegacyKeys& operator=(const ScopedLegacyKeys&) = delete;

private:
    GpetLegacyServices fSaved;
};

// Puts keys into an older profile as the texts it stores.
inline void PutLegacyTexts(GmProfile& profile, std::initializer_list<std::pair<long, const char*>> keys) {
    for (const auto& key : keys) profile.Put(key.first, GString(key.second));
}

// An older profile holding the keys as the texts it stores.
class LegacyTextsProfile : public GmProfile {
public:
    explicit LegacyTextsProfile(std::initializer_list<std::pair<long, const char*>> keys) {
        PutLegacyTexts(*this, keys);
    }
};

// Expects the keys gone from the older profile (an import takes away the keys it read).
inline void ExpectLegacyKeysRemoved(const GmProfile& profile, std::initializer_list<long> keys) {
    for (long key : keys) EXPECT_FALSE(profile.Has(key)) << key;
}
