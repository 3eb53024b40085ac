#pragma once
#include <string>

#include "GContainers.h"
#include "GOVisitorSettings.h"
#include "GStringPool.h"
#include "GpetProfileItem.h"

// Helpers the image items share: item dictionary keys read the way the placement items
// read them (a missing key gives false or 0), and summary lines.
namespace GpetImageItems {

// A missing key reads as false or 0.
inline void ReadBool(const GOPDFDict& dict, GpetProfileItem& item, long key) {
    bool value = false;
    dict.GetBoolean(GAKey(key), value);
    item.SetParameter(key, GValue(value));
}

inline void ReadLong(const GOPDFDict& dict, GpetProfileItem& item, long key) {
    long value = 0;
    dict.GetInteger(GAKey(key), value);
    item.SetParameter(key, GValue(value));
}

inline void AddLine(GTable<GLngString>& lines, long id) {
    lines.Add(GLngString(int32_t(id)));
}

// A summary line holding a text of its own.
inline void AddText(GTable<GLngString>& lines, const GString& text) {
    GLngString line(0);
    line.AddParam(text);
    lines.Add(line);
}

inline void AddNumber(GTable<GLngString>& lines, long value) {
    AddText(lines, GString(std::to_string(value)));
}

}  // namespace GpetImageItems
