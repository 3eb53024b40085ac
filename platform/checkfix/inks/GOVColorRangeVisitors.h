#pragma once
#include <vector>

#include "GBuffer.h"
#include "GOVFamilies.h"

class GOColorSpec;
class GOElement;

// Selections by the colour values that objects paint with and by the number of printing
// plates they paint on.
//
// Paint kinds (the long argument "paint kind"): 1 the fill colour, 2 the stroke colour;
// any other value takes either. An object is only judged by a colour it really paints
// (a path's fill when it is filled, a text's stroke when its render mode strokes, ...).

// Colour values of a colour as the process colours it stands for. Special spaces
// (Separation, DeviceN) go through their tint transform into their alternate space, Indexed
// colour through its lookup table, ICC-based colour counts as the device space of its number
// of components, CIE-based grey and RGB as their device counterparts (Lab by its lightness).
// false when the colour cannot be told (patterns, unknown spaces).
bool GOVColorToRGB(const GOColorSpec& color, double rgb[3]);
bool GOVColorToCMYK(const GOColorSpec& color, double cmyk[4]);

// The colour an element paints for a paint kind (null when it does not paint that kind;
// for another kind, the fill when it fills, else the stroke).
std::vector<const GOColorSpec*> GOVPaintedColorsOfKind(const GOElement& element, long paintKind);

// Selects the objects whose colour (of the paint kind) lies in ranges, bounds included.
// The forms, told by their arguments:
// - (c0, c1, m0, m1, y0, y1, k0, k1, kind, viaAlternate, iccAsDevice): CMYK colour, each
//   component in its range. DeviceCMYK colour always; with viaAlternate also special colour
//   (Separation, DeviceN, Indexed) by the CMYK values it stands for; with iccAsDevice also
//   ICC-based colour of four components.
// - (r0, r1, g0, g1, b0, b1, kind, 513): DeviceRGB colour in the ranges.
// - (g0, g1, kind, 520): DeviceGray colour in the range.
// - (t0, t1, kind, every, colorant, name): tints of Separation and DeviceN colour. The
//   colorant is 0 Cyan, 1 Magenta, 2 Yellow, 3 Black or, with a name given, that colorant; 4
//   stands for every colorant of the colour. With `every` all colorants looked at must be in
//   the range, otherwise the colorant must be one of the colour's and its tint in the range.
// fConvert (public): the device-space forms take every colour converted into their space
// (GOVColorToRGB, GOVColorToCMYK, grey as the mean of RGB) instead of only colour of that space.
class GOVSelectColorRange : public GOVContentSelect {
public:
    enum ColorSpaceType : long { kRGB = 513, kGray = 520 };
    enum Colorant : long { kCyan = 0, kMagenta = 1, kYellow = 2, kBlack = 3, kAllColorants = 4 };
    enum Form : long { kFormCMYK = 0, kFormRGB = 1, kFormGray = 2, kFormTint = 3 };

    GOVSelectColorRange();
    GOVSelectColorRange(double c0, double c1, double m0, double m1, double y0, double y1, double k0, double k1,
                        long paintKind, bool viaAlternate, bool iccAsDevice);
    GOVSelectColorRange(double a0, double a1, double b0, double b1, double c0, double c1, long paintKind,
                        long colorSpaceType);
    GOVSelectColorRange(double a0, double a1, long paintKind, long colorSpaceType);
    GOVSelectColorRange(double t0, double t1, long paintKind, bool every, long colorant, const GBuffer& name);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectColorRange)

    // Take colour of any space, converted into the space of the form.
    bool fConvert = false;

    long GetForm() const { return fForm; }
    long GetPaintKind() const { return fPaintKind; }
    const std::vector<double>& GetRanges() const { return fRanges; }
    bool Select(GOContentObject& object) override;
    // Whether one colour lies in the ranges.
    bool Matches(const GOColorSpec& color) const;

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    bool InRange(size_t i, double value) const;

    long fForm = kFormCMYK;
    std::vector<double> fRanges;  // min, max pairs
    long fPaintKind = 0;
    long fSpaceType = 0;
    bool fFlagA = false, fFlagB = false;  // CMYK: via alternate, ICC as device; tint: every
    long fColorant = kAllColorants;
    GBuffer fName;
};

// The printing plates a colour paints on with a value above 0: the process plates (DeviceGray
// on Black; RGB and CIE-based colour as the CMYK values it stands for) and the spot colorants
// of Separation and DeviceN colour ("All" paints on the four process plates, "None" on none).
long GOVPlatesOfColor(const GOColorSpec& color);

// Selects the paths and texts that paint on a number of plates: the plates of the fill (when
// `fill` and the object fills) and of the stroke (when `stroke` and it strokes) counted
// together, compared with the number by a GComparatorBase operator (5: at least n plates).
class GOVSelectNumOfColorPlates : public GOVContentSelect {
public:
    GOVSelectNumOfColorPlates(long op = 5, long plates = 2, bool fill = true, bool stroke = true);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectNumOfColorPlates)

    bool Select(GOContentObject& object) override;
    // The plates an element paints on by the visitor's fill and stroke flags.
    long CountPlates(const GOElement& element) const;

private:
    long fOperator;
    long fPlates;
    bool fFill, fStroke;
};
