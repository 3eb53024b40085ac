#pragma once
#include <string>

#include "GContainers.h"
#include "GOVisitorSettings.h"
#include "GStringPool.h"
#include "GpetProfileItem.h"

// Helpers the image items share: summary lines.
namespace GpetImageItems {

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
