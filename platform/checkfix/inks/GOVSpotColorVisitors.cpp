/*
 * Selects, reports and remaps objects by the names of the spot colorants they paint with. The
 * selection and the check share one static search, which collects the colour spaces of an object
 * and compares their colorants by one name rule, so both agree on what matches. The remap does no
 * conversion itself: it turns its settings into one entry for the colour remap it derives from.
 * Those entries are derived data and have to be rebuilt whenever the settings change, which
 * happens in the constructor and after loading.
 */
#include "GOVSpotColorVisitors.h"

#include <algorithm>

#include "GAArray.h"
#include "GBuffer.h"
#include "GOColor.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOObjectFactory.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVUsedInks.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
// Keys under which settings are stored. The numbers have to stay as they are, or settings saved
// earlier would no longer be found; the name uses the same key in the three visitors.
enum SpotColorSettingsKey : long {
    kKeyName = 1,
    kKeyMethod = 2,
    kKeySpotIgnoreCase = 3,
    kKeyCode = 11,
    kKeySpotCMYK = 12,
    kKeyNewName = 13,
    kKeyContentOnly = 14,
};

// Appends the matching colorants to out, skipping names already there, so calls for several
// colours of one object build one list without duplicates. An Indexed space has no colorants of
// its own here, so its base space is searched instead; a missing space or another type adds
// nothing.
void AddColorants(const GOColorSpaceResource* space, const std::string& name, long method, bool ignoreCase,
                  std::vector<std::string>& out) {
    if (!space) return;
    if (space->GetType() == GOColorSpaceResource::eIndexed) {
        AddColorants(space->GetBaseSpace().get(), name, method, ignoreCase, out);
        return;
    }
    if (space->GetType() != GOColorSpaceResource::eSeparation && space->GetType() != GOColorSpaceResource::eDeviceN)
        return;
    for (const std::string& colorant : space->GetColorantNames())
        if (GOVSelectSpotColor::NameMatches(colorant, name, method, ignoreCase) &&
            std::find(out.begin(), out.end(), colorant) == out.end())
            out.push_back(colorant);
}

}  // namespace

// Selection -----------------------------------------------------------------------------

GOVSelectSpotColor::GOVSelectSpotColor(const GString& name, tSelectionMethod method, bool ignoreCase)
    : GOVContentSelect(kGOVActionSelectSpotColor, 1, kStrTitleSelectSpotColor),
      fName(name),
      fMethod(method),
      fIgnoreCase(ignoreCase) {}

// The test for the name "All" comes first and ignores method and case flag. Any other name is
// compared with process inks as well, so an exact "Cyan" finds a Separation named Cyan, while the
// special colorants "All" and "None" stay out. With kNameStartsWith, "Warm" matches "Warm Red" but
// "Warm Red" does not match "Warm".
bool GOVSelectSpotColor::NameMatches(const std::string& colorant, const std::string& name, long method,
                                     bool ignoreCase) {
    if (name == GOColorSpaceSupport::All) return !GOVUsedInks::IsProcessOrSpecial(colorant);
    if (colorant == "All" || colorant == "None") return false;
    const std::string c = ignoreCase ? GOVUsedInks::Folded(colorant) : colorant,
                      n = ignoreCase ? GOVUsedInks::Folded(name) : name;
    switch (method) {
        case kNameContains:
            return c.find(n) != std::string::npos;
        case kNameStartsWith:
            return c.compare(0, n.size(), n) == 0;
        default:
            return c == n;
    }
}

std::vector<std::string> GOVSelectSpotColor::MatchingColorants(GOContentObject& object, const std::string& name,
                                                               long method, bool ignoreCase) {
    std::vector<std::string> out;
    // A form is a container and paints with no colour of its own here.
    if (dynamic_cast<GOForm*>(&object)) return out;
    if (auto* image = dynamic_cast<GOImageInterface*>(&object))
        if (!image->IsImageMask()) AddColorants(image->GetColorSpace().get(), name, method, ignoreCase, out);
    if (auto* shading = dynamic_cast<GOShading*>(&object)) {
        AddColorants(shading->GetColorSpace().get(), name, method, ignoreCase, out);
        return out;
    }
    // Image masks have no colour space and are painted with the current colour, so they go on to
    // the graphic state below; other images are finished at this point.
    auto* element = dynamic_cast<GOElement*>(&object);
    if (!element ||
        (dynamic_cast<GOImageInterface*>(&object) && !dynamic_cast<GOImageInterface*>(&object)->IsImageMask()))
        return out;
    bool fill = true, stroke = true;
    GOVPaintedColors(*element, fill, stroke);
    const GOGraphicState& state = element->GetGraphicState();
    if (fill) AddColorants(state.GetFillColor().GetColorSpace().get(), name, method, ignoreCase, out);
    if (stroke) AddColorants(state.GetStrokeColor().GetColorSpace().get(), name, method, ignoreCase, out);
    return out;
}

bool GOVSelectSpotColor::Select(GOContentObject& object) {
    return !MatchingColorants(object, fName.GetUTF8(), fMethod, fIgnoreCase).empty();
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectSpotColor, GOVField<&GOVSelectSpotColor::fName>(kKeyName, nullptr),
                          GOVField<&GOVSelectSpotColor::fMethod>(kKeyMethod, nullptr),
                          GOVField<&GOVSelectSpotColor::fIgnoreCase>(kKeySpotIgnoreCase, nullptr))

// Check ---------------------------------------------------------------------------------

