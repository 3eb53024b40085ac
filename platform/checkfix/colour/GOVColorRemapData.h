#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GOColor.h"

class GOVisitorSettings;
class GOPDFDict;

// One entry of a colour-remap table (GOVChangeColorRemap): which colours it takes (its
// source) and what becomes of them (its target).
//
// Source (SetFrom):
//   1000 colours of one colour space kind, named by SetFromSpace (the space codes below);
//        Indexed colour counts as the kind of its base space. For Separation colour the
//        include flags decide whether the colorants "All" and "None" and the process
//        colorants ("Cyan", "Magenta", "Yellow", "Black") count (all three count unless
//        switched off); SetFromColorantName narrows it to the Separation of that colorant.
//   1003 colours of a special colour range, named by SetSpecial:
//        3000 impure grey: a neutral colour made of several components instead of one
//             black or grey component: RGB whose three values lie within 0.02 of each other,
//             CMYK whose cyan, magenta and yellow are all above 0 and within 0.02 of each
//             other (whatever its black);
//        3001 impure black: a black that is not one pure black component: RGB whose values
//             are all at most 0.05, CMYK with black of at least 0.95 and some cyan, magenta
//             or yellow, or CMYK with cyan, magenta and yellow all at least 0.9.
//        Grey colour is never impure. ICC-based colour counts as the device colour of its
//        number of components (1 grey, 3 RGB, 4 CMYK) when SetSpecialColorRangeIncludesICC
//        is on, and never otherwise. Special ranges judge colour values, so they never take
//        images.
//   1004 the end entry: every colour.
//   Any other source takes nothing. Pattern colour is taken by no entry.
//
// Target (SetTo):
//   2000 the colour stays as it is, and no later entry of the table looks at it;
//   2001 the colour given with SetToColor replaces it (images are not taken by such entries);
//   2002 the colour is converted into the space named by SetToSpace (through the colour
//        library and its settings in force). Separation as target needs a colour given with
//        SetToColor whose space is that Separation: the colour's darkness (1 - its grey
//        value) becomes the tint, except that Separation colour keeps its tint (the colour
//        moves to the other colorant). CalGray and CalRGB targets are spaces with the D65 white
//        point and gamma 2.2 (CalRGB with the sRGB primaries), given the grey or RGB values
//        of the conversion; Lab targets use the D50 white point.
//   An entry without SetTo has the target 2000.
// After a replacement or a conversion the colour goes on to the later entries of the
// table as the colour it has become; a colour that no entry takes stays as it is.
//
// Colour-space codes (SetFromSpace, SetToSpace): 1 DeviceGray, 2 DeviceRGB, 3 DeviceCMYK,
// 4 CalGray, 5 CalRGB, 6 Lab, 7 ICC-based, 8 Separation.
class GOVColorRemapData {
public:
    enum From : long { kFromColorSpace = 1000, kFromSpecial = 1003, kFromEnd = 1004 };
    enum To : long { kToUnchanged = 2000, kToColor = 2001, kToColorSpace = 2002 };
    enum Special : long { kImpureGray = 3000, kImpureBlack = 3001 };
    enum Space : long {
        kSpaceNone = 0,
        kDeviceGray = 1,
        kDeviceRGB = 2,
        kDeviceCMYK = 3,
        kCalGray = 4,
        kCalRGB = 5,
        kLab = 6,
        kICCBased = 7,
        kSeparation = 8,
    };

    GOVColorRemapData() = default;

    void SetFrom(long from) { fFrom = from; }
    void SetFromSpace(long space) { fFromSpace = space; }
    void SetSpecial(long special) { fSpecial = special; }
    void SetSpecialColorRangeIncludesICC(bool include) { fSpecialIncludesICC = include; }
    void SetTo(long to) { fTo = to; }
    void SetToSpace(long space) { fToSpace = space; }
    void SetToColor(const GOColorSpec& color) { fToColor = std::make_shared<GOColorSpec>(color); }
    void SetIncludeAll(bool include) { fIncludeAll = include; }
    void SetIncludeNone(bool include) { fIncludeNone = include; }
    void SetIncludeProcess(bool include) { fIncludeProcess = include; }
    // Only Separation colour of this colorant (the name's bytes; empty: any colorant).
    void SetFromColorantName(const std::string& name) { fFromColorant = name; }
    const std::string& GetFromColorantName() const { return fFromColorant; }

    long GetFrom() const { return fFrom; }
    long GetFromSpace() const { return fFromSpace; }
    long GetSpecial() const { return fSpecial; }
    bool GetSpecialColorRangeIncludesICC() const { return fSpecialIncludesICC; }
    // The target: SetTo's value, or 2000 when SetTo was not called.
    long GetTo() const { return fTo; }
    long GetToSpace() const { return fToSpace; }
    // The colour of SetToColor (null when none was given).
    const GOColorSpec* GetToColor() const { return fToColor.get(); }
    bool GetIncludeAll() const { return fIncludeAll; }
    bool GetIncludeNone() const { return fIncludeNone; }
    bool GetIncludeProcess() const { return fIncludeProcess; }

    // Whether the entry takes a colour of the space with these values (see above).
    bool Matches(const GOColorSpaceResource& space, const std::vector<double>& values) const;
    // Whether the entry takes an image in the space (special ranges and entries that
    // replace by one colour never do).
    bool MatchesImageSpace(const GOColorSpaceResource& space) const;

    // The space code of a colour space (Indexed: of its base; 0 for the others).
    static long SpaceCodeOf(const GOColorSpaceResource& space);
    // The special ranges, as described above.
    static bool IsImpureGray(const GOColorSpaceResource& space, const std::vector<double>& values, bool includeICC);
    static bool IsImpureBlack(const GOColorSpaceResource& space, const std::vector<double>& values, bool includeICC);

    // Stored form: a dictionary of integer keys. Target colours are kept for the device
    // spaces and for Separation spaces over DeviceCMYK; others are not stored.
    void Save(GOPDFDict& dict) const;
    void Load(const GOPDFDict& dict);

    bool operator==(const GOVColorRemapData& other) const;
    bool operator!=(const GOVColorRemapData& other) const { return !(*this == other); }

private:
    bool MatchesSpaceCode(const GOColorSpaceResource& space) const;
    // Calls visit(key, field) for each whole-number and flag field of the stored form, so
    // that Save and Load name each of them once.
    template <class Self, class Visit>
    static void ForEachStoredField(Self& self, Visit visit);

    long fFrom = 0;
    long fFromSpace = kSpaceNone;
    long fSpecial = 0;
    bool fSpecialIncludesICC = false;
    long fTo = kToUnchanged;
    long fToSpace = kSpaceNone;
    std::shared_ptr<const GOColorSpec> fToColor;
    bool fIncludeAll = true;
    bool fIncludeNone = true;
    bool fIncludeProcess = true;
    std::string fFromColorant;
};
