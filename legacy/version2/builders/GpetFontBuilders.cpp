/*
 * Builds the font checks and fixes of a version-2 profile: kinds of font, font names with
 * substitutes, embedding and subsetting, and artificial styles. Selections are written in postfix
 * order, operands first and then the operator that combines them, and the check or change after
 * them works on the result. Kind and style checks are collected in a scratch list and copied
 * behind one shared selection, while the name and embedding builders write straight to the
 * caller's lists. A fix needs the profile's fixes enabled, its check key and its fix key, and does
 * not suppress the check.
 */
#include "GpetFontBuilders.h"

#include <memory>

#include "GEncoding.h"
#include "GOText.h"
#include "GOVFontEmbedding.h"
#include "GOVFontKindChecks.h"
#include "GOVFontNameVisitors.h"
#include "GOVFontVisitors.h"
#include "GOVSelectInRegion.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetVisitorList.h"

namespace {

// Slots are two keys apart, so the last one, slot 7, uses 19014 and 19015 for the check and 19214
// and 19215 for the substitution.
constexpr long kFontNameSlots = 8;

void FontBuilderOperator(GpetVisitorList& list, GOVSelectOperator::Operation operation) {
    VisitorListAppendSelect(list, new GOVSelectOperator(operation));
}

// A check of the scratch list with the level and sign-off of its check key.
void FontBuilderAppendCheck(GpetVisitorList& list, const GmProfile& profile, long checkKey,
                            std::unique_ptr<GOVDefaultCheck> check) {
    // Level and sign-off are set before the move, since the pointer is empty afterwards.
    SetLegacyCheckLevel(*check, profile, checkKey);
    VisitorListAppendCheck(list, std::move(check));
}

// Appends the opening selection and clones of the scratch list's checks; nothing at all when
// the scratch list is empty.
void FontBuilderHandOver(GpetVisitorList& checks, const GpetVisitorList& scratch, const GOObjectType& type) {
    // Without this test a builder with all its keys off would still add a selection that no check
    // uses.
    if (VisitorListGetCount(scratch) == 0) return;
    VisitorListAppendSelect(checks, new GOVSelectType(type));
    // The scratch list is local to the calling builder and ends with it, so the caller's list
    // receives copies.
    VisitorListAppendClones(checks, scratch);
}

// The selections that narrow the embedding of key 21001 (fix and check alike): standard 14
// fonts (key 21002) and fonts that can be emulated (key 21003) are left out; with key 21004
// only text in the region of the box of key 21005.
void FontBuilderEmbeddingScope(GpetVisitorList& list, const GmProfile& profile) {
    // A selection must already stand in the list, because each block ends by intersecting with it.
    // For unembedded fonts with 21002 on, the sequence is: not embedded, standard 14, complement,
    // intersection, which leaves unembedded fonts outside the standard 14. The blocks are
    // independent and narrow the result further.
    if (GetLegacyFlag(profile, 21002)) {
        VisitorListAppendSelect(list, new GOVSelectFontStandard14());
        FontBuilderOperator(list, GOVSelectOperator::kComplement);
        FontBuilderOperator(list, GOVSelectOperator::kIntersection);
    }
    if (GetLegacyFlag(profile, 21003)) {
        VisitorListAppendSelect(list, new GOVSelectFontCanBeEmulated());
        FontBuilderOperator(list, GOVSelectOperator::kComplement);
        FontBuilderOperator(list, GOVSelectOperator::kIntersection);
    }
    if (GetLegacyFlag(profile, 21004)) {
        // The region is intersected directly, with no complement, because text inside it is what
        // should remain.
        VisitorListAppendSelect(list, new GOVSelectInRegion(GetLegacyPageBox(profile, 21005), true, true, false, true));
        FontBuilderOperator(list, GOVSelectOperator::kIntersection);
    }
}

// The fonts of the selected text objects are reached through their content objects.
void FontBuilderEmbedChange(GpetVisitorList& fixes, const GmProfile& profile, long mode) {
    // The union adds the parents to the current selection instead of replacing it, so the caller
    // must have finished its own selection before this call.
    VisitorListAppendSelect(fixes, new GOVSelectParentContentObject());
    FontBuilderOperator(fixes, GOVSelectOperator::kUnion);
    // The mode decides between embedding and converting; the other two arguments are the same for
    // every caller.
    auto change = std::make_unique<GOVChangeEmbedFont>(mode, true, false);
    SetLegacyFixLogging(*change, profile);
    VisitorListAppendChange(fixes, std::move(change));
}

}  // namespace

