#pragma once
#include <string>
#include <vector>

#include "GOVChangeColorRemap.h"
#include "GOVFamilies.h"
#include "GString.h"

class GOColorSpaceResource;

// Selects the content objects that use a spot colour by its name: a colorant of a
// Separation or DeviceN space of a colour the object paints with, or of its image or
// shading. The name "All" (GOColorSpaceSupport::All) stands for every spot colour (any
// colorant other than the process inks Cyan, Magenta, Yellow, Black and the colorants "All"
// and "None"); another name is compared with the colorant by the selection method.
class GOVSelectSpotColor : public GOVContentSelect {
public:
    enum tSelectionMethod : long { kNameContains = 0, kExactName = 1, kNameStartsWith = 2 };

    GOVSelectSpotColor(const GString& name = GString("All"), tSelectionMethod method = kExactName,
                       bool ignoreCase = false);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectSpotColor)

    const GString& GetName() const { return fName; }
    tSelectionMethod GetMethod() const { return fMethod; }
    bool GetIgnoreCase() const { return fIgnoreCase; }

    bool Select(GOContentObject& object) override;

    // Whether a colorant is named by the name under the method.
    static bool NameMatches(const std::string& colorant, const std::string& name, long method, bool ignoreCase);
    // The matching colorants of the colours an object paints with, first use first.
    static std::vector<std::string> MatchingColorants(GOContentObject& object, const std::string& name, long method,
                                                      bool ignoreCase);

private:
    GString fName;
    tSelectionMethod fMethod;
    bool fIgnoreCase;
};

// Reports the content objects that use a spot colour of the name (as GOVSelectSpotColor
// matches it), logging "SpotColor", the matching colorants.
class GOVCheckSpotByName : public GOVContentCheck {
public:
    GOVCheckSpotByName(const GString& name = GString("All"),
                       GOVSelectSpotColor::tSelectionMethod method = GOVSelectSpotColor::kExactName,
                       bool ignoreCase = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckSpotByName)

    const GString& GetName() const { return fName; }
    GOVSelectSpotColor::tSelectionMethod GetMethod() const { return fMethod; }
    bool GetIgnoreCase() const { return fIgnoreCase; }

    void Visit(GOContentObject& object) override;

private:
    GString fName;
    GOVSelectSpotColor::tSelectionMethod fMethod;
    bool fIgnoreCase;
};

// Remaps the Separation colour of one colorant (or, with the name "All", of every spot
// colorant) in the selected objects, as a colour remap (GOVChangeColorRemap) over entries of
// its own. Remap codes:
//   0, 1 the spot colour becomes CMYK through its own alternate colour;
//   2    it becomes the CMYK colour given (cyan, magenta, yellow, black; on the scale 0..1,
//        or as percentages when one of them is above 1);
//   3    it moves to a Separation of the new name whose full tint is that CMYK colour,
//        keeping its tint.
// With contentOnly, images are left alone; otherwise images in the spot colour are
// converted as well (codes 0, 1 and 3).
class GOVChangeRemapSpot : public GOVChangeColorRemap {
public:
    enum RemapCode : long { kAllToProcess = 0, kToProcess = 1, kToCMYK = 2, kRename = 3 };

    GOVChangeRemapSpot(const GString& name = GString("All"), long code = kToProcess, double cyan = 0,
                       double magenta = 0, double yellow = 0, double black = 0, const GString& newName = GString(),
                       bool contentOnly = false);
    GOV_DECLARE_SETTINGS_VISITOR(GOVChangeRemapSpot)

    const GString& GetName() const { return fName; }
    long GetCode() const { return fCode; }
    const std::vector<double>& GetCMYK() const { return fCMYK; }
    const GString& GetNewName() const { return fNewName; }
    bool GetContentOnly() const { return fContentOnly; }

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    // The remap entries of the settings.
    void BuildEntries();

    GString fName;
    long fCode;
    std::vector<double> fCMYK;
    GString fNewName;
    bool fContentOnly;
};
