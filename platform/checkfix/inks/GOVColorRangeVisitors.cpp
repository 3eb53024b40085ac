/*
 * Judges painted colours by their values and by the printing plates they need. Both selections
 * start at an element's graphic state, leave out a fill or stroke that is not painted and test the
 * colours that remain. When a colour must be read in another space, ToProcess unwraps Indexed,
 * Separation and DeviceN colour level by level until grey, RGB or CMYK values are left. Plate
 * counting keeps spot colorants by name instead and converts to CMYK only for the remaining
 * spaces. Select changes none of the visitor's own fields, so the result for one object does not
 * depend on those before it.
 */
#include "GOVColorRangeVisitors.h"

#include <algorithm>
#include <set>
#include <string>

#include "GComparatorBase.h"
#include "GOColor.h"
#include "GOColorFunction.h"
#include "GOContent.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"

namespace {
using T = GOColorSpaceResource;
// Limits how far base and alternate spaces are followed, so that spaces nested in a circle end in
// "cannot be told" instead of endless recursion. The first colour has depth 0.
constexpr int kMaxDepth = 8;

// The order matters: the index is both the Colorant code 0 to 3 and the slot in the process plate
// arrays. Names are compared exactly, so "cyan" is not the process plate.
const char* const kProcessNames[4] = {"Cyan", "Magenta", "Yellow", "Black"};

double Clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

void CMYKToRGB(const double cmyk[4], double rgb[3]) {
    // Black darkens each component in proportion: C 0.5 M 0 Y 0 K 0.2 gives R 0.5 * 0.8 = 0.4 and
    // G and B 0.8.
    for (int i = 0; i < 3; ++i) rgb[i] = (1 - Clamp01(cmyk[i])) * (1 - Clamp01(cmyk[3]));
}

void RGBToCMYK(const double rgb[3], double cmyk[4]) {
    // Black takes over the part that all three inks share, so the strongest RGB component ends up
    // without ink. RGB 0.2, 0.5, 0.8 gives K 0.2, C 0.6 / 0.8 = 0.75, M 0.3 / 0.8 = 0.375 and Y 0.
    const double k = 1 - std::max({Clamp01(rgb[0]), Clamp01(rgb[1]), Clamp01(rgb[2])});
    cmyk[3] = k;
    // For pure black k is 1 and the division would be by zero, so the other three inks are set to
    // 0.
    for (int i = 0; i < 3; ++i) cmyk[i] = k >= 1 ? 0 : (1 - Clamp01(rgb[i]) - k) / (1 - k);
}

// The values of an Indexed colour in its base space.
bool IndexedValues(const T& space, const std::vector<double>& values, std::vector<double>& out) {
    const auto base = space.GetBaseSpace();
    if (!base || values.empty()) return false;
    const int n = base->GetNumComponents();
    // The index is rounded to the nearest entry and held within the table: 2.6 becomes 3, and a
    // value above GetHiVal takes the last entry.
    const long index = std::clamp(long(values[0] + 0.5), 0L, long(space.GetHiVal()));
    const std::string& lookup = space.GetLookup();
    // The table holds n bytes for each entry, so entry 2 of a three-component base uses bytes 6 to
    // 8 and needs at least 9 bytes. A shorter table fails here instead of being read past its end.
    // Testing n first keeps the product from being negative.
    if (n <= 0 || size_t((index + 1) * n) > lookup.size()) return false;
    const std::vector<double>& range = base->GetRange();
    out.clear();
    for (int i = 0; i < n; ++i) {
        // The cast to unsigned char is needed because a plain char may be signed, which would turn
        // bytes above 127 into negative values.
        const double byte = static_cast<unsigned char>(lookup[size_t(index * n + i)]) / 255.0;
        const double lo = size_t(2 * i + 1) < range.size() ? range[size_t(2 * i)] : 0;
        const double hi = size_t(2 * i + 1) < range.size() ? range[size_t(2 * i + 1)] : 1;
        // The byte is spread over the component's range, or over 0 to 1 when the base space gives
        // none. Byte 51 is 0.2, which in a range of -100 to 100 becomes -60.
        out.push_back(lo + byte * (hi - lo));
    }
    return true;
}

// A colour as process CMYK: with cmyk true CMYK values, otherwise RGB values (the space's
// natural model decides whether a conversion happens).
bool ToProcess(const T& space, const std::vector<double>& values, bool wantCMYK, double out[4], int depth) {
    // Each failing path returns before anything is written to out, so on false the caller's array
    // is unchanged. For RGB only the first three entries are set.
    if (depth > kMaxDepth) return false;
    auto fromGray = [&](double g) {
        if (wantCMYK) {
            out[0] = out[1] = out[2] = 0;
            // Grey goes to black alone, not to a mix of the four inks, so grey 0.25 is K 0.75 and
            // needs a single plate.
            out[3] = 1 - Clamp01(g);
        } else {
            out[0] = out[1] = out[2] = Clamp01(g);
        }
        return true;
    };
    auto fromRGB = [&](const double rgb[3]) {
        if (wantCMYK)
            RGBToCMYK(rgb, out);
        else
            for (int i = 0; i < 3; ++i) out[i] = Clamp01(rgb[i]);
        return true;
    };
    auto fromCMYK = [&](const double cmyk[4]) {
        if (wantCMYK)
            for (int i = 0; i < 4; ++i) out[i] = Clamp01(cmyk[i]);
        else
            CMYKToRGB(cmyk, out);
        return true;
    };
    auto byComponents = [&](int n) {
        // The number of values is checked along with the number of components, so a colour with
        // too few values fails instead of reading past the end.
        if (n == 1 && values.size() >= 1) return fromGray(values[0]);
        if (n == 3 && values.size() >= 3) {
            const double rgb[3] = {values[0], values[1], values[2]};
            return fromRGB(rgb);
        }
        if (n == 4 && values.size() >= 4) {
            const double cmyk[4] = {values[0], values[1], values[2], values[3]};
            return fromCMYK(cmyk);
        }
        return false;
    };
    switch (space.GetType()) {
        case T::eDeviceGray:
        case T::eCalGray:
            return byComponents(1);
        case T::eDeviceRGB:
        case T::eCalRGB:
            return byComponents(3);
        case T::eDeviceCMYK:
            return byComponents(4);
        case T::eICCBased:
            // The profile itself is not applied; only its number of components decides. Any number
            // other than 1, 3 or 4 fails.
            return byComponents(space.GetNumComponents());
        case T::eLab:
            // Only the lightness, 0 to 100, is used: L 50 becomes grey 0.5, whatever the other two
            // values are.
            return !values.empty() && fromGray(values[0] / 100.0);
        case T::eIndexed: {
            std::vector<double> base;
            // IndexedValues succeeds only when there is a base space, so the dereference after it
            // relies on this order of the two calls.
            return IndexedValues(space, values, base) &&
                   ToProcess(*space.GetBaseSpace(), base, wantCMYK, out, depth + 1);
        }
        case T::eSeparation:
        case T::eDeviceN: {
            const std::vector<std::string>& names = space.GetColorantNames();
            // These two names are handled before the tint transform: "All" puts its tint on all
            // four inks, so 0.3 gives 0.3 four times, and "None" gives no ink whatever its tint.
            if (space.GetType() == T::eSeparation && !names.empty() && (names[0] == "All" || names[0] == "None")) {
                const double t = values.empty() ? 0 : (names[0] == "All" ? Clamp01(values[0]) : 0);
                const double cmyk[4] = {t, t, t, t};
                return fromCMYK(cmyk);
            }
            const auto alternate = space.GetAlternateSpace();
            std::vector<double> converted;
            // The tint transform yields values of the alternate space, which may itself need
            // unwrapping, hence the further call one level deeper.
            if (!alternate || !GOColorFunction::Evaluate(space.GetTintTransform(), values, converted)) return false;
            return ToProcess(*alternate, converted, wantCMYK, out, depth + 1);
        }
        default:
            return false;
    }
}

bool PaintsFill(const GOElement& element) {
    bool fill = false, stroke = false;
    GOVPaintedColors(element, fill, stroke);
    return fill;
}

bool PaintsStroke(const GOElement& element) {
    bool fill = false, stroke = false;
    GOVPaintedColors(element, fill, stroke);
    return stroke;
}

// The colorant a Colorant code and name stand for (empty for every colorant).
std::string ColorantName(long colorant, const GBuffer& name) {
    // A given name wins over the code. Without one, codes outside 0 to 3, such as kAllColorants,
    // give the empty string.
    if (!name.Str().empty()) return name.Str();
    if (colorant >= 0 && colorant < 4) return kProcessNames[colorant];
    return std::string();
}

// These numbers are the keys under which both selections store their settings, so changing one
// makes settings saved earlier unreadable. They must stay below 100, where the bounds of the
// ranges begin.
enum ColorRangeSettingsKey : long {
    kKeyForm = 1,
    kKeyRanges = 2,
    kKeyRangeKind = 3,
    kKeySpace = 4,
    kKeyFlagA = 5,
    kKeyFlagB = 6,
    kKeyColorant = 7,
    kKeyRangeName = 8,
    kKeyConvert = 9,
    kKeyRangeOperator = 11,
    kKeyPlates = 12,
    kKeyRangeFill = 13,
    kKeyRangeStroke = 14
};
}  // namespace