void AddFontTypeChecks(GpetVisitorList& checks, const GmProfile& profile) {
    // Checks gather here first, because whether a text selection is needed is known only after all
    // keys have been read.
    GpetVisitorList scratch;
    // TrueType and Type 1 take both extra arguments from profile keys; the remaining font types
    // below use fixed ones.
    if (GetLegacyFlag(profile, 18000))
        FontBuilderAppendCheck(
            scratch, profile, 18000,
            std::make_unique<GOVCheckFontType>(GOVSelectFontType::kTrueType, GetLegacyFlag(profile, 34004),
                                               GetLegacyFlag(profile, 34005)));
    if (GetLegacyFlag(profile, 18001))
        FontBuilderAppendCheck(
            scratch, profile, 18001,
            std::make_unique<GOVCheckFontType>(GOVSelectFontType::kType1, GetLegacyFlag(profile, 34006),
                                               GetLegacyFlag(profile, 34007)));
    if (GetLegacyFlag(profile, 18002))
        FontBuilderAppendCheck(scratch, profile, 18002,
                               std::make_unique<GOVCheckFontType>(GOVSelectFontType::kType3, true, false));
    if (GetLegacyFlag(profile, 18003))
        FontBuilderAppendCheck(scratch, profile, 18003,
                               std::make_unique<GOVCheckFontType>(GOVSelectFontType::kMultipleMaster, true, false));
    if (GetLegacyFlag(profile, 18004)) {
        // Composite is the general case and stays for any code but 0 and 1, which narrow the check
        // to one CID font type. An unknown code therefore checks more fonts, not fewer, and does
        // not mark the profile invalid.
        long type = GOVSelectFontType::kComposite;
        const int32_t code = GetLegacyInt(profile, 34008);
        if (code == 0)
            type = GOVSelectFontType::kCIDFontType2;
        else if (code == 1)
            type = GOVSelectFontType::kCIDFontType0;
        FontBuilderAppendCheck(scratch, profile, 18004, std::make_unique<GOVCheckFontType>(type, true, false));
    }
    if (GetLegacyFlag(profile, 18005))
        FontBuilderAppendCheck(
            scratch, profile, 18005,
            std::make_unique<GOVCheckFontVendor>(profile.GetString(18007), GetLegacyFlag(profile, 18006)));
    // Like the others, this check has its own key for level and sign-off, though all of them share
    // one selection.
    if (GetLegacyFlag(profile, 18008))
        FontBuilderAppendCheck(scratch, profile, 18008, std::make_unique<GOVCheckCityFonts>());
    // The one selection covers text objects of the base type and stands ahead of all checks
    // collected above.
    FontBuilderHandOver(checks, scratch, GOTextBase::GetClassType());
}

void AddFontNameVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile) {
    if (AreLegacyFixesOn(profile)) {
        GOVFontSubstitutionTable table(5);
        const GEncoding& encoding = GPlatformEncoding::GetInstance();
        for (long slot = 0; slot < kFontNameSlots; ++slot) {
            // A slot counts only if both its check and its substitution are on. Slot 2, for
            // example, needs 19004 and 19204, and maps the name in 19005 to the one in 19205.
            if (!GetLegacyFlag(profile, 19000 + 2 * slot) || !GetLegacyFlag(profile, 19200 + 2 * slot)) continue;
            // A name met twice keeps the substitute of the later slot.
            table.Set(profile.GetString(19001 + 2 * slot).GetBuffer(encoding),
                      profile.GetString(19201 + 2 * slot).GetBuffer(encoding));
        }
        // All slots share a single change, and an empty table adds neither selection nor change.
        if (!table.IsEmpty()) {
            VisitorListAppendSelect(fixes, new GOVSelectType(GOTextBase::GetClassType()));
            auto change = std::make_unique<GOVChangeSubstituteFont>(table);
            SetLegacyFixLogging(*change, profile);
            VisitorListAppendChange(fixes, std::move(change));
        }
    }

    // Remembers whether the text selection has been written; it goes in once, ahead of the first
    // active slot, and is left out when no slot is on.
    bool selected = false;
    for (long slot = 0; slot < kFontNameSlots; ++slot) {
        const long checkKey = 19000 + 2 * slot;
        // The substitution key is not consulted, so a font name is still checked when its slot
        // also has a fix.
        if (!GetLegacyFlag(profile, checkKey)) continue;
        if (!selected) {
            VisitorListAppendSelect(checks, new GOVSelectType(GOTextBase::GetClassType()));
            selected = true;
        }
        FontBuilderAppendCheck(checks, profile, checkKey,
                               std::make_unique<GOVCheckByFontName>(profile.GetString(checkKey + 1), false));
    }
}

void AddFontEmbeddingVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile) {
    // The order of the fixes is the order in the list: both removals of embedded fonts come first,
    // then embedding, then the conversion between subsets and complete fonts.
    if (AreLegacyFixesOn(profile)) {
        // This pair works on embedded OpenType fonts, the next on fonts that can be emulated. They
        // pass different flags to the same change, so they cannot be merged into one selection.
        if (GetLegacyFlag(profile, 34009) && GetLegacyFlag(profile, 34203)) {
            VisitorListAppendSelect(fixes, new GOVSelectOpenTypeEmbedded(true));
            auto unembed = std::make_unique<GOVUnEmbedFont>(false);
            SetLegacyFixLogging(*unembed, profile);
            VisitorListAppendChange(fixes, std::move(unembed));
        }
        if (GetLegacyFlag(profile, 21000) && GetLegacyFlag(profile, 21200)) {
            VisitorListAppendSelect(fixes, new GOVSelectFontCanBeEmulated());
            auto unembed = std::make_unique<GOVUnEmbedFont>(true);
            SetLegacyFixLogging(*unembed, profile);
            VisitorListAppendChange(fixes, std::move(unembed));
        }
        if (GetLegacyFlag(profile, 21001) && GetLegacyFlag(profile, 21201)) {
            // Starts from fonts that are not embedded; the scope call then removes the exceptions,
            // and has to come before the change that uses the result.
            VisitorListAppendSelect(fixes, new GOVSelectFontEmbedded(false));
            FontBuilderEmbeddingScope(fixes, profile);
            // Key 21202 chooses only how much of the font is embedded, not which fonts are.
            const long mode =
                GetLegacyFlag(profile, 21202) ? GOVChangeEmbedFont::kEmbedSubset : GOVChangeEmbedFont::kEmbed;
            FontBuilderEmbedChange(fixes, profile, mode);
        }
        if (GetLegacyFlag(profile, 21006) && GetLegacyFlag(profile, 21203)) {
            // Both branches start with these two operands and differ in how they combine them:
            // embedded and subsetted with 21007 on, embedded and not subsetted with it off.
            VisitorListAppendSelect(fixes, new GOVSelectFontEmbedded(true));
            VisitorListAppendSelect(fixes, new GOVSelectFontSubsetted());
            if (GetLegacyFlag(profile, 21007)) {
                // Subsets become complete fonts, composite fonts aside.
                FontBuilderOperator(fixes, GOVSelectOperator::kIntersection);
                // The first intersection must come before this selection, so that the complement
                // applies to composite fonts alone. The result is embedded, subsetted and not
                // composite.
                VisitorListAppendSelect(fixes, new GOVSelectFontType(GOVSelectFontType::kComposite));
                FontBuilderOperator(fixes, GOVSelectOperator::kComplement);
                FontBuilderOperator(fixes, GOVSelectOperator::kIntersection);
                FontBuilderEmbedChange(fixes, profile, GOVChangeEmbedFont::kSubsetToComplete);
            } else {
                // Complete fonts become subsets.
                FontBuilderOperator(fixes, GOVSelectOperator::kComplement);
                FontBuilderOperator(fixes, GOVSelectOperator::kIntersection);
                FontBuilderEmbedChange(fixes, profile, GOVChangeEmbedFont::kCompleteToSubset);
            }
        }
    }

    // From here on the checks are built whether or not fixes were added above. Each block opens
    // with its own selection and so does not depend on the blocks before it.
    if (GetLegacyFlag(profile, 34009)) {
        FontBuilderOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
        FontBuilderAppendCheck(checks, profile, 34009, std::make_unique<GOVCheckOpenTypeEmbedded>(false));
    }
    if (GetLegacyFlag(profile, 21000)) {
        VisitorListAppendSelect(checks, new GOVSelectFontCanBeEmulated());
        FontBuilderAppendCheck(checks, profile, 21000, std::make_unique<GOVCheckFontEmbedded>(false, false));
    }
    if (GetLegacyFlag(profile, 21001)) {
        VisitorListAppendSelect(checks, new GOVSelectFontEmbedded(false));
        // The same narrowing as in the fix, so the check reports the fonts that the fix would
        // embed.
        FontBuilderEmbeddingScope(checks, profile);
        FontBuilderAppendCheck(checks, profile, 21001, std::make_unique<GOVCheckFontEmbedded>(true, false));
    }
    if (GetLegacyFlag(profile, 21006)) {
        VisitorListAppendSelect(checks, new GOVSelectFontEmbedded(true));
        // The flag is the reverse of 21007: with the key on the check gets false, with it off
        // true. The fix reads the same key for its direction.
        FontBuilderAppendCheck(checks, profile, 21006,
                               std::make_unique<GOVCheckFontComplSubset>(!GetLegacyFlag(profile, 21007), false));
    }
    // This check has no fix of its own. It looks at embedded composite fonts, the kind that the
    // conversion to complete fonts leaves out.
    if (GetLegacyFlag(profile, 32000)) {
        VisitorListAppendSelect(checks, new GOVSelectFontEmbedded(true));
        VisitorListAppendSelect(checks, new GOVSelectFontType(GOVSelectFontType::kComposite));
        FontBuilderOperator(checks, GOVSelectOperator::kIntersection);
        FontBuilderAppendCheck(checks, profile, 32000, std::make_unique<GOVCheckFontComplSubset>(true, true));
    }
}

void AddArtificialFontStyleChecks(GpetVisitorList& checks, const GmProfile& profile) {
    GpetVisitorList scratch;
    // The two arrays are read with one index, so entry i of the keys must belong to entry i of the
    // styles: 20001, for example, is italic. A new style needs an entry in both and a higher loop
    // limit.
    static const long kStyleKeys[] = {20000, 20001, 20002};
    static const long kStyles[] = {GOVCheckFontArtificial::kBold, GOVCheckFontArtificial::kItalic,
                                   GOVCheckFontArtificial::kOutline};
    for (int i = 0; i < 3; ++i)
        if (GetLegacyFlag(profile, kStyleKeys[i]))
            FontBuilderAppendCheck(scratch, profile, kStyleKeys[i],
                                   std::make_unique<GOVCheckFontArtificial>(kStyles[i]));
    // The selection is limited to GOText here, where the font type and font name checks select
    // GOTextBase. With all three keys off nothing is added.
    FontBuilderHandOver(checks, scratch, GOText::GetClassType());
}
