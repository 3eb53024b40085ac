#pragma once
#include <vector>

#include "GmProfile.h"
#include "GpetProfileItem.h"

// Profiles for the strictness comparison, built as the item framework stores them.

// A test item for the types that this build has no class of: the annotation items of the
// printable-area set-up (6, 121, 122, 126) and a text-size check (104, category 107). Its
// check is "value above the limit" under key 1: a lower limit is stricter. The boolean keys
// 28000 … 28010 are kept as they are stored. Every IsEqualTo call is counted.
class ComparisonTestItem : public GpetProfileItem {
public:
    static constexpr long kLimitKey = 1;
    static int sEqualityCalls;

    explicit ComparisonTestItem(long typeId) : GpetProfileItem(typeId, 0, 0, false, false) {}

    long GetCheckSelectionGroup() const override { return kGpetGroupNone; }
    void CreateCheckVisitors(GmProfile*, GpetVisitorList&) override {}
    void SetDefaults() override;
    void WriteParameters(GOPDFDict& dict) override;
    void ReadParameters(const GOPDFDict& dict) override;
    void DescribeSettings(GpetItemSummary&) override {}
    bool IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
    bool IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) override;
};

// Registers the test items and the document items (once per process).
void RegisterComparisonTestItems();

// Item types and categories used by the tests.
constexpr long kVersionType = 9;  // PDF version check (real item), category 101
constexpr long kVersionCategory = 101;
constexpr long kTextSizeType = 104;  // test item, category 107
constexpr long kTextSizeCategory = 107;

// A profile of the version with the general item, nothing else.
void StartProfile(GmProfile& profile, long major = 4, long minor = 0);
// Appends an item dictionary to the category and turns the category on. Integer settings;
// restriction -1 means the item belongs to no restriction.
void AddItem(GmProfile& profile, long category, long type, long severity,
             const std::vector<std::pair<long, long>>& settings = {}, long restriction = -1);
// A PDF version check "version less than v" (3 is PDF 1.5) of the severity.
void AddVersionCheck(GmProfile& profile, long version, long severity, long restriction = -1);
// The text-size test item with the limit.
void AddTextSizeCheck(GmProfile& profile, long limit, long severity);
// A restriction item (category 116) whose restricting list (section 2) holds the actions.
void AddRestriction(GmProfile& profile, long id, const std::vector<long>& selectingActions);
// An embedded action list (section 1) of the actions under the restriction, and category
// 113 on; enables the restriction in category 113 when it is not -1.
void AddEmbeddedList(GmProfile& profile, const char* name, const std::vector<long>& actions, long restriction = -1);
// The printable-area set-up: the text-type (121) and other-type (122) annotation items and
// the form-field item (126) with the given severities; complete false leaves a setting out.
void AddPrintableAreaSetup(GmProfile& profile, long textSeverity, long otherSeverity, long fieldSeverity,
                           bool complete = true);
// Binds the category's restriction 7 to a variable and puts a version check under it.
void AddVariableBoundCheck(GmProfile& profile);
