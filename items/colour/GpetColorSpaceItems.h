#pragma once
#include <initializer_list>
#include <utility>
#include <vector>

#include "GpetProfileItem.h"

class GOVColorRemapData;

// The colour-space type items (category 103): each reports objects by the kind of their
// colour with one colour-kind check (GOVCheckColorType) per kind, and most have a fix that
// remaps or removes that colour, turned on by one bool parameter.
// Visitors: check: one GOVCheckColorType per kind and scope; fix (where the kind has one): a colour remap
// (GOVChangeColorRemap) or GOVChangeRemoveNChannel, as the class says.
// Compares: never stricter than another item of its type; always equal (no settings that change what it reports).
class GpetColorKindItem : public GpetProfileItem {
public:
    static constexpr long kCategory = 103;

    // What distinguishes one item of the family.
    struct Traits {
        long typeId;
        long titleId;
        long descriptionId;
        bool hasFix;
        long fixKey;                                // 0 for items without a fix
        std::vector<std::pair<long, long>> checks;  // (scope, colour kind), in order
        bool includeICC;                            // SetSpecialColorRangeIncludesICC on the checks
        long legacySection;
        long legacyCheck;
        bool legacyRemove;  // remove the check and fix keys after import
        long legacyFix;     // 0 for items without a fix
        long checkLine;
        long fixLine;
    };

    const Traits& GetTraits() const { return *fTraits; }
    long GetFixKey() const { return fTraits->fixKey; }
    bool IsFixOn() const { return fTraits->hasFix && GetBoolParameter(fTraits->fixKey); }

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    long GetFixSelectionGroup() const override { return fTraits->hasFix ? kGpetGroupAll : kGpetGroupNone; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;
    const GpetParameterTable& Parameters() const override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    void DescribeSettings(GpetItemSummary& summary) override;

protected:
    explicit GpetColorKindItem(const Traits& traits);
    // The fix of the item, called only when its fix parameter is on.
    virtual void AppendFix(bool logging, GpetVisitorList& list) {}

private:
    const Traits* fTraits;
    GpetParameterTable fParameters;  // the fix flag, where the kind has a fix
};

class GpetColorCalGray : public GpetColorKindItem {
public:
    static constexpr long kTypeID = 55;
    static constexpr long kFixKey = 11009;
    GpetColorCalGray();

protected:
    void AppendFix(bool logging, GpetVisitorList& list) override;
};

class GpetColorCalRGB : public GpetColorKindItem {
public:
    static constexpr long kTypeID = 54;
    static constexpr long kFixKey = 11004;
    GpetColorCalRGB();

protected:
    void AppendFix(bool logging, GpetVisitorList& list) override;
};

class GpetColorLab : public GpetColorKindItem {
public:
    static constexpr long kTypeID = 53;
    static constexpr long kFixKey = 11005;
    GpetColorLab();

protected:
    void AppendFix(bool logging, GpetVisitorList& list) override;
};

class GpetColorIndexed : public GpetColorKindItem {
public:
    static constexpr long kTypeID = 56;
    GpetColorIndexed();
};

class GpetColorPatternShading : public GpetColorKindItem {
public:
    static constexpr long kTypeID = 68;
    GpetColorPatternShading();
};

class GpetColorNChannel : public GpetColorKindItem {
public:
    static constexpr long kTypeID = 63;
    static constexpr long kFixKey = 11063;
    GpetColorNChannel();

protected:
    void AppendFix(bool logging, GpetVisitorList& list) override;
};

class GpetColorImpureBlack : public GpetColorKindItem {
public:
    static constexpr long kTypeID = 52;
    static constexpr long kFixKey = 11008;
    static constexpr long kReportContext = 4311031;
    GpetColorImpureBlack();

protected:
    void AppendFix(bool logging, GpetVisitorList& list) override;
};

class GpetColorNonCalibratedColorUsed : public GpetColorKindItem {
public:
    static constexpr long kTypeID = 72;
    static constexpr long kFixKey = 11085;
    GpetColorNonCalibratedColorUsed();

protected:
    void AppendFix(bool logging, GpetVisitorList& list) override;
};

class GpetColorNonGrayOrRGBUsed : public GpetColorKindItem {
public:
    static constexpr long kTypeID = 71;
    static constexpr long kFixKey = 11086;
    GpetColorNonGrayOrRGBUsed();

protected:
    void AppendFix(bool logging, GpetVisitorList& list) override;
};
