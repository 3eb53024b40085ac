#pragma once
#include "GPathName.h"
#include "GString.h"

// The default ICC profiles of the colour library: the file names it looks for in the
// resources folder "ICC" (special path 11 / "ICC"), and the paths it finds.
class GCDefaultProfileNames {
public:
    static GString GetDefaultGrayProfileName();
    static GString GetDefaultRGBProfileName();
    static GString GetDefaultCMYKProfileName();
    static GString GetDefaultLabProfileName();
    // The name of a colour type's default (2, 3, 4, 8); empty for other types.
    static GString GetDefaultProfileName(int32_t colorType);
    // The default profile's path in the resources folder; empty when there is no such file.
    static GPathName GetDefaultProfilePath(int32_t colorType);
    // Where the default profile's file is looked for (whether or not there is one); empty
    // for other types or without a resources folder.
    static GPathName GetDefaultProfileLocation(int32_t colorType);
};
