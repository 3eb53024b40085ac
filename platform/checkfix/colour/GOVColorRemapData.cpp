/*
 * Decides which colours and image spaces a colour-remap entry applies to, and stores and reloads
 * such entries. Matches is the central test: depending on the entry's source it compares space
 * codes, tests the colour values against the impure grey or black limits, or accepts nearly
 * everything. MatchesImageSpace narrows that test for images, which have no single colour value.
 * Save and Load share one list of simple fields and treat the source colorant and the target
 * colour separately.
 */
#include "GOVColorRemapData.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "GAArray.h"
#include "GLookupTable.h"
#include "GOObjectFactory.h"
#include "GOVRemapSpaceCodes.h"
#include "GOVisitorSettings.h"

namespace {
// Limits for component values that run from 0 to 1. The grey tolerance is the largest gap allowed
// between the highest and the lowest of three components.
constexpr double kGrayTolerance = 0.02;
constexpr double kBlackRGB = 0.05;
constexpr double kBlackK = 0.95;
constexpr double kBlackCMY = 0.9;
constexpr double kAnyInk = 0.005;

using T = GOColorSpaceResource;

// The device kind a colour is judged as for the special ranges: 1, 3 or 4 components, or 0.
int JudgedComponents(const GOColorSpaceResource& space, bool includeICC) {
    // Spaces outside this table, such as Lab, Indexed or Separation, give 0 and so fall in neither
    // special range.
    static const std::pair<T::ColorSpaceType, int> kDeviceComponents[] = {
        {T::eDeviceGray, 1}, {T::eDeviceRGB, 3}, {T::eDeviceCMYK, 4}};
    if (space.GetType() == T::eICCBased) {
        const int n = space.GetNumComponents();
        return includeICC && (n == 1 || n == 3 || n == 4) ? n : 0;
    }
    return GLookup(kDeviceComponents, space.GetType(), 0);
}

double Spread(double a, double b, double c) {
    return std::max({a, b, c}) - std::min({a, b, c});
}

// The comparison is exact, so "cyan" in lower case is treated as an ordinary spot colour.
bool IsProcessColorant(const std::string& name) {
    return name == "Cyan" || name == "Magenta" || name == "Yellow" || name == "Black";
}

// Stored keys of an entry.
enum Key : long {
    // Saved entries are read back by these numbers, so an existing number must keep its meaning
    // and a new field needs a new one.
    kKeyFrom = 1,
    kKeyFromSpace = 2,
    kKeySpecial = 3,
    kKeySpecialICC = 4,
    kKeyTo = 5,
    kKeyToSpace = 6,
    kKeyIncludeAll = 7,
    kKeyIncludeNone = 8,
    kKeyIncludeProcess = 9,
    kKeyToColorSpace = 10,    // family name of a device space, or the colorant of a Separation
    kKeyToColorValues = 11,   // the colour's values
    kKeyToColorAltCMYK = 12,  // a Separation's full tint in CMYK
    kKeyFromColorant = 13,    // the colorant a Separation source is narrowed to
};
}  // namespace

long GOVRemapTargetCode(long family) {
    static const std::pair<long, long> kTargetCodes[] = {
        {T::eDeviceGray, GOVColorRemapData::kDeviceGray}, {T::eDeviceRGB, GOVColorRemapData::kDeviceRGB},
        {T::eDeviceCMYK, GOVColorRemapData::kDeviceCMYK}, {T::eCalGray, GOVColorRemapData::kCalGray},
        {T::eCalRGB, GOVColorRemapData::kCalRGB},         {T::eLab, GOVColorRemapData::kLab}};
    return GLookup(kTargetCodes, family, GOVColorRemapData::kSpaceNone);
}

long GOVColorRemapData::SpaceCodeOf(const GOColorSpaceResource& space) {
    static const std::pair<long, long> kOtherCodes[] = {{T::eICCBased, kICCBased}, {T::eSeparation, kSeparation}};
    // An Indexed space takes the code of its base: Indexed over DeviceCMYK gives kDeviceCMYK.
    if (space.GetType() == T::eIndexed) return space.GetBaseSpace() ? SpaceCodeOf(*space.GetBaseSpace()) : kSpaceNone;
    const long code = GOVRemapTargetCode(space.GetType());
    return code != kSpaceNone ? code : GLookup(kOtherCodes, space.GetType(), kSpaceNone);
}

