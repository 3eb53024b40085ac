#pragma once
#include <cstdint>

#include "GString.h"

class GADict;

// The preflight information that an older certification workflow kept with a session: a
// text (the profile's name) and a state (0 errors, 1 success, 2 warnings), in the
// session's /LegacyPreflight dictionary (/Text, /State).
class GcwLegacyPreflight {
public:
    // False when the session holds no such information (text and state are then unchanged).
    static bool GetInfo(const GADict& session, GString& text, int32_t& state);
};
