#pragma once

// Start and stop of the font layer (counted). The first start loads the installed fonts'
// configuration and checks that the standard font metrics are there, so that the first
// job does not pay for it; fontconfig's configuration is given back when the process ends,
// since fonts made during the run may still be in use after the last stop.
class GFTypefaceLayer {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();
    // Whether the first start found the installed fonts and the standard metrics.
    static bool HasSystemFonts();
    static bool HasStandardMetrics();
};