bool GOVColorRemapData::IsImpureGray(const GOColorSpaceResource& space, const std::vector<double>& v, bool includeICC) {
    const int n = JudgedComponents(space, includeICC);
    // Near-equal RGB values count at any lightness, black and white included: 0.5, 0.505, 0.51 has
    // a spread of about 0.01 and matches, while 0.5, 0.5, 0.6 does not.
    if (n == 3 && v.size() >= 3) return Spread(v[0], v[1], v[2]) <= kGrayTolerance;
    // Cyan, magenta and yellow must all be present, so grey made of black ink alone (0, 0, 0, 0.5)
    // is not impure, while 0.3, 0.3, 0.3, 0 is. A single grey component never matches.
    if (n == 4 && v.size() >= 4)
        return std::min({v[0], v[1], v[2]}) > kAnyInk && Spread(v[0], v[1], v[2]) <= kGrayTolerance;
    return false;
}

bool GOVColorRemapData::IsImpureBlack(const GOColorSpaceResource& space, const std::vector<double>& v,
                                      bool includeICC) {
    const int n = JudgedComponents(space, includeICC);
    if (n == 3 && v.size() >= 3) return std::max({v[0], v[1], v[2]}) <= kBlackRGB;
    if (n == 4 && v.size() >= 4) {
        // There are two ways to match in CMYK: nearly full black with some other ink, as in 0.6,
        // 0.4, 0.4, 1, or nearly full cyan, magenta and yellow whatever the black is. Pure black
        // (0, 0, 0, 1) meets neither.
        if (v[3] >= kBlackK && std::max({v[0], v[1], v[2]}) > kAnyInk) return true;
        return std::min({v[0], v[1], v[2]}) >= kBlackCMY;
    }
    return false;
}

bool GOVColorRemapData::MatchesSpaceCode(const GOColorSpaceResource& space) const {
    if (SpaceCodeOf(space) != fFromSpace) return false;
    const GOColorSpaceResource* s = &space;
    // SpaceCodeOf looked through the Indexed space but returned only a code; the colorant name has
    // to be read from the base itself.
    if (s->GetType() == T::eIndexed && s->GetBaseSpace()) s = s->GetBaseSpace().get();
    if (s->GetType() == T::eSeparation && !s->GetColorantNames().empty()) {
        const std::string& name = s->GetColorantNames().front();
        // The name filter comes first but does not replace the include flags: an entry narrowed to
        // "Black" still needs fIncludeProcess to match.
        if (!fFromColorant.empty() && name != fFromColorant) return false;
        if (name == "All") return fIncludeAll;
        if (name == "None") return fIncludeNone;
        if (IsProcessColorant(name)) return fIncludeProcess;
        return true;
    }
    // A space without a colorant name cannot satisfy an entry that is narrowed to one.
    return fFromColorant.empty();
}

bool GOVColorRemapData::Matches(const GOColorSpaceResource& space, const std::vector<double>& values) const {
    const long family = space.GetType();
    // Must precede the switch, because kFromEnd accepts whatever gets that far and would otherwise
    // take patterns too.
    if (family == T::eShadingPattern || family == T::eColoredPattern || family == T::eUncoloredPattern ||
        family == T::eUnknown)
        return false;
    switch (fFrom) {
        case kFromColorSpace:
            return MatchesSpaceCode(space);
        case kFromSpecial:
            if (fSpecial == kImpureGray) return IsImpureGray(space, values, fSpecialIncludesICC);
            if (fSpecial == kImpureBlack) return IsImpureBlack(space, values, fSpecialIncludesICC);
            return false;
        case kFromEnd:
            return true;
        default:
            return false;
    }
}

bool GOVColorRemapData::MatchesImageSpace(const GOColorSpaceResource& space) const {
    // Special ranges need colour values, which a space alone lacks. With them excluded, the empty
    // list passed below is never read.
    if (fFrom == kFromSpecial || fTo == kToColor) return false;
    return Matches(space, {});
}

// Self is const for Save and non-const for Load, so one list serves both and the two cannot drift
// apart on keys. A new simple field needs only a line here and a key.
template <class Self, class Visit>
void GOVColorRemapData::ForEachStoredField(Self& self, Visit visit) {
    visit(kKeyFrom, self.fFrom);
    visit(kKeyFromSpace, self.fFromSpace);
    visit(kKeySpecial, self.fSpecial);
    visit(kKeySpecialICC, self.fSpecialIncludesICC);
    visit(kKeyTo, self.fTo);
    visit(kKeyToSpace, self.fToSpace);
    visit(kKeyIncludeAll, self.fIncludeAll);
    visit(kKeyIncludeNone, self.fIncludeNone);
    visit(kKeyIncludeProcess, self.fIncludeProcess);
}