bool GOVColorToRGB(const GOColorSpec& color, double rgb[3]) {
    const auto& space = color.GetColorSpace();
    // ToProcess takes an array of four even for RGB, so the result is collected here and only
    // three values are copied out, and only on success.
    double out[4] = {};
    if (!space || !ToProcess(*space, color.GetValues(), false, out, 0)) return false;
    std::copy(out, out + 3, rgb);
    return true;
}

bool GOVColorToCMYK(const GOColorSpec& color, double cmyk[4]) {
    const auto& space = color.GetColorSpace();
    return space && ToProcess(*space, color.GetValues(), true, cmyk, 0);
}

// Returns the fill first and then the stroke for any kind other than 1 and 2, and an empty list
// when nothing of that kind is painted. The pointers refer to colours in the graphic state, not to
// copies, so they should be used before the element is edited.
std::vector<const GOColorSpec*> GOVPaintedColorsOfKind(const GOElement& element, long paintKind) {
    std::vector<const GOColorSpec*> colors;
    const GOGraphicState& state = element.GetGraphicState();
    const bool fill = PaintsFill(element), stroke = PaintsStroke(element);
    if (paintKind == 1) {
        if (fill) colors.push_back(&state.GetFillColor());
    } else if (paintKind == 2) {
        if (stroke) colors.push_back(&state.GetStrokeColor());
    } else {
        if (fill) colors.push_back(&state.GetFillColor());
        if (stroke) colors.push_back(&state.GetStrokeColor());
    }
    return colors;
}

