#pragma once
#include <vector>

#include "GCColorManipulationEnums.h"
#include "GCICCProfile.h"
#include "GSharedObject.h"
#include "GOVFamilies.h"

// Settings visitors over the colour library's stack of setting levels
// (GCColorManipulation): the visitors after them convert colours with the top level.
// Settings visitors run at the start of the document and of every page, in table order, so
// a push and the pop after it stay paired.

// Pushes a copy of the top level.
class GOVPushCMMLevel : public GOVSettings {
public:
    GOVPushCMMLevel();
    GOV_DECLARE_CLONE(GOVPushCMMLevel)

protected:
    void Apply(GOVRunScope& scope) override;
};

// Pops the top level (with no level pushed it does nothing).
class GOVPopCMMLevel : public GOVSettings {
public:
    GOVPopCMMLevel();
    GOV_DECLARE_CLONE(GOVPopCMMLevel)

protected:
    void Apply(GOVRunScope& scope) override;
};

// Changes settings of the top level. SetCMM turns colour management on (state 1) or off
// (state 2) for a set of objects, numbered as the profiles' colour-management settings number
// them: 1 text and line art (the colour library's content category 0), 0 images (the
// library's category 1), 2 both; SetRenderingIntent and the override setters number the
// sets in the same way. The profile setters address the sets by Category (0 text and line
// art, 1 images), as the colour library numbers them. The calls are applied in the order
// they were made; then a set whose targets are its sources takes its source profiles as
// target profiles, and, when the images follow text and line art, the image set takes every
// setting of the text-and-line-art set.
// With no level pushed there is nothing of the run's own to change, and the visitor leaves
// the library's defaults alone.
class GOVChangeColorManagement : public GOVSettings {
public:
    enum Category : long { kTextAndLineArt = 0, kImages = 1 };

    GOVChangeColorManagement();
    GOV_DECLARE_CLONE(GOVChangeColorManagement)

    // Each setter records one call (GetCalls); the profile setters name the colour type.
    using Enums = GCColorManipulationEnums;
    void SetCMM(Enums::State s, Enums::CategoryType c) { AddCall(kOpCMM, s, c); }
    void SetRenderingIntent(Enums::RenderingIntent i, Enums::CategoryType c) { AddCall(kOpIntent, i, c); }
    void SetOverrideSourceProfiles(Enums::State s, Enums::CategoryType c) { AddCall(kOpOverrideSource, s, c); }
    void SetOverrideTargetProfiles(Enums::State s, Enums::CategoryType c) { AddCall(kOpOverrideTarget, s, c); }
    // The engine (GCColorManipulationEnums::EngineType); one the library does not offer gives
    // the library's default engine.
    void SetEngineType(Enums::EngineType engine) { AddCall(kOpEngine, engine, 0); }
    void SetUseBlackPointCompensation(bool on) { AddCall(kOpBlackPoint, on ? 1 : 0, 0); }
    void SetGraySource(const GCICCProfileRef& p, Category c) { AddCall(kOpSourceProfile, Enums::kColorGray, c, p); }
    void SetRGBSource(const GCICCProfileRef& p, Category c) { AddCall(kOpSourceProfile, Enums::kColorRGB, c, p); }
    void SetCMYKSource(const GCICCProfileRef& p, Category c) { AddCall(kOpSourceProfile, Enums::kColorCMYK, c, p); }
    void SetLabSource(const GCICCProfileRef& p, Category c) { AddCall(kOpSourceProfile, Enums::kColorLab, c, p); }
    void SetGrayTarget(const GCICCProfileRef& p, Category c) { AddCall(kOpTargetProfile, Enums::kColorGray, c, p); }
    void SetRGBTarget(const GCICCProfileRef& p, Category c) { AddCall(kOpTargetProfile, Enums::kColorRGB, c, p); }
    void SetCMYKTarget(const GCICCProfileRef& p, Category c) { AddCall(kOpTargetProfile, Enums::kColorCMYK, c, p); }
    void SetLabTarget(const GCICCProfileRef& p, Category c) { AddCall(kOpTargetProfile, Enums::kColorLab, c, p); }

    // Set directly by the colour-management item (no setters).
    bool fImagesFollowTextAndLineArt = false;
    bool fTextTargetsAreSources = false;
    bool fImageTargetsAreSources = false;

    // One call of the setters above, in the order made: what (Operation), the value (state,
    // intent, engine, bool as 0/1 or colour type), the set as given, and the profile of a
    // profile setter.
    enum Operation : long {
        kOpCMM = 1,
        kOpIntent = 2,
        kOpOverrideSource = 3,
        kOpOverrideTarget = 4,
        kOpEngine = 5,
        kOpBlackPoint = 6,
        kOpSourceProfile = 7,
        kOpTargetProfile = 8,
    };
    struct Call {
        long op;
        long value;
        long category;
        GCICCProfileRef profile;
        bool operator==(const Call& o) const {
            return op == o.op && value == o.value && category == o.category && profile == o.profile;
        }
    };
    const std::vector<Call>& GetCalls() const { return fCalls; }

    struct CMMSetting {
        long state;
        long category;
        bool operator==(const CMMSetting& o) const { return state == o.state && category == o.category; }
    };
    // The SetCMM calls, in order.
    std::vector<CMMSetting> GetCMMSettings() const;
    // The colour library's category of a set number of SetCMM (-1 for none).
    static int32_t LibraryCategory(long setCategory);

protected:
    void Apply(GOVRunScope& scope) override;
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    void AddCall(long op, long value, long category, const GCICCProfileRef& profile = nullptr) {
        fCalls.push_back({op, value, category, profile});
    }

    std::vector<Call> fCalls;
};
