#pragma once
#include <string>

#include "GPathName.h"

// Folders of the Resources tree that the font side reads ("CMap", "FontMetrics", ...).
// A folder set explicitly (tests, tools) wins; otherwise it is <name> in the resources folder
// (special path 11), or "dat/Resources/<name>" under the program folder named by QX_PROG_ZELKOR_V161.
class GFResourceFolders {
public:
    static GPathName GetFolder(const std::string& name);
    static void SetFolder(const std::string& name, const GPathName& folder);
    // Removes every explicit setting.
    static void Reset();
};