GOVCheckSpotByName::GOVCheckSpotByName(const GString& name, GOVSelectSpotColor::tSelectionMethod method,
                                       bool ignoreCase)
    : GOVContentCheck(kGOVActionCheckSpotByName, 1, kStrTitleCheckSpotByName),
      fName(name),
      fMethod(method),
      fIgnoreCase(ignoreCase) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckSpotByName::LogConfiguration() {
    GOVNewConfiguration(*this, kStrSpotColorUsed, {"SpotColor"});
}

// Logs one finding for an object however many of its colorants match, with the names joined into
// one value.
void GOVCheckSpotByName::Visit(GOContentObject& object) {
    const std::vector<std::string> colorants =
        GOVSelectSpotColor::MatchingColorants(object, fName.GetUTF8(), fMethod, fIgnoreCase);
    if (colorants.empty()) return;
    GrNamedValues values;
    GrSetNamedValue(values, "SpotColor", GrValue(GString(GOVJoinNames(colorants).c_str())));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckSpotByName, GOVField<&GOVCheckSpotByName::fName>(kKeyName, nullptr),
                          GOVField<&GOVCheckSpotByName::fMethod>(kKeyMethod, nullptr),
                          GOVField<&GOVCheckSpotByName::fIgnoreCase>(kKeySpotIgnoreCase, nullptr))

// Remap ---------------------------------------------------------------------------------

GOVChangeRemapSpot::GOVChangeRemapSpot(const GString& name, long code, double cyan, double magenta, double yellow,
                                       double black, const GString& newName, bool contentOnly)
    : GOVChangeColorRemap(kGOVActionChangeRemapSpot, kStrTitleChangeRemapSpot, GTable<GOVColorRemapData*>(),
                          kConvertContentAndImages),
      fName(name),
      fCode(code),
      fCMYK{cyan, magenta, yellow, black},
      fNewName(newName),
      fContentOnly(contentOnly) {
    BuildEntries();
}

// Turns the settings into the single remap entry. It works on a copy of fCMYK, so that saving
// writes the values as they were given and loading scales them again from the same start.
void GOVChangeRemapSpot::BuildEntries() {
    std::vector<double> cmyk = fCMYK;
    // One value above 1 makes all four percentages: 0, 50, 100, 0 becomes 0, 0.5, 1, 0, whereas 0,
    // 1, 1, 0 is left as full tints. The clamp afterwards turns 150 percent into 1 and negative
    // values into 0.
    if (std::any_of(cmyk.begin(), cmyk.end(), [](double v) { return v > 1; }))
        for (double& v : cmyk) v /= 100;
    for (double& v : cmyk) v = std::min(1.0, std::max(0.0, v));

    GOVColorRemapData entry;
    entry.SetFrom(GOVColorRemapData::kFromColorSpace);
    entry.SetFromSpace(GOVColorRemapData::kSeparation);
    const std::string name = fName.GetUTF8();
    if (name == GOColorSpaceSupport::All) {
        // Without a colorant name the entry takes any Separation, so the three flags have to keep
        // the special colorants and the process inks out.
        entry.SetIncludeAll(false);
        entry.SetIncludeNone(false);
        entry.SetIncludeProcess(false);
    } else {
        entry.SetFromColorantName(name);
    }
    switch (fCode) {
        case kToCMYK:
            entry.SetTo(GOVColorRemapData::kToColor);
            entry.SetToColor(
                GOColorSpec(GOObjectFactory::GetDeviceCMYKSpace(), GOCMYKValue(cmyk[0], cmyk[1], cmyk[2], cmyk[3])));
            break;
        case kRename: {
            const std::string newName = fNewName.GetUTF8();
            if (newName.empty()) {  // nothing to move the colour to: no entry, no change
                SetEntries({}, kConvertContentColors);
                return;
            }
            entry.SetTo(GOVColorRemapData::kToColorSpace);
            entry.SetToSpace(GOVColorRemapData::kSeparation);
            // The target colour carries the new Separation space, built from the new name and the
            // CMYK values of its full tint.
            entry.SetToColor(
                GOColorSpec(GOColorSpaceResource::CreateSeparation(newName, cmyk[0], cmyk[1], cmyk[2], cmyk[3])));
            break;
        }
        // Codes 0 and 1 both end here, as does any unknown code: the target is a space and not a
        // fixed colour.
        default:
            entry.SetTo(GOVColorRemapData::kToColorSpace);
            entry.SetToSpace(GOVColorRemapData::kDeviceCMYK);
            break;
    }
    SetEntries({entry}, fContentOnly ? kConvertContentColors : kConvertContentAndImages);
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeRemapSpot, GOVField<&GOVChangeRemapSpot::fName>(kKeyName, nullptr),
                          GOVField<&GOVChangeRemapSpot::fCode>(kKeyCode, nullptr),
                          GOVField<&GOVChangeRemapSpot::fNewName>(kKeyNewName, nullptr),
                          GOVField<&GOVChangeRemapSpot::fContentOnly>(kKeyContentOnly, nullptr))

// The CMYK values are stored beside the rows of the table, as an array of four numbers.
void GOVChangeRemapSpot::SaveSelf(GOVisitorSettings& s) const {
    GOVisitorBase::SaveSelf(s);  // not the remap's own entries: they are built from these settings
    s.GetDict().Put(kKeySpotCMYK, GAArray::FromReals(s.GetDict().GetDoc(), fCMYK));
}
// The order matters: settings first, then the CMYK array, then the entries. Skipping the last step
// would leave the entries built by the constructor in force. An array without exactly four numbers
// is ignored and the present values stay.
void GOVChangeRemapSpot::LoadSelf(const GOVisitorSettings& s) {
    GOVisitorBase::LoadSelf(s);
    const std::vector<double> cmyk = s.GetDict().GetRealsValue(kKeySpotCMYK);
    if (cmyk.size() == 4) fCMYK = cmyk;
    BuildEntries();
}