// GOVSelectColorRange -----------------------------------------------------------------------

GOVSelectColorRange::GOVSelectColorRange()
    : GOVContentSelect(kGOVActionSelectColorRange, 1, kStrTitleSelectColorRange), fRanges(8, 0.0) {}

// The bounds are kept as min, max pairs in component order, as InRange expects. In this form
// fFlagA stands for viaAlternate; in the tint form the same field stands for every.
GOVSelectColorRange::GOVSelectColorRange(double c0, double c1, double m0, double m1, double y0, double y1, double k0,
                                         double k1, long paintKind, bool viaAlternate, bool iccAsDevice)
    : GOVContentSelect(kGOVActionSelectColorRange, 1, kStrTitleSelectColorRange),
      fForm(kFormCMYK),
      fRanges{c0, c1, m0, m1, y0, y1, k0, k1},
      fPaintKind(paintKind),
      fFlagA(viaAlternate),
      fFlagB(iccAsDevice) {}

GOVSelectColorRange::GOVSelectColorRange(double a0, double a1, double b0, double b1, double c0, double c1,
                                         long paintKind, long colorSpaceType)
    : GOVContentSelect(kGOVActionSelectColorRange, 1, kStrTitleSelectColorRange),
      fForm(kFormRGB),
      fRanges{a0, a1, b0, b1, c0, c1},
      fPaintKind(paintKind),
      fSpaceType(colorSpaceType) {}

