/*
 * Reports and removes document extras such as scripts, bookmarks and form fields. One base class
 * does the work, driven by a row of traits that supplies the keys, the text ids and the functions
 * that make the visitors. An item is therefore little more than a constructor naming its row. Form
 * fields are the exception: their fix can remove or flatten, so that class makes its own visitors,
 * picks its own fix text and writes its own version.
 */
#include "GpetOtherObjectsItems.h"

#include "GOVOtherObjectVisitors.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetItemIdentities.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetVisitorList.h"

namespace {
constexpr long kOtherObjectsLegacySection = 1026;
constexpr long kFlattenKey = 29008;
constexpr long kItemVersionKey = kGpetKeyItemVersion;

// The check and fix visitors of the traits: a new Visitor made with the arguments.
template <class Visitor, long... Args>
GOVDefaultCheck* OOCheck() {
    // The arguments are template parameters, so each instantiation is a function without
    // parameters whose address fits in the traits.
    return new Visitor(Args...);
}
template <class Visitor, long... Args>
GOVDefaultChange* OOFix() {
    return new Visitor(Args...);
}

// clang-format off
const GpetOtherObjectsTraits kJavaScript{124, 204730, 203851, 29006, 31012, 31207, 202717, 202748,
    {OOCheck<GOVCheckJavascript>, OOFix<GOVChangeRemoveJavascript>}};
const GpetOtherObjectsTraits kActions{125, 204731, 203852, 29007, 31017, 31210, 202718, 202749,
    {OOCheck<GOVCheckActions>, OOFix<GOVChangeRemoveActions>}};
// The pair of functions is empty because the form field class supplies NewCheck and NewFix itself;
// a row used with the base versions needs both.
const GpetOtherObjectsTraits kFormFields{126, 204732, 203844, 29000, 29000, 29200, 202710, 202740, {}};
// The check and the fix name their object kind through separate enums, here and in the rows below.
// Both have to name the same kind, or the item would report one thing and remove another.
const GpetOtherObjectsTraits kThumbnails{127, 204733, 203846, 29001, 29001, 29201, 202712, 202743,
    {OOCheck<GOVCheckMetaData, GOVSelectMetaData::kThumbnails>, OOFix<GOVChangeRemoveMetaInfo, GOVChangeRemoveMetaInfo::kThumbnails>}};
const GpetOtherObjectsTraits kBookmarks{128, 204734, 203847, 29002, 29002, 29202, 202713, 202744,
    {OOCheck<GOVCheckMetaData, GOVSelectMetaData::kBookmarks>, OOFix<GOVChangeRemoveMetaInfo, GOVChangeRemoveMetaInfo::kBookmarks>}};
const GpetOtherObjectsTraits kArticleThreads{129, 204735, 203848, 29003, 29003, 29203, 202714, 202745,
    {OOCheck<GOVCheckMetaData, GOVSelectMetaData::kArticleThreads>, OOFix<GOVChangeRemoveMetaInfo, GOVChangeRemoveMetaInfo::kArticleThreads>}};
const GpetOtherObjectsTraits kUnusedDestinations{130, 204736, 203849, 29004, 29004, 29204, 202715, 202746,
    {OOCheck<GOVCheckUnusedDests>, OOFix<GOVChangeRemoveUnusedDests>}};
// Unlike the other kinds checked through GOVCheckMetaData with a traits pair, marked content has a
// removal visitor of its own.
const GpetOtherObjectsTraits kMarkedContent{131, 204737, 203850, 29005, 29005, 29205, 202716, 202747,
    {OOCheck<GOVCheckMetaData, GOVSelectMetaData::kMarkedContent>, OOFix<GOVRemoveMarkedContent>}};
// clang-format on
}  // namespace

namespace {
// The fix flag, then the item's own rows; a missing key reads as false or 0.
GpetParameterTable OtherObjectsTable(long fixKey, std::initializer_list<GpetParameterRow> more) {
    // The fix flag goes first and its key comes from the traits, so the items can share this
    // function although their keys differ.
    std::vector<GpetParameterRow> rows{GpetBoolRow(fixKey, false)};
    rows.insert(rows.end(), more.begin(), more.end());
    return GpetParameterTable(std::move(rows), {GpetMissingKey::kZero, false});
}
}  // namespace

GpetOtherObjectsItem::GpetOtherObjectsItem(const GpetOtherObjectsTraits& traits,
                                           std::initializer_list<GpetParameterRow> moreParameters)
    : GpetProfileItem(traits.typeId), fTraits(traits), fParameters(OtherObjectsTable(traits.fixKey, moreParameters)) {}

