#pragma once

// Start and stop of the font layer (counted). The first start checks that the standard font
// metrics are there; the installed fonts' configuration is loaded by the first look-up of an
// installed font (or by GFSystemFonts::LoadConfiguration, for a process that is about to
// hand its state to child processes). Fontconfig's configuration is given back when the
// process ends, since fonts made during the run may still be in use after the last stop.
class GFTypefaceLayer {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();
    // Whether there is a configuration of installed fonts (loaded now if it was not yet),
    // and whether the first start found the standard metrics.
    static bool HasSystemFonts();
    static bool HasStandardMetrics();
};
