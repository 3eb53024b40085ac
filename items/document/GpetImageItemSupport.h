#pragma once
#include <initializer_list>
#include <string>

#include "GContainers.h"
#include "GOVisitorSettings.h"
#include "GStringPool.h"
#include "GmProfile.h"
#include "GpetProfileItem.h"

// Helpers the image items share: typed keys of the item dictionary, older-profile keys and
// summary lines.
namespace GpetImageItems {

inline void PutBool(GOPDFDict& dict, const GpetProfileItem& item, long key)
{
    dict.PutBoolean(GAKey(key), item.GetBoolParameter(key));
}

inline void PutLong(GOPDFDict& dict, const GpetProfileItem& item, long key)
{
    dict.PutInteger(GAKey(key), item.GetLongParameter(key));
}

// A missing key reads as false or 0.
inline void ReadBool(const GOPDFDict& dict, GpetProfileItem& item, long key)
{
    bool value = false;
    dict.GetBoolean(GAKey(key), value);
    item.SetParameter(key, GValue(value));
}

inline void ReadLong(const GOPDFDict& dict, GpetProfileItem& item, long key)
{
    long value = 0;
    dict.GetInteger(GAKey(key), value);
    item.SetParameter(key, GValue(value));
}

// An older profile's key read as a whole number (0 when absent or not a number).
inline long LegacyNumber(const GmProfile& profile, long key) { return long(profile.GetString(key).GetInt32()); }

// Whether an older profile has the section and the check turned on.
inline bool LegacyCheckIsOn(const GmProfile& profile, long sectionKey, long checkKey)
{
    return LegacyNumber(profile, sectionKey) != 0 && LegacyNumber(profile, checkKey) != 0;
}

inline void RemoveLegacyKeys(GmProfile& profile, std::initializer_list<long> keys)
{
    for (long key : keys) profile.Remove(key);
}

inline void AddLine(GTable<GLngString>& lines, long id) { lines.Add(GLngString(int32_t(id))); }

// A summary line holding a text of its own.
inline void AddText(GTable<GLngString>& lines, const GString& text)
{
    GLngString line(0);
    line.AddParam(text);
    lines.Add(line);
}

inline void AddNumber(GTable<GLngString>& lines, long value) { AddText(lines, GString(std::to_string(value))); }

}  // namespace GpetImageItems