GOVSelectColorRange::GOVSelectColorRange(double a0, double a1, long paintKind, long colorSpaceType)
    : GOVContentSelect(kGOVActionSelectColorRange, 1, kStrTitleSelectColorRange),
      fForm(kFormGray),
      fRanges{a0, a1},
      fPaintKind(paintKind),
      fSpaceType(colorSpaceType) {}

GOVSelectColorRange::GOVSelectColorRange(double t0, double t1, long paintKind, bool every, long colorant,
                                         const GBuffer& name)
    : GOVContentSelect(kGOVActionSelectColorRange, 1, kStrTitleSelectColorRange),
      fForm(kFormTint),
      fRanges{t0, t1},
      fPaintKind(paintKind),
      fFlagA(every),
      fColorant(colorant),
      fName(name) {}

// Component i uses entries 2i and 2i + 1, so component 1 is checked against entries 2 and 3. A
// component without a stored pair is out of range, which makes a list too short for its form match
// nothing.
bool GOVSelectColorRange::InRange(size_t i, double value) const {
    return 2 * i + 1 < fRanges.size() && value >= fRanges[2 * i] && value <= fRanges[2 * i + 1];
}

bool GOVSelectColorRange::Matches(const GOColorSpec& color) const {
    const auto& space = color.GetColorSpace();
    if (!space) return false;
    const std::vector<double>& values = color.GetValues();
    const long type = space->GetType();
    switch (fForm) {
        case kFormCMYK: {
            double cmyk[4] = {};
            // DeviceCMYK values are compared as they are, without clamping. Converted values are
            // clamped to 0 to 1.
            if (type == T::eDeviceCMYK && values.size() >= 4) {
                std::copy(values.begin(), values.begin() + 4, cmyk);
            } else {
                const bool special = type == T::eSeparation || type == T::eDeviceN || type == T::eIndexed;
                const bool icc = type == T::eICCBased && space->GetNumComponents() == 4;
                // Each flag admits its own kinds of space and fConvert admits them all. Without
                // fConvert, RGB and grey colours do not match this form, whatever the flags.
                if (!(fConvert || (fFlagA && special) || (fFlagB && icc))) return false;
                if (!GOVColorToCMYK(color, cmyk)) return false;
            }
            for (size_t i = 0; i < 4; ++i)
                if (!InRange(i, cmyk[i])) return false;
            return true;
        }
        case kFormRGB: {
            double rgb[3] = {};
            if (type == T::eDeviceRGB && values.size() >= 3)
                std::copy(values.begin(), values.begin() + 3, rgb);
            else if (!fConvert || !GOVColorToRGB(color, rgb))
                return false;
            for (size_t i = 0; i < 3; ++i)
                if (!InRange(i, rgb[i])) return false;
            return true;
        }
        case kFormGray: {
            double gray = 0;
            if (type == T::eDeviceGray && !values.empty()) {
                gray = values[0];
            } else {
                double rgb[3] = {};
                if (!fConvert || !GOVColorToRGB(color, rgb)) return false;
                // With fConvert, CMYK 0, 0, 0.3, 0 becomes RGB 1, 1, 0.7 and is tested as grey
                // 0.9.
                gray = (rgb[0] + rgb[1] + rgb[2]) / 3;
            }
            return InRange(0, gray);
        }
        case kFormTint: {
            if (type != T::eSeparation && type != T::eDeviceN) return false;
            const std::vector<std::string>& names = space->GetColorantNames();
            const std::string wanted =
                fColorant == kAllColorants && fName.Str().empty() ? std::string() : ColorantName(fColorant, fName);
            bool found = false;
            // Names and tints run in parallel, so the loop stops at the shorter list. For Cyan 0.2
            // and Orange 0.9 with the range 0.5 to 1 and all colorants wanted, fFlagA rejects the
            // colour at Cyan; without it the colour matches at Orange.
            for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
                if (!wanted.empty() && names[i] != wanted) continue;
                found = true;
                const bool in = InRange(0, values[i]);
                if (fFlagA && !in) return false;
                if (!fFlagA && in) return true;
            }
            // found keeps a colour without the wanted colorant from passing merely because no tint
            // was out of range.
            return fFlagA && found;
        }
        default:
            return false;
    }
}

