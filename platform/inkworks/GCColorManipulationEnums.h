#pragma once
#include <cstdint>

// Values of the colour library's settings.
class GCColorManipulationEnums {
public:
    // Colour categories: each level keeps separate settings for two categories of objects
    // (0: objects of the page content, 1: images); 2 addresses both.
    enum CategoryType : int32_t { kCategoryContent = 0, kCategoryImages = 1, kCategoryBoth = 2 };
    static constexpr int32_t kNumCategories = 2;

    // Switches of a level.
    enum State : int32_t { kStateOn = 1, kStateOff = 2 };

    // Colour types; also the ICC colour spaces a profile reports (GCICCProfile::GetICCColorSpace).
    enum ColorType : int32_t {
        kColorNone = 0,
        kColorGray = 2,
        kColorRGB = 3,
        kColorCMYK = 4,
        kColorLab = 8,
        kColorXYZ = 15,
        kColorOther = 16,
    };

    // Rendering intents; 0 leaves the intent to the object (the object's own rendering intent).
    enum RenderingIntent : int32_t {
        kIntentObject = 0,
        kIntentPerceptual = 1,
        kIntentRelativeColorimetric = 2,
        kIntentSaturation = 3,
        kIntentAbsoluteColorimetric = 4,
    };

    // Colour engines:
    //   0 the library's default engine (lcms2, optimised transforms),
    //   1 lcms2 with optimised transforms,
    //   3 lcms2 without optimisation (full precision),
    //   4 no conversion: values are mapped by plain formulas without profiles.
    enum EngineType : int32_t {
        kEngineDefault = 0,
        kEngineLittleCMS = 1,
        kEngineLittleCMSPrecise = 3,
        kEngineNoConversion = 4,
    };
};
