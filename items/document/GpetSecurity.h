#pragma once
#include "GpetProfileItem.h"

// The security permission items (category 101): each checks one permission of the
// document's security settings by its mode (0 or 1, passed to the check as "mode is 1").
// None has a fix.
struct GpetSecurityTraits {
    long typeId;
    long titleId;
    long descriptionId;
    long modeKey;
    long modeDefault;
    long permission;  // the permission code of the check
    long legacyCheckKey;
    long legacyModeKey;
    long summaryTitleId;
};

// The permission items: GOVCheckDocPermissions of one permission in the item's mode. No fix.
// Compares: never stricter; equal with the same mode.
class GpetSecurityPermissionItem : public GpetProfileItem {
public:
    explicit GpetSecurityPermissionItem(const GpetSecurityTraits& traits);

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
    void SetDefaults() override;
    long ImportFromLegacyProfile(GmProfile& profile) override;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary& summary) override;

    long GetMode() const { return GetLongParameter(fTraits.modeKey); }

protected:
    // The check the mode asks for, carrying the item's severity, appended to the list.
    void AppendCheck(GpetVisitorList& list) const;

    const GpetSecurityTraits& fTraits;
};

// Printing in high resolution (type 20; mode key 3049, default 1).
class GpetHighResolutionPrinting : public GpetSecurityPermissionItem {
public:
    static constexpr long kTypeID = 20;
    GpetHighResolutionPrinting();
};

// Copying and extracting content (type 21; mode key 3050). Only modes 0 and 1 check.
class GpetCopyExtractContent : public GpetSecurityPermissionItem {
public:
    static constexpr long kTypeID = 21;
    GpetCopyExtractContent();
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
};

// Content accessibility (type 22; mode key 3051).
class GpetContentAccessibility : public GpetSecurityPermissionItem {
public:
    static constexpr long kTypeID = 22;
    GpetContentAccessibility();
};

// Adding and editing annotations (type 24; mode key 3053).
class GpetEditingAnnotations : public GpetSecurityPermissionItem {
public:
    static constexpr long kTypeID = 24;
    GpetEditingAnnotations();
};