bool GOVSelectColorRange::Select(GOContentObject& object) {
    auto* element = dynamic_cast<GOElement*>(&object);
    if (!element) return false;
    // One matching colour is enough, so an object whose fill misses the ranges is still selected
    // by its stroke when the paint kind takes both.
    for (const GOColorSpec* color : GOVPaintedColorsOfKind(*element, fPaintKind))
        if (Matches(*color)) return true;
    return false;
}

// The flags mean different things in different forms, so they can be read back correctly only
// together with fForm.
GOV_DEFINE_SETTINGS_TABLE(GOVSelectColorRange, GOVField<&GOVSelectColorRange::fForm>(kKeyForm, "Form"),
                          GOVField<&GOVSelectColorRange::fPaintKind>(kKeyRangeKind, "PaintKind"),
                          GOVField<&GOVSelectColorRange::fSpaceType>(kKeySpace, nullptr),
                          GOVField<&GOVSelectColorRange::fFlagA>(kKeyFlagA, nullptr),
                          GOVField<&GOVSelectColorRange::fFlagB>(kKeyFlagB, nullptr),
                          GOVField<&GOVSelectColorRange::fColorant>(kKeyColorant, nullptr),
                          GOVField<&GOVSelectColorRange::fConvert>(kKeyConvert, nullptr))

// The ranges (a count and the bounds from key 100 on) and the colorant name are stored
// beside the rows of the table.
void GOVSelectColorRange::SaveSelf(GOVisitorSettings& s) const {
    GOVDefaultSelect::SaveSelf(s);
    GOPDFDict& d = s.GetDict();
    for (size_t i = 0; i < fRanges.size(); ++i) d.PutReal(100 + long(i), fRanges[i]);
    // The count tells LoadSelf how many bounds to read: the RGB form stores 6, under the keys 100
    // to 105.
    d.PutInteger(kKeyRanges, long(fRanges.size()));
    d.PutText(kKeyRangeName, GString(fName.Str()));
}

void GOVSelectColorRange::LoadSelf(const GOVisitorSettings& s) {
    GOVDefaultSelect::LoadSelf(s);
    const GOPDFDict& d = s.GetDict();
    long count = long(fRanges.size());
    d.GetInteger(kKeyRanges, count);
    // The count comes from the settings, so it is limited to the 8 bounds of the largest form
    // before it sets the size of the list.
    fRanges.assign(size_t(std::clamp(count, 0L, 8L)), 0.0);
    for (size_t i = 0; i < fRanges.size(); ++i) d.GetReal(100 + long(i), fRanges[i]);
    GString name;
    if (d.GetText(kKeyRangeName, name)) fName = GBuffer(name.GetUTF8());
}

// GOVSelectNumOfColorPlates -----------------------------------------------------------------

