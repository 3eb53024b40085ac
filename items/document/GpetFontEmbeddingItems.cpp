/*
 * Builds the visitor lists of the font embedding items. A selection is written as a sequence in
 * which operands come first and an operator follows them: complement works on the latest
 * selection, intersection and union join the latest two. The check or change that is appended
 * after the sequence then works on the result, so the order of the append calls is part of the
 * logic. Unlike the date and encoding items, the checks here are created even when the item's fix
 * is on.
 */
#include "GpetFontEmbeddingItems.h"

#include "GOVFontEmbedding.h"
#include "GOVFontVisitors.h"
#include "GOVSelectInRegion.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"
#include "GmProfile.h"
#include "GpetFontItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetItemSummaryTexts.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"

namespace {
constexpr long kCategory = 106;
constexpr long kLegacySection = 1018;

using LegacyCompanion = GpetFontLegacyCompanion;

// The common import: severity from the check key, companions copied, keys removed always.
long ImportItem(GpetProfileItem& item, GmProfile& profile, long checkKey,
                std::initializer_list<LegacyCompanion> companions) {
    // Binds the section key, so the items below pass just their check key and companions.
    return GpetImportFontLegacyCheck(item, profile, kLegacySection, checkKey, companions);
}

void Line(GTable<GLngString>& lines, long id) {
    lines.Add(GLngString(int32_t(id)));
}
}  // namespace

// GpetFontNotEmbedded ---------------------------------------------------------------------------

const GpetParameterTable& GpetFontNotEmbedded::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kExemptStandard14, false), GpetBoolRow(kExemptEmulatable, false),
                                           GpetBoolRow(kUseRegion, false), GpetLongRow(kRegionRelation, 2),
                                           GpetBoolRow(kFixOn, false), GpetLongRow(kFixForm, 0)});
    return table;
}

// Shared by check and fix, so that both apply the same exemptions and region. It leaves one
// combined selection, to which CreateFixVisitors adds further operands.
void GpetFontNotEmbedded::AppendSelection(GpetVisitorList& list) const {
    VisitorListAppendSelect(list, new GOVSelectFontEmbedded(false));
    // Computes "not embedded and not standard 14". A font that is not embedded but is one of the
    // standard 14 passes the first selection, falls out of the complement and is dropped by the
    // intersection. The next block works the same way for fonts that can be emulated.
    if (GetBoolParameter(kExemptStandard14)) {
        VisitorListAppendSelect(list, new GOVSelectFontStandard14);
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kComplement));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    }
    if (GetBoolParameter(kExemptEmulatable)) {
        VisitorListAppendSelect(list, new GOVSelectFontCanBeEmulated);
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kComplement));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    }
    if (GetBoolParameter(kUseRegion)) {
        // The stored relation is not the visitor's mode and has to be converted. DescribeSettings
        // does the same conversion, so the summary names the mode used here.
        long mode = 1;
        ConvertRegionRelation(GetLongParameter(kRegionRelation), mode);
        VisitorListAppendSelect(list, new GOVSelectInRegion(mode, true, true, false, true));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    }
}

void GpetFontNotEmbedded::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    AppendSelection(list);
    VisitorListAppendCheck(list, GpetWithSeverity(*this, new GOVCheckFontEmbedded(true, false)));
}

void GpetFontNotEmbedded::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    AppendSelection(list);
    // Adds the parent content objects by union, which keeps the fonts selected so far. An
    // intersection would narrow the selection instead.
    VisitorListAppendSelect(list, new GOVSelectParentContentObject);
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
    // Form 0 embeds the whole font, and any other value embeds a subset.
    const long mode = GetLongParameter(kFixForm) != 0 ? GOVChangeEmbedFont::kEmbedSubset : GOVChangeEmbedFont::kEmbed;
    VisitorListAppendChange(list, GpetWithLogging(logging, new GOVChangeEmbedFont(mode, true, false)));
}

