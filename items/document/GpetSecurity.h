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
    // A key missing from a stored dictionary keeps the mode by default.
    explicit GpetSecurityPermissionItem(const GpetSecurityTraits& traits,
                                        GpetMissingKey missing = GpetMissingKey::kKeep);

    long GetCheckSelectionGroup() const override { return kGpetGroupAll; }
    GPET_DECLARE_ITEM_SLOTS;
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile& thisProfile, const GmProfile& otherProfile) override;

    long GetMode() const { return GetLongParameter(fTraits.modeKey); }

protected:
    // The check the mode asks for, carrying the item's severity, appended to the list.
    void AppendCheck(GpetVisitorList& list) const;

    const GpetSecurityTraits& fTraits;
    GpetParameterTable fParameters;  // the mode
};

// Printing in high resolution (type 20; mode key 3049, default 1).
GPET_DECLARE_FAMILY_ITEM(GpetHighResolutionPrinting, GpetSecurityPermissionItem, 20);

// Copying and extracting content (type 21; mode key 3050). Only modes 0 and 1 check.
class GpetCopyExtractContent : public GpetSecurityPermissionItem {
public:
    static constexpr long kTypeID = 21;
    GpetCopyExtractContent();
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
};

// Content accessibility (type 22; mode key 3051).
GPET_DECLARE_FAMILY_ITEM(GpetContentAccessibility, GpetSecurityPermissionItem, 22);

// Adding and editing annotations (type 24; mode key 3053).
GPET_DECLARE_FAMILY_ITEM(GpetEditingAnnotations, GpetSecurityPermissionItem, 24);

// The four permission items whose rule a stored dictionary without the key reads as 0 (the
// typed-read convention): printing (19), changing the content (23), filling in form fields
// (25) and assembling the document (26). Printing always appends its check (rule 1 reports
// denied printing, every other rule granted printing); the others append one only for rule 0
// or 1.
class GpetSecurityRuleItem : public GpetSecurityPermissionItem {
public:
    // A dictionary without the key gives rule 0 (for printing too, whose default is 1).
    explicit GpetSecurityRuleItem(const GpetSecurityTraits& traits)
        : GpetSecurityPermissionItem(traits, GpetMissingKey::kZero) {}
    void CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) override;
};

// Declares a rule item: the class with its kTypeID, its rule key as kRule and its default
// constructor (defined in the .cpp with the item's row).
#define GPET_SECURITY_RULE_ITEM(ClassName, TypeId, RuleKey) \
    class ClassName : public GpetSecurityRuleItem {         \
    public:                                                 \
        static constexpr long kTypeID = TypeId;             \
        enum Key : long { kRule = RuleKey };                \
        ClassName();                                        \
    }

// Printing (type 19; rule key 3048, default 1; permission 1).
GPET_SECURITY_RULE_ITEM(GpetSecurityPrinting, 19, 3048);

// Changing the page content (type 23; rule key 3052; permission 4).
GPET_SECURITY_RULE_ITEM(GpetSecurityEditingContent, 23, 3052);

// Filling in form fields (type 25; rule key 3054; permission 7).
GPET_SECURITY_RULE_ITEM(GpetSecurityFillingFormFields, 25, 3054);

// Assembling the document (type 26; rule key 3055; permission 9).
GPET_SECURITY_RULE_ITEM(GpetSecurityDocAssembly, 26, 3055);

// Type 18: how the document is encrypted. Six flags, each turning on one encryption check
// (GOVCheckDocEncryption): 3044 a password to open (kind 0), 3045 RC4 40-bit (1), 3046 RC4
// 128-bit (2), 3056 AES 128-bit (8), 3057 AES 256-bit (10), 3047 any encryption (kind 0 with
// its flag). Two items are equal when the six flags are; an item is at least as strict as
// another when it checks everything the other checks, 3047 covering the four method flags.
// No fix.
class GpetSecurityUsage : public GpetItem<18, kGpetGroupAll> {
public:
    enum Key : long {
        kPassword = 3044,
        kRC4_40 = 3045,
        kRC4_128 = 3046,
        kAES_128 = 3056,
        kAES_256 = 3057,
        kAnyEncryption = 3047
    };

    GPET_DECLARE_ITEM_SLOTS;
    GPET_DECLARE_ITEM_COMPARISON;
};
