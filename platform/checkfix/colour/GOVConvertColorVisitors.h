#pragma once
#include "GOColor.h"
#include "GOVChangeColorRemap.h"
#include "GOVCodes.h"
#include "GOVFamilies.h"

// Selects objects that paint with ICC-based colour.
//
// The three arguments are masks of object kinds: 1 text, paths and shadings (their fill and
// stroke colours as they paint, shading spaces, shading patterns), 4 images other than masks
// (their colour space, also as the base of an Indexed space).
//   objectKinds: the kinds that are tested;
//   excludedKinds: kinds never selected, whatever objectKinds says;
//   rgbOnlyKinds: kinds for which only ICC-based colour of three components (an RGB
//   profile) counts; for the other tested kinds any ICC-based colour counts.
class GOVSelectByICCTagSubType : public GOVContentSelect {
public:
    enum ObjectKinds : long { kVectorAndText = kGOVObjectsVectorAndText, kImages = kGOVObjectsImages };

    GOVSelectByICCTagSubType(long objectKinds = kVectorAndText | kImages, long excludedKinds = 0,
                             long rgbOnlyKinds = 0);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectByICCTagSubType)
    bool WantsAnnotations() const override { return false; }
    bool Select(GOContentObject& object) override;

    long GetObjectKinds() const { return fKinds; }
    long GetExcludedKinds() const { return fExcluded; }
    long GetRGBOnlyKinds() const { return fRGBOnly; }

private:
    long fKinds;
    long fExcluded;
    long fRGBOnly;
};

// Converts the colours of the selected objects into one device or CIE-based space through
// the colour library and its settings in force (a colour remap whose entries take every
// DeviceGray, DeviceRGB, DeviceCMYK, CalGray, CalRGB, Lab and ICC-based colour that is not
// already in the target space; Separation, DeviceN and pattern colours stay).
// Targets (GOColorSpaceResource::ColorSpaceType): DeviceGray 520, DeviceRGB 513, DeviceCMYK
// 514, CalGray 1032, CalRGB 1025, Lab 1028; any other target converts nothing and logs a
// failure once. Convert state 1 converts content colours and shadings, 2 images as well.
// Logging and failures as the colour remap's.
class GOVChangeConvertColor : public GOVChangeColorRemap {
public:
    explicit GOVChangeConvertColor(GOColorSpaceResource::ColorSpaceType target = GOColorSpaceResource::eDeviceCMYK,
                                   ConvertState state = kConvertContentAndImages);
    GOV_DECLARE_CLONE(GOVChangeConvertColor)

    GOColorSpaceResource::ColorSpaceType GetTargetType() const { return fTarget; }
    void StartProcessing() override;
    void LogConfiguration() override;
    void Visit(GOContentObject& object) override;
    using GOVChangeColorRemap::Visit;

    // The remap entries that convert into a target (empty for targets that cannot be).
    static std::vector<GOVColorRemapData> EntriesFor(long targetType);

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    GOColorSpaceResource::ColorSpaceType fTarget;
    bool fReportedTarget = false;
    GrRecordConfiguration* fTargetFailure = nullptr;
};
