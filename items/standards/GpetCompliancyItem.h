#pragma once
#include "GContainers.h"
#include "GpetPDFStandardsItems.h"

// The base of the two compliance items (PDF/X and PDF/A): a version parameter and a fix switch,
// the older profile's section they come from, and the two flags that every visitor list built
// from the item shares: a check that finds the document not conforming sets the first, and the
// final version-key change then leaves the version key alone; the version-key changes share the
// second, so that the final one logs a change the silent one made among the fixes.
class GpetCompliancyItem : public GpetPDFStandardsProblemItem {
public:
    // The parameter keys of the version and of the fix switch; the older profile's section
    // with its check, fix and version keys.
    struct Keys {
        long version;
        long fixOn;
        long legacySection;
        long legacyCheck;
        long legacyFix;
        long legacyVersion;
    };

    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    long GetStandardVersion() const override { return GetLongParameter(fKeys.version); }
    // Equal with the same version.
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
    // The older profile's section: the check with its severity, the fix switch and the version.
    long ImportLegacyStandardSettings(GmProfile& profile) override;

    // The flags the item hands to its visitors (shared by every list built from the item).
    const GSmartPtr<bool>& GetSharedPDFXCheckStatus() const { return fSharedPDFXCheckStatus; }
    const GSmartPtr<bool>& GetSharedLogVersionChangeStatus() const { return fSharedLogVersionChangeStatus; }
    const GSmartPtr<std::string>& GetSharedReplacedVersion() const { return fSharedReplacedVersion; }

protected:
    GpetCompliancyItem(long typeId, long titleStringId, long descriptionStringId, bool isPDFX, const Keys& keys);
    // A copy is a new item: it holds copies of the fix items and flags of its own.
    GpetCompliancyItem(const GpetCompliancyItem& other);
    ~GpetCompliancyItem() override;

private:
    const Keys& fKeys;
    GSmartPtr<bool> fSharedPDFXCheckStatus;
    GSmartPtr<bool> fSharedLogVersionChangeStatus;
    GSmartPtr<std::string> fSharedReplacedVersion;
};

// Inside a compliance item's class: declares the slots each of them fills in its own way, its
// check, fix and final visitors, its parameters and defaults, its summary and its default fixes.
#define GPET_DECLARE_COMPLIANCY_SLOTS                                                              \
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;                  \
    void CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override;      \
    void CreateFinalFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) override; \
    void CreateFinalCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;             \
    const GpetParameterTable& Parameters() const override;                                         \
    void SetDefaults() override;                                                                   \
    void DescribeSettings(GpetItemSummary& summary) override;                                      \
    void AddDefaultFixes() override