long GpetFontNotEmbedded::ImportFromLegacyProfile(GmProfile& profile) {
    // The third field is true for companions that are switches and false for whole numbers. It has
    // to agree with the row type in Parameters().
    return ImportItem(*this, profile, 21001,
                      {{21002, kExemptStandard14, true},
                       {21003, kExemptEmulatable, true},
                       {21004, kUseRegion, true},
                       {21005, kRegionRelation, false},
                       {21201, kFixOn, true},
                       {21202, kFixForm, false}});
}

// Each exemption or region limit shrinks what is reported, so the stricter item is the one with
// fewer of them. If this item has none and the other exempts the standard 14 fonts, the result is
// true. If this item also exempts emulatable fonts and the other does not, neither covers the
// other and the result is false. Equal settings give false too; IsEqualTo handles those.
bool GpetFontNotEmbedded::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    bool tighter = false;
    for (long key : {long(kExemptStandard14), long(kExemptEmulatable), long(kUseRegion)}) {
        const bool mine = GetBoolParameter(key);
        const bool theirs = other.GetBoolParameter(key);
        if (theirs && !mine) tighter = true;
        if (!theirs && mine) return false;
        // Different region relations cannot be ranked, so the answer is false even if an exemption
        // already made this item tighter.
        if (key == kUseRegion && mine && theirs &&
            GetLongParameter(kRegionRelation) != other.GetLongParameter(kRegionRelation))
            return false;
    }
    return tighter;
}

bool GpetFontNotEmbedded::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    for (long key : {long(kExemptStandard14), long(kExemptEmulatable), long(kUseRegion)})
        if (GetBoolParameter(key) != other.GetBoolParameter(key)) return false;
    // The loop has shown that both items agree on kUseRegion, so testing this one is enough.
    // Without a region the relation has no effect and may differ.
    return !GetBoolParameter(kUseRegion) ||
           GetLongParameter(kRegionRelation) == other.GetLongParameter(kRegionRelation);
}

void GpetFontNotEmbedded::DescribeSettings(GpetItemSummary& summary) {
    Line(summary.checkLines, 201012);
    if (GetBoolParameter(kExemptStandard14)) Line(summary.checkLines, 201013);
    if (GetBoolParameter(kExemptEmulatable)) Line(summary.checkLines, 201014);
    if (GetBoolParameter(kUseRegion)) {
        Line(summary.checkLines, 201015);
        long mode = 1;
        ConvertRegionRelation(GetLongParameter(kRegionRelation), mode);
        summary.checkLines.Add(GetRegionRelationText(mode));
    }
    if (GetBoolParameter(kFixOn)) {
        Line(summary.fixLines, 201041);
        const long form = GetLongParameter(kFixForm);
        // The form matters to the summary only when the fix is on, which is why it is read inside
        // this block.
        if (form == 0) Line(summary.fixLines, 201018);
        if (form == 1) Line(summary.fixLines, 201019);
    }
}

// GpetFontEmbeddedOpenType ----------------------------------------------------------------------

void GpetFontEmbeddedOpenType::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendCheck(list, GpetWithSeverity(*this, new GOVCheckOpenTypeEmbedded(false)));
}

void GpetFontEmbeddedOpenType::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // Limits the change to embedded OpenType fonts. Once they are no longer embedded, their text
    // depends on a font available to the viewer.
    VisitorListAppendSelect(list, new GOVSelectOpenTypeEmbedded(true));
    VisitorListAppendChange(list, GpetWithLogging(logging, new GOVUnEmbedFont(false)));
}

// GpetFontsEmbeddedCompletely -------------------------------------------------------------------

const GpetParameterTable& GpetFontsEmbeddedCompletely::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kRequiredForm, 1), GpetBoolRow(kFixOn, false)});
    return table;
}

void GpetFontsEmbeddedCompletely::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // Being complete or a subset is a question for embedded fonts only, so the others are filtered
    // out first.
    VisitorListAppendSelect(list, new GOVSelectFontEmbedded(true));
    VisitorListAppendCheck(
        list, GpetWithSeverity(*this, new GOVCheckFontComplSubset(GetLongParameter(kRequiredForm) == 0, false)));
}

