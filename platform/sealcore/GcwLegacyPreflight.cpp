/*
 * Reads an older preflight result from a session, requiring an integer /State before it writes
 * either output.
 */
#include "GcwLegacyPreflight.h"

#include "GADict.h"

bool GcwLegacyPreflight::GetInfo(const GADict& session, GString& text, int32_t& state) {
    GADict legacy;
    long value = 0;
    if (!session.IsValid() || !session.GetDict("LegacyPreflight", legacy) || !legacy.GetInteger("State", value))
        return false;
    text = legacy.GetTextValue("Text");
    state = static_cast<int32_t>(value);
    return true;
}
