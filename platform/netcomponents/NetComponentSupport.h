#pragma once
// What every component of the library shares.
#include <curl/curl.h>

#include <cstddef>
#include <string>

// A text the caller set: `length` bytes, or up to its end when the length is 0 or less;
// empty for no value.
inline std::string NetCompText(const void* value, int length) {
    if (!value) return std::string();
    const char* text = static_cast<const char*>(value);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string(text);
}

// libcurl's global set-up, once per process, before the first handle.
inline void NetCompInitCurl() {
    static const bool done = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
    (void)done;
}
