/*
 * Picks out page objects that paint with ICC-based colour and converts the colours of objects into
 * one target space. The selection judges an image by its own space, a shading by its space and
 * other elements by the colours they paint with. The conversion has no colour arithmetic of its
 * own: it turns the target into a table of remap entries and leaves the work to its base class. An
 * unusable target gives an empty table, and the first object visited in a run then logs the
 * failure.
 */
#include "GOVConvertColorVisitors.h"

#include "GException.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVNewConfiguration.h"
#include "GOVRemapSpaceCodes.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
using T = GOColorSpaceResource;

// Looks through one Indexed level, so a palette over a three-component profile passes rgbOnly by
// the component count of its base and not by the palette's own.
bool IsICC(const GOColorSpaceResource& space, bool rgbOnly) {
    const GOColorSpaceResource* s = &space;
    if (s->GetType() == T::eIndexed && s->GetBaseSpace()) s = s->GetBaseSpace().get();
    return s->GetType() == T::eICCBased && (!rgbOnly || s->GetNumComponents() == 3);
}

bool ShadingIsICC(QPDFObjectHandle shading, bool rgbOnly) {
    if (!shading.isInitialized() || (!shading.isDictionary() && !shading.isStream())) return false;
    QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
    // A GException while the space is read counts as "not ICC-based", so one unreadable shading
    // does not stop the selection.
    try {
        return IsICC(*GOColorSpaceResource::Create(dict.getKey("/ColorSpace")), rgbOnly);
    } catch (const GException&) {
        return false;
    }
}

}  // namespace

// GOVSelectByICCTagSubType -----------------------------------------------------------------

GOVSelectByICCTagSubType::GOVSelectByICCTagSubType(long objectKinds, long excludedKinds, long rgbOnlyKinds)
    : GOVContentSelect(kGOVActionSelectByICCTagSubType, 1, kStrTitleSelectByICCTagSubType),
      fKinds(objectKinds),
      fExcluded(excludedKinds),
      fRGBOnly(rgbOnlyKinds) {}

bool GOVSelectByICCTagSubType::Select(GOContentObject& object) {
    if (dynamic_cast<GOForm*>(&object)) return false;
    auto* image = dynamic_cast<GOImageInterface*>(&object);
    // An image mask has no colour space to judge; it counts as kind 1 and goes on to the painted
    // colours below.
    const long kind = image && !image->IsImageMask() ? kImages : kVectorAndText;
    // Exclusion wins over inclusion: with kinds 5 and exclusions 4 an image (4) is refused and a
    // path (1) is still tested.
    if (!(fKinds & kind) || (fExcluded & kind)) return false;
    const bool rgbOnly = (fRGBOnly & kind) != 0;
    if (kind == kImages) return image->GetColorSpace() && IsICC(*image->GetColorSpace(), rgbOnly);
    if (auto* shading = dynamic_cast<GOShading*>(&object))
        return shading->GetColorSpace() && IsICC(*shading->GetColorSpace(), rgbOnly);
    auto* element = dynamic_cast<GOElement*>(&object);
    if (!element) return false;
    for (const GOColorSpec* color : GOVPaintedColorSpecs(*element)) {
        if (!color->GetColorSpace()) continue;
        if (IsICC(*color->GetColorSpace(), rgbOnly) || ShadingIsICC(color->GetPatternShading(), rgbOnly)) return true;
    }
    return false;
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectByICCTagSubType, GOVField<&GOVSelectByICCTagSubType::fKinds>(1, nullptr),
                          GOVField<&GOVSelectByICCTagSubType::fExcluded>(2, nullptr),
                          GOVField<&GOVSelectByICCTagSubType::fRGBOnly>(3, nullptr))

// GOVChangeConvertColor --------------------------------------------------------------------

std::vector<GOVColorRemapData> GOVChangeConvertColor::EntriesFor(long targetType) {
    std::vector<GOVColorRemapData> entries;
    const long target = GOVRemapTargetCode(targetType);
    // The empty table is what Visit later takes as the sign of an unusable target.
    if (target == 0) return entries;
    for (long from : {GOVColorRemapData::kDeviceGray, GOVColorRemapData::kDeviceRGB, GOVColorRemapData::kDeviceCMYK,
                      GOVColorRemapData::kCalGray, GOVColorRemapData::kCalRGB, GOVColorRemapData::kLab,
                      GOVColorRemapData::kICCBased}) {
        // No entry takes the target space, so a colour converted by one entry is not converted
        // again by a later one. For DeviceCMYK six of the seven kinds get an entry.
        if (from == target) continue;
        GOVColorRemapData entry;
        entry.SetFrom(GOVColorRemapData::kFromColorSpace);
        entry.SetFromSpace(from);
        entry.SetTo(GOVColorRemapData::kToColorSpace);
        entry.SetToSpace(target);
        entries.push_back(entry);
    }
    return entries;
}

GOVChangeConvertColor::GOVChangeConvertColor(GOColorSpaceResource::ColorSpaceType target, ConvertState state)
    : GOVChangeColorRemap(kGOVActionChangeConvertColor, kStrTitleChangeConvertColor, GTable<GOVColorRemapData*>(),
                          state),
      fTarget(target) {
    // The base starts with an empty table because the entries are derived from the target here.
    SetEntries(EntriesFor(target), state);
}

void GOVChangeConvertColor::StartProcessing() {
    GOVChangeColorRemap::StartProcessing();
    fReportedTarget = false;
    fTargetFailure = nullptr;
}

void GOVChangeConvertColor::LogConfiguration() {
    GOVNewConfiguration(*this, kStrColorConverted, {"ColorSpace", "NewColorSpace"});
}

void GOVChangeConvertColor::Visit(GOContentObject& object) {
    if (!GetEntries().empty()) {
        GOVChangeColorRemap::Visit(object);
        return;
    }
    if (fReportedTarget) return;
    // Set before logging, so later objects of the run stay silent until StartProcessing clears it.
    fReportedTarget = true;
    GrNamedValues values;
    GrSetNamedValue(values, "Reason", GrValue(GString("colours cannot be converted into this colour space")));
    GOVLogFixFailure(*this, fTargetFailure, kStrColorNotConverted, values);
}

void GOVChangeConvertColor::SaveSelf(GOVisitorSettings& s) const {
    s.GetDict().PutInteger(1, long(GetConvertState()));
    s.GetDict().PutInteger(2, long(fTarget));
}

void GOVChangeConvertColor::LoadSelf(const GOVisitorSettings& s) {
    long state = GetConvertState(), target = fTarget;
    s.GetDict().GetInteger(1, state);
    s.GetDict().GetInteger(2, target);
    fTarget = GOColorSpaceResource::ColorSpaceType(target);
    // The entries are rebuilt from the target and not stored, which keeps table and target in step
    // after loading.
    SetEntries(EntriesFor(target), ConvertState(state));
}
