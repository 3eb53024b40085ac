#pragma once
#include <string>

// UTF-8 file-system and environment helpers. On this platform names and values are
// already UTF-8 bytes, so the helpers pass them through and only make absence explicit.

// The value of an environment variable, empty when it is unset.
std::string getenv_utf8(const char* name);
// True when the variable is set (possibly to an empty value).
bool hasenv_utf8(const char* name);