void GpetFontsEmbeddedCompletely::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    // Puts two operands in place, embedded and subsetted, which the branches below combine
    // differently.
    VisitorListAppendSelect(list, new GOVSelectFontEmbedded(true));
    VisitorListAppendSelect(list, new GOVSelectFontSubsetted);
    // Form 0 requires subsets: complete programs are the ones to change.
    long mode = GOVChangeEmbedFont::kCompleteToSubset;
    if (GetLongParameter(kRequiredForm) == 0) {
        // The complement has to come directly after the subsetted operand. The result is "embedded
        // and not a subset", the complete fonts that kCompleteToSubset then reduces.
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kComplement));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    } else {
        // Here the result is "embedded and a subset", and the next three visitors take the
        // composite fonts out again. A subsetted composite font is therefore not changed by this
        // fix, although the check does not exclude it.
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
        VisitorListAppendSelect(list, new GOVSelectFontType(GOVSelectFontType::kComposite));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kComplement));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
        mode = GOVChangeEmbedFont::kSubsetToComplete;
    }
    VisitorListAppendSelect(list, new GOVSelectParentContentObject);
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
    VisitorListAppendChange(list, GpetWithLogging(logging, new GOVChangeEmbedFont(mode, true, false)));
}

long GpetFontsEmbeddedCompletely::ImportFromLegacyProfile(GmProfile& profile) {
    return ImportItem(*this, profile, 21006, {{21007, kRequiredForm, false}, {21203, kFixOn, true}});
}

bool GpetFontsEmbeddedCompletely::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // Compares the required form alone, so items that differ only in their fix switch are equal.
    return GetLongParameter(kRequiredForm) == other.GetLongParameter(kRequiredForm);
}

void GpetFontsEmbeddedCompletely::DescribeSettings(GpetItemSummary& summary) {
    Line(summary.checkLines, 201017);
    const long form = GetLongParameter(kRequiredForm);
    if (form == 0) Line(summary.checkLines, 201042);
    if (form == 1) Line(summary.checkLines, 201043);
    if (GetBoolParameter(kFixOn))
        summary.fixLines.Add(form == 0 ? GLngString(201046) : form == 1 ? GLngString(201045) : GLngString());
}

// GpetFontsEmbeddedAcrobatFont ------------------------------------------------------------------

void GpetFontsEmbeddedAcrobatFont::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectFontCanBeEmulated);
    // The first argument is the opposite of the one in GpetFontNotEmbedded: there a missing font
    // program is reported, here an embedded one that could be emulated.
    VisitorListAppendCheck(list, GpetWithSeverity(*this, new GOVCheckFontEmbedded(false, false)));
}

void GpetFontsEmbeddedAcrobatFont::AppendFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // The same selection as in the check, so the fix un-embeds among the fonts the check looks at.
    VisitorListAppendSelect(list, new GOVSelectFontCanBeEmulated);
    VisitorListAppendChange(list, GpetWithLogging(logging, new GOVUnEmbedFont(true)));
}

// GpetFontsEmbeddedForComposite -----------------------------------------------------------------

void GpetFontsEmbeddedForComposite::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectFontEmbedded(true));
    VisitorListAppendSelect(list, new GOVSelectFontType(GOVSelectFontType::kComposite));
    // Narrows the selection to fonts that are both embedded and composite.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    // The first argument is what GpetFontsEmbeddedCompletely passes for form 0, where subsets are
    // required.
    VisitorListAppendCheck(list, GpetWithSeverity(*this, new GOVCheckFontComplSubset(true, true)));
}

long GpetFontsEmbeddedForComposite::ImportFromLegacyProfile(GmProfile& profile) {
    // No companions: apart from the severity there is nothing to take over.
    return ImportItem(*this, profile, 32000, {});
}

void GpetFontsEmbeddedForComposite::DescribeSettings(GpetItemSummary& summary) {
    Line(summary.checkLines, 201020);
}