namespace {
// Notes the plates of a colour: the process plates 0..3 and spot colorant names.
void NotePlates(const GOColorSpec& color, bool process[4], std::set<std::string>& spots, int depth = 0) {
    // Adds to the marks and never clears them, so several colours can be noted into the same
    // arrays and a plate they share counts once.
    const auto& space = color.GetColorSpace();
    if (!space || depth > kMaxDepth) return;
    const std::vector<double>& values = color.GetValues();
    const long type = space->GetType();
    if (type == T::eSeparation || type == T::eDeviceN) {
        const std::vector<std::string>& names = space->GetColorantNames();
        for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
            // A tint of 0 prints nothing and adds no plate. "All" sets every process mark in the
            // loop below, while a colorant matching no process name is kept as a spot.
            if (values[i] <= 0 || names[i] == "None") continue;
            bool isProcess = false;
            for (int p = 0; p < 4; ++p)
                if (names[i] == kProcessNames[p] || names[i] == "All") {
                    process[p] = true;
                    isProcess = true;
                }
            if (!isProcess) spots.insert(names[i]);
        }
        // Ends here without looking at the alternate space, because a spot ink needs its own plate
        // and not those of the CMYK values that imitate it.
        return;
    }
    if (type == T::eIndexed) {
        std::vector<double> base;
        // The table entry is noted as a colour of the base space rather than converted to CMYK, so
        // an Indexed colour based on a Separation still counts as its spot.
        if (IndexedValues(*space, values, base))
            NotePlates(GOColorSpec(space->GetBaseSpace(), base), process, spots, depth + 1);
        return;
    }
    double cmyk[4] = {};
    if (!GOVColorToCMYK(color, cmyk)) return;
    // The small threshold keeps rounding remainders of a conversion from counting as a plate. A
    // colour that cannot be converted, such as a pattern, adds none.
    for (int p = 0; p < 4; ++p)
        if (cmyk[p] > 1e-9) process[p] = true;
}

long CountNoted(const bool process[4], const std::set<std::string>& spots) {
    return long(std::count(process, process + 4, true)) + long(spots.size());
}
}  // namespace

long GOVPlatesOfColor(const GOColorSpec& color) {
    bool process[4] = {};
    std::set<std::string> spots;
    NotePlates(color, process, spots);
    return CountNoted(process, spots);
}

GOVSelectNumOfColorPlates::GOVSelectNumOfColorPlates(long op, long plates, bool fill, bool stroke)
    : GOVContentSelect(kGOVActionSelectNumOfColorPlates, 1, kStrTitleSelectNumOfColorPlates),
      fOperator(op),
      fPlates(plates),
      fFill(fill),
      fStroke(stroke) {}

// Fill and stroke share the same marks: a fill of cyan and black with a stroke of black and a spot
// gives 3 plates, not 4.
long GOVSelectNumOfColorPlates::CountPlates(const GOElement& element) const {
    bool process[4] = {};
    std::set<std::string> spots;
    const GOGraphicState& state = element.GetGraphicState();
    if (fFill && PaintsFill(element)) NotePlates(state.GetFillColor(), process, spots);
    if (fStroke && PaintsStroke(element)) NotePlates(state.GetStrokeColor(), process, spots);
    return CountNoted(process, spots);
}

bool GOVSelectNumOfColorPlates::Select(GOContentObject& object) {
    auto* element = dynamic_cast<GOElement*>(&object);
    // Elements other than paths and texts are not selected, whatever the operator. A path or text
    // that paints nothing is still compared, with a count of 0.
    if (!element || !(dynamic_cast<GOPathBase*>(element) || dynamic_cast<GOTextBase*>(element))) return false;
    return GComparatorBase::Compare(double(CountPlates(*element)), fOperator, double(fPlates));
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectNumOfColorPlates,
                          GOVField<&GOVSelectNumOfColorPlates::fOperator>(kKeyRangeOperator, "Operator"),
                          GOVField<&GOVSelectNumOfColorPlates::fPlates>(kKeyPlates, "Plates"),
                          GOVField<&GOVSelectNumOfColorPlates::fFill>(kKeyRangeFill, nullptr),
                          GOVField<&GOVSelectNumOfColorPlates::fStroke>(kKeyRangeStroke, nullptr))
