#pragma once
#include "GpetProfileItem.h"

// The colour-management item (type 140, category 114): whether colours are converted, with
// which source and target ICC profiles, rendering intent, colour engine and black-point
// compensation, in two sets of the same shape (set 1 text and line art, keys 92xx/93xx;
// set 2 images, keys 94xx, which can follow set 1). It turns its settings into one settings
// visitor for the visitors after it, and into one check.
// Visitors: check GOVCheckICMPresent (when a set converts); fix: one GOVChangeColorManagement settings
// visitor with the sets that name profiles.
// Compares: converting is stricter than not converting; equal when both do not convert, or both convert
// with the same profiles, intents, engine and black-point compensation.
class GpetColorManagement : public GpetItem<140, kGpetGroupAll, kGpetGroupAll> {
public:
    static constexpr long kCategory = 114;
    enum Key : long {
        kImagesFollowText = 9295,
        kTextConvert = 9298,
        kTextTargetsAreSources = 9299,
        kTextFirstProfile = 9300,  // 9300..9307: source, target for grey, RGB, CMYK, Lab
        kTextIntent = 9310,
        kEngine = 9311,
        kTextOverrideSources = 9312,
        kTextOverrideTargets = 9313,
        kImageConvert = 9398,
        kImageTargetsAreSources = 9399,
        kImageFirstProfile = 9400,  // 9400..9407 as 9300..9307
        kImageIntent = 9410,
        kImageEngine = 9411,
        kImageOverrideSources = 9412,
        kImageOverrideTargets = 9413,
        kBlackPointCompensation = 9414,
    };

    GPET_DECLARE_ITEM_SLOTS;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    void SetDefaults() override;
    GPET_DECLARE_ITEM_COMPARISON;
    void ReadParameters(const GOPDFDict& dict) override;

    // Whether an item converts colours: set 1 on, or set 2 on while it does not follow set 1.
    static bool Converts(const GpetProfileItem& item);
    // The colour library's values of the parameters.
    static long IntentValue(long parameter);
    static long EngineValue(long parameter);
};
