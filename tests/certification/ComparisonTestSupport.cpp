/*
 * Builds the profiles that the comparison tests work on and implements the test item placed in
 * them. StartProfile registers the item classes, then gives the profile its version, name and
 * default items, so it comes before the other helpers. Most of these go through AddItem, which
 * stores an item dictionary in a category; the list helpers also insert action lists, and
 * restrictions refer to those by index.
 */
#include "ComparisonTestSupport.h"

#include "GADict.h"
#include "GOVariableAttributes.h"
#include "GOVisitorSettings.h"
#include "GmActionList.h"
#include "GpetDocumentItems.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "ProfileBuilder.h"

// Shared by all test items in the process and not reset here, so a test has to clear it or compare
// with an earlier value.
int ComparisonTestItem::sEqualityCalls = 0;

namespace {

constexpr long kFirstFlagKey = 28000;
constexpr long kLastFlagKey = 28010;

// The registered factories take no argument, so the type id is fixed as a template parameter, one
// function per type. The caller gets a newly allocated item.
template <long Type>
GpetProfileItem* MakeTestItem() {
    return new ComparisonTestItem(Type);
}

}  // namespace

void ComparisonTestItem::SetDefaults() {
    SetParameter(kLimitKey, GValue(0L));
    for (long key = kFirstFlagKey; key <= kLastFlagKey; ++key) SetParameter(key, GValue(false));
}

void ComparisonTestItem::WriteParameters(GOPDFDict& dict) {
    dict.PutInteger(kLimitKey, GetLongParameter(kLimitKey));
    // Flags are stored as the integers 0 and 1, and ReadParameters turns a nonzero integer back
    // into true.
    for (long key = kFirstFlagKey; key <= kLastFlagKey; ++key) dict.PutInteger(key, GetBoolParameter(key) ? 1 : 0);
}

// A key that the dictionary lacks leaves its parameter as it was, so defaults set beforehand
// survive an incomplete dictionary.
void ComparisonTestItem::ReadParameters(const GOPDFDict& dict) {
    long value = 0;
    if (dict.GetInteger(kLimitKey, value)) SetParameter(kLimitKey, GValue(value));
    for (long key = kFirstFlagKey; key <= kLastFlagKey; ++key)
        if (dict.GetInteger(key, value)) SetParameter(key, GValue(value != 0));
}

// Only the limit decides; items whose flags differ still count as equal.
bool ComparisonTestItem::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    ++sEqualityCalls;
    return GetLongParameter(kLimitKey) == other.GetLongParameter(kLimitKey);
}

bool ComparisonTestItem::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Limit 5 against 8 is true, as everything above 8 is also above 5; 8 against 5 is false.
    // Equal limits are true both ways.
    return GetLongParameter(kLimitKey) <= other.GetLongParameter(kLimitKey);
}

void RegisterComparisonTestItems() {
    // The initializer of a local static runs once, even with concurrent calls, so repeated
    // StartProfile calls don't register the classes again.
    static const bool registered = [] {
        GpetRegisterDocumentItems();
        GpetRegisterItemClass(6, &MakeTestItem<6>);
        GpetRegisterItemClass(104, &MakeTestItem<104>);
        GpetRegisterItemClass(121, &MakeTestItem<121>);
        GpetRegisterItemClass(122, &MakeTestItem<122>);
        GpetRegisterItemClass(126, &MakeTestItem<126>);
        return true;
    }();
    (void)registered;
}

void StartProfile(GmProfile& profile, long major, long minor) {
    RegisterComparisonTestItems();
    profile.SetVersion(major, minor);
    profile.SetName(GString("Print"));
    AddDefaultProfileItems(&profile);
}

void AddItem(GmProfile& profile, long category, long type, long severity,
             const std::vector<std::pair<long, long>>& settings, long restriction) {
    GADict item = ProfileBuilder::Item(profile, type, severity, settings);
    // Without a restriction the key is left out; -1 itself is never stored.
    if (restriction != -1) item.PutInteger(100010, restriction);
    profile.SetCategoryState(category, true);
    profile.PutProblemsInCategory(category, 1000, item);
}

void AddVersionCheck(GmProfile& profile, long version, long severity, long restriction) {
    // Operator 0 is "less than"; the second condition stays off.
    AddItem(profile, kVersionCategory, kVersionType, severity, {{3001, 0}, {3002, version}}, restriction);
}

void AddTextSizeCheck(GmProfile& profile, long limit, long severity) {
    AddItem(profile, kTextSizeCategory, kTextSizeType, severity, {{ComparisonTestItem::kLimitKey, limit}});
}

void AddRestriction(GmProfile& profile, long id, const std::vector<long>& selectingActions) {
    GmActionList list;
    ProfileBuilder::FillActionList(list, GString("Selection"), selectingActions);
    list.SetLastChangedDate(GDateTime());  // no date: lists of the same content have the same bytes
    // Taken before the insertion, so it is the position the new list will get: with two lists in
    // section 2 it is 2. The item stores it under 31002 beside the restriction id.
    const long index = profile.GetNumberOfActionLists(2);
    profile.InsertActionList(2, index, -1, list);
    AddItem(profile, 116, 143, 0, {{31001, id}, {31002, index}});
}

void AddEmbeddedList(GmProfile& profile, const char* name, const std::vector<long>& actions, long restriction) {
    GmActionList list;
    ProfileBuilder::FillActionList(list, GString(name), actions);
    list.SetLastChangedDate(GDateTime());
    profile.InsertActionList(1, profile.GetNumberOfActionLists(1), restriction, list);
    profile.SetCategoryState(113, true);
    if (restriction != -1) profile.SetCategoryRestrictionEnabled(113, restriction, true);
}

void AddPrintableAreaSetup(GmProfile& profile, long textSeverity, long otherSeverity, long fieldSeverity,
                           bool complete) {
    // An incomplete set-up stores 0 under 28002; the key itself is still written.
    AddItem(profile, 111, 121, textSeverity, {{28000, 1}, {28001, 1}, {28002, complete ? 1 : 0}, {28003, 0}});
    AddItem(profile, 111, 122, otherSeverity, {{28006, 1}, {28007, 1}, {28008, 1}, {28009, 1}, {28010, 1}});
    AddItem(profile, 112, 126, fieldSeverity);
}

void AddVariableBoundCheck(GmProfile& profile) {
    // Restriction 7 starts disabled; the binding below ties its Enabled attribute to the variable
    // UseVersionCheck.
    profile.SetCategoryRestrictionEnabled(kVersionCategory, 7, false);
    GOVariableAttributesDict bindings;
    bindings.SetAttribute(GName("Enabled"), GString("UseVersionCheck"));
    // The bindings are created in the profile's own document, where they are then stored.
    profile.SetCategoryRestrictionData(kVersionCategory, 7, GName("Variables"), bindings.ToGAObject(profile.GetDoc()));
    AddVersionCheck(profile, 3, 1, 7);
}
