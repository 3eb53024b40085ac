#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjGen.hh>

#include "GOColor.h"
#include "GOVColorRemapData.h"

// The colour work of one run of a colour-remap fix: walks colours through a remap table
// and converts colours and image samples into the target spaces.
//
// Colours are converted through the colour library (GCColorManipulation) with the settings
// in force, content colours in its category 0 and images in its category 1. Sources
// outside the device spaces are first expressed in a device space or in Lab: CalGray and
// CalRGB by their formulas (Lab relative to the space's white point), Lab as it is,
// ICC-based colour through its embedded profile into D50 Lab (the alternate space when
// the profile cannot be read; the configured profile of its number of components when the
// settings override embedded source profiles), Separation and DeviceN through their tint transforms,
// Indexed colour through its lookup table.
class GOVColorRemapConverter {
public:
    explicit GOVColorRemapConverter(int32_t category);
    ~GOVColorRemapConverter();
    GOVColorRemapConverter(const GOVColorRemapConverter&) = delete;
    GOVColorRemapConverter& operator=(const GOVColorRemapConverter&) = delete;

    // The colour after the table (see GOVColorRemapData.h); false when no entry changed it.
    // Raises GException when a conversion the table asks for cannot be made.
    bool Remap(const std::vector<GOVColorRemapData>& entries, const GOColorSpec& color, GOColorSpec& out);

    // The space an image in the given space gets from the table: null when it stays as it
    // is. Raises GException when the table asks for a target images cannot have (ICC-based
    // or Separation).
    std::shared_ptr<GOColorSpaceResource> RemapImageSpace(const std::vector<GOVColorRemapData>& entries,
                                                          const std::shared_ptr<GOColorSpaceResource>& space);

    // The colour converted into the space of a target code (1..6, or 8 with a Separation
    // colour given as toColor). Raises GException when that cannot be done.
    GOColorSpec Convert(const GOColorSpec& color, long targetCode, const GOColorSpec* toColor);
    // The values of a colour in the space `target` (a device, CalGray, CalRGB or Lab space).
    std::vector<double> ConvertValues(const GOColorSpaceResource& source, const std::vector<double>& values,
                                      const GOColorSpaceResource& target);

    // Converts the 8-bit samples of a device or ICC-based image (interleaved, no /Decode)
    // into the target in one colour transform of the colour library (built once and kept
    // by it), when colour management is on and the profiles are at hand: the profiles and
    // settings it would use for each colour, or the image's embedded profile. False when
    // this does not apply; the caller then converts colour by colour.
    bool ConvertImageSamples(const GOColorSpaceResource& source, const std::string& samples,
                             const GOColorSpaceResource& target, std::string& out);

    // The space of a target code (1..6) that this run writes.
    std::shared_ptr<GOColorSpaceResource> GetTargetSpace(long targetCode);

private:
    // The colour as a colour type of the colour library (gray, RGB, CMYK or Lab) with its values.
    int32_t Express(const GOColorSpaceResource& space, const std::vector<double>& values, std::vector<double>& out,
                    int depth);
    int32_t ExpressICC(const GOColorSpaceResource& space, const std::vector<double>& values, std::vector<double>& out,
                       int depth);

    struct CacheKey {
        const GOColorSpaceResource* space;
        std::vector<double> values;
        bool operator<(const CacheKey& o) const { return space != o.space ? space < o.space : values < o.values; }
    };
    struct CacheValue {
        bool changed = false;
        GOColorSpec color;
    };

    int32_t fCategory;
    // Results of Remap by colour (the spaces are kept alive, so their addresses stay theirs).
    std::map<CacheKey, CacheValue> fRemapped;
    std::set<std::shared_ptr<GOColorSpaceResource>> fCachedSpaces;
    std::map<long, std::shared_ptr<GOColorSpaceResource>> fTargets;
    std::map<QPDFObjGen, void*> fICCTransforms;  // null: the profile cannot be used
};