const GpetParameterTable& GpetOtherObjectsItem::Parameters() const {
    // The table belongs to the object. A static local here would be built from the first item's
    // fix key and then serve all the other items too.
    return fParameters;
}

void GpetOtherObjectsItem::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // The result is used without a null test, so NewCheck has to return a visitor for every item;
    // the same holds for NewFix below.
    GOVDefaultCheck* check = NewCheck();
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

void GpetOtherObjectsItem::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // Tested before NewFix is called, so no visitor is created that would not reach the list.
    if (!GetBoolParameter(fTraits.fixKey)) return;
    GOVDefaultChange* fix = NewFix();
    // Logging is set before the fix goes into the table, while it is still at hand with its own
    // type.
    fix->SetLogging(logging);
    GTable<GOVisitorBase*> table;
    table.Add(fix);
    VisitorListAppendTable(list, table);
}

long GpetOtherObjectsItem::ImportFromLegacyProfile(GmProfile& profile) {
    // Both legacy keys are handed to the helper together, and the lambda turns the legacy fix
    // number into a flag: 0 is off, anything else on.
    return GpetImportDocumentLegacyCheck(
        *this, profile, kOtherObjectsLegacySection, fTraits.legacyCheckKey,
        {fTraits.legacyCheckKey, fTraits.legacyFixKey},
        [&] { SetParameter(fTraits.fixKey, GValue(GpetLegacyNumber(profile, fTraits.legacyFixKey) != 0)); });
}

void GpetOtherObjectsItem::DescribeSettings(GpetItemSummary& summary) {
    summary.checkLines.Add(GLngString(int32_t(fTraits.checkLineId)));
    // The fix text comes from GetFixLineId and not straight from the traits, because for form
    // fields it depends on a setting.
    if (GetBoolParameter(fTraits.fixKey)) summary.fixLines.Add(GLngString(int32_t(GetFixLineId())));
}

// The items ---------------------------------------------------------------------------------

GpetOtherObjectsJavaScript::GpetOtherObjectsJavaScript() : GpetOtherObjectsItem(kJavaScript) {}

GpetOtherObjectsActions::GpetOtherObjectsActions() : GpetOtherObjectsItem(kActions) {}

GpetOtherObjectsThumbnails::GpetOtherObjectsThumbnails() : GpetOtherObjectsItem(kThumbnails) {}

GpetOtherObjectsBookmarks::GpetOtherObjectsBookmarks() : GpetOtherObjectsItem(kBookmarks) {}

GpetOtherObjectsArticleThreads::GpetOtherObjectsArticleThreads() : GpetOtherObjectsItem(kArticleThreads) {}

GpetOtherObjectsUnusedDestinations::GpetOtherObjectsUnusedDestinations() : GpetOtherObjectsItem(kUnusedDestinations) {}

GpetOtherObjectsMarkedContent::GpetOtherObjectsMarkedContent() : GpetOtherObjectsItem(kMarkedContent) {}

// GpetOtherObjectsFormFields ------------------------------------------------------------------

GpetOtherObjectsFormFields::GpetOtherObjectsFormFields()
    : GpetOtherObjectsItem(kFormFields, {GpetLongRow(kFlattenKey, 0)}) {}

GOVDefaultCheck* GpetOtherObjectsFormFields::NewCheck() const {
    // The check is the same whether the fix removes or flattens, as the setting changes only what
    // happens to the fields.
    return new GOVCheckMetaData(GOVSelectMetaData::kFormFields);
}

GOVDefaultChange* GpetOtherObjectsFormFields::NewFix() const {
    // Only 1 flattens; 0 and unknown values such as 2 remove the fields.
    if (GetLongParameter(kFlattenKey) == 1) return new GOVChangeFlattenFormFields;
    return new GOVRemoveFormFields;
}

long GpetOtherObjectsFormFields::GetFixLineId() const {
    // Uses the same test as NewFix, so that the summary names the change that will be made. The
    // two have to be altered together.
    return GetLongParameter(kFlattenKey) == 1 ? 202750 : 202740;
}

void GpetOtherObjectsFormFields::WriteParameters(GOPDFDict& dict) {
    GpetOtherObjectsItem::WriteParameters(dict);
    // Readers of the first version know only removal: the version says whether the stored
    // fix asks for more.
    const bool newer = GetBoolParameter(fTraits.fixKey) && GetLongParameter(kFlattenKey) != 0;
    // Written after the base call, so this value stands. With the fix on, setting 1 gives 2 and
    // setting 0 gives 1; with the fix off the version is 1 even if setting 1 is stored, as no
    // flattening is asked for.
    dict.PutInteger(GAKey(kItemVersionKey), newer ? 2 : 1);
}