void GOVColorRemapData::Save(GOPDFDict& dict) const {
    ForEachStoredField(*this, [&dict](long key, auto field) {
        if constexpr (std::is_same<decltype(field), bool>::value)
            dict.PutBoolean(key, field);
        else
            dict.PutInteger(key, field);
    });
    // An empty colorant is not written; Load turns the missing key back into an empty string.
    if (!fFromColorant.empty()) dict.PutStringBytes(kKeyFromColorant, GBuffer(fFromColorant));
    if (!fToColor) return;
    const GOColorSpaceResource& space = *fToColor->GetColorSpace();
    double cmyk[4];
    // A device space is stored as a name and a spot colour as text under the same key. The object
    // type tells them apart on loading, even for a spot colour called "DeviceRGB".
    if (space.IsDevice()) {
        dict.PutName(kKeyToColorSpace, GName(space.GetFamilyName().c_str()));
    } else if (space.GetType() == T::eSeparation && !space.GetColorantNames().empty() &&
               GOColorSpaceSupport::GetAltCMYK(space, cmyk)) {
        dict.PutText(kKeyToColorSpace, GString(space.GetColorantNames().front().c_str()));
        dict.Put(kKeyToColorAltCMYK, GAArray::FromReals(dict.GetDoc(), {cmyk[0], cmyk[1], cmyk[2], cmyk[3]}));
    } else {
        return;
    }
    dict.Put(kKeyToColorValues, GAArray::FromReals(dict.GetDoc(), fToColor->GetValues()));
}

void GOVColorRemapData::Load(const GOPDFDict& dict) {
    ForEachStoredField(*this, [&dict](long key, auto& field) {
        if constexpr (std::is_same<std::remove_reference_t<decltype(field)>, bool>::value)
            dict.GetBoolean(key, field);
        else
            dict.GetInteger(key, field);
    });
    GBuffer fromColorant;
    fFromColorant = dict.GetStringBytes(kKeyFromColorant, fromColorant) ? fromColorant.Str() : std::string();
    // Cleared first, so an entry that is loaded again does not keep an earlier target colour when
    // the dictionary holds none.
    fToColor.reset();
    std::shared_ptr<GOColorSpaceResource> space;
    GName family;
    GString colorant;
    if (dict.GetName(kKeyToColorSpace, family)) {
        const std::string name = family.Str();
        if (name == "DeviceGray")
            space = GOObjectFactory::GetDeviceGraySpace();
        else if (name == "DeviceRGB")
            space = GOObjectFactory::GetDeviceRGBSpace();
        else if (name == "DeviceCMYK")
            space = GOObjectFactory::GetDeviceCMYKSpace();
    } else if (dict.GetText(kKeyToColorSpace, colorant)) {
        const std::vector<double> alt = dict.GetRealsValue(kKeyToColorAltCMYK);
        // The spot colour can be rebuilt only from a colorant name and all four CMYK values;
        // otherwise the entry has no target colour.
        if (alt.size() == 4 && !colorant.IsEmpty())
            space = GOColorSpaceResource::CreateSeparation(colorant.GetUTF8(), alt[0], alt[1], alt[2], alt[3]);
    }
    if (!space) return;
    const std::vector<double> values = dict.GetRealsValue(kKeyToColorValues);
    GOColorSpec color(space);
    // Values are taken only when their number fits the space. Three numbers for DeviceCMYK are
    // ignored, and the colour keeps the values it was constructed with.
    if (int(values.size()) == space->GetNumComponents()) color.SetValues(values);
    fToColor = std::make_shared<GOColorSpec>(color);
}

bool GOVColorRemapData::operator==(const GOVColorRemapData& o) const {
    // Target colours are compared by content and not by pointer, so a saved and reloaded entry can
    // equal its source. An entry with a target colour never equals one without.
    const bool sameColor = (!fToColor && !o.fToColor) || (fToColor && o.fToColor && *fToColor == *o.fToColor);
    return fFrom == o.fFrom && fFromSpace == o.fFromSpace && fSpecial == o.fSpecial &&
           fSpecialIncludesICC == o.fSpecialIncludesICC && fTo == o.fTo && fToSpace == o.fToSpace &&
           fIncludeAll == o.fIncludeAll && fIncludeNone == o.fIncludeNone && fIncludeProcess == o.fIncludeProcess &&
           fFromColorant == o.fFromColorant && sameColor;
}
