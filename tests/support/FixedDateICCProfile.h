#pragma once
#include <algorithm>
#include <string>

#include <lcms2.h>

// The colour engine writes the time a profile was made into its header, so two profiles made
// a second apart differ in their bytes, and a test comparing a saved profile with a fresh one
// passes or fails with the clock. Profiles made for tests carry this fixed date instead.
inline void SetFixedICCCreationDate(std::string& bytes) {
    // Header bytes 24..35: year, month, day, hour, minute, second, each big-endian 16-bit.
    static const char kDate[12] = {0x07, char(0xE8), 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2024-01-01 00:00:00
    if (bytes.size() >= 36) std::copy(kDate, kDate + 12, bytes.begin() + 24);
}

inline std::string ICCProfileBytesWithFixedDate(cmsHPROFILE handle) {
    cmsUInt32Number size = 0;
    if (!handle || !cmsSaveProfileToMem(handle, nullptr, &size)) return std::string();
    std::string data(size, '\0');
    if (!cmsSaveProfileToMem(handle, &data[0], &size)) return std::string();
    data.resize(size);
    SetFixedICCCreationDate(data);
    return data;
}

// The same profile with the fixed date; the handle passed in is closed. The caller owns the result.
inline cmsHPROFILE WithFixedICCCreationDate(cmsHPROFILE handle) {
    if (!handle) return handle;
    const std::string data = ICCProfileBytesWithFixedDate(handle);
    cmsCloseProfile(handle);
    return data.empty() ? nullptr : cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
}
