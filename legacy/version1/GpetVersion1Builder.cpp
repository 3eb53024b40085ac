/*
 * Turns the keys of a version 1 profile into visitors appended to a GOVTable, in a fixed order of
 * steps. A typical step reads a level key, then the detail keys that its check or fix needs.
 * Selections are visitors too: Select and Op calls build up a set of objects for the Check or Fix
 * appended after them, so the order of the appends matters. BuildVersion1Visitors is the entry and
 * adds the document and text steps before the colour and object steps.
 */
#include "GpetVersion1Builder.h"

#include <algorithm>
#include <memory>

#include "GEncoding.h"
#include "GOPage.h"
#include "GOText.h"
#include "GOContentPostScript.h"
#include "GOVCheckDiffPageBoxes.h"
#include "GOVCheckPS.h"
#include "GOVColorRangeVisitors.h"
#include "GOVCompression.h"
#include "GOVDefaultRemove.h"
#include "GOVDocInfoVisitors.h"
#include "GOVDocumentProperties.h"
#include "GOVFontEmbedding.h"
#include "GOVFontKindChecks.h"
#include "GOVFontNameVisitors.h"
#include "GOVFontVisitors.h"
#include "GOVLineWidthVisitors.h"
#include "GOVOverprintVisitors.h"
#include "GOVPDFVersionVisitors.h"
#include "GOVPageCountVisitors.h"
#include "GOVPageSizeVisitors.h"
#include "GOVSelectType.h"
#include "GOVStreamEncoding.h"
#include "GmProfile.h"
#include "GpetLegacyProfiles.h"
#include "GpetVersion1BuilderSupport.h"
#include "GpetVersion1Keys.h"

namespace GpetVersion1Document {

using namespace GpetVersion1Add;
using Operation = GOVSelectOperator::Operation;

// A rectangle at the default origin with the size stored under the key.
GRect RectOfSizeKey(const GmProfile& profile, long key) {
    const GSizeBase<double> size = ParseVersion1Size(profile.GetString(key));
    return GRect(0, 0, size.width, size.height);
}

void SelectText(GOVTable& table) {
    Select(table, std::make_unique<GOVSelectType>(GOTextBase::GetClassType()));
}

// Steps 2 to 11: version, compression, data format, flags, information and permissions.
void AddDocumentChecks(GOVTable& table, const GmProfile& profile) {
    const long version = GetVersion1Int(profile, 11000);
    if (IsVersion1Check(version)) {
        // The stored code counts only from 1 to 3; with 0 or 4, for example, no check is added
        // although its level is on.
        const long code = GetVersion1Int(profile, 11001);
        if (code >= 1 && code <= 3) Check(table, version, std::make_unique<GOVCheckPDFVersion>(code, 2));
    }
    const long compression = GetVersion1Int(profile, 11002);
    if (IsVersion1Check(compression)) Check(table, compression, std::make_unique<GOVCheckModernCompression>(false));
    const long dataFormat = GetVersion1Int(profile, 11003);
    if (IsVersion1Check(dataFormat)) {
        // Tested before the cast to DocDataFormat, so a profile number other than 1 or 2 never
        // becomes an enum value.
        const long format = GetVersion1Int(profile, 11004);
        if (format == 1 || format == 2)
            Check(table, dataFormat,
                  std::make_unique<GOVCheckDocDataFormat>(GOVCheckDocDataFormat::DocDataFormat(format)));
    }
    const long flag2 = GetVersion1Int(profile, 11005);
    if (IsVersion1Check(flag2)) Check(table, flag2, std::make_unique<GOVCheckDocumentFlags>(2, true));
    const long flag1 = GetVersion1Int(profile, 11006);
    if (IsVersion1Check(flag1)) Check(table, flag1, std::make_unique<GOVCheckDocumentFlags>(1, true));
    const long info = GetVersion1Int(profile, 11007);
    if (IsVersion1Check(info)) {
        // The old format's one information check: a Producer that names the old PDF writer.
        const char kWriter[] = "Acrobat PDFWriter";
        // sizeof counts the closing zero, 18 bytes for 17 characters; taking one off keeps that
        // zero out of the text to look for.
        const GString text(kWriter, sizeof(kWriter) - 1, GPlatformEncoding::GetInstance());
        Check(table, info,
              std::make_unique<GOVCheckInfoString>(GOVDocInfoSupport::kProducer, GOVDocInfoSupport::kContainsAny, false,
                                                   text));
    }
    const struct {
        long key, flagKey, permission;
    } permissions[] = {{11008, 11009, 1}, {11010, 11011, 4}, {11012, 11013, 5}, {11014, 11015, 6}};
    // The rows are independent of each other. With 11010 at 3 and 11011 at 1, the second row adds
    // a check of level 3 for permission 4 with true; another value under 11011 passes false.
    for (const auto& p : permissions) {
        const long level = GetVersion1Int(profile, p.key);
        if (IsVersion1Check(level))
            Check(table, level,
                  std::make_unique<GOVCheckDocPermissions>(p.permission, GetVersion1Int(profile, p.flagKey) == 1));
    }
}

// Steps 12 to 17: empty pages, page count, page sizes, page boxes and PostScript.
void AddPageChecks(GOVTable& table, const GmProfile& profile) {
    // One level key chooses between the check and the fix, so a profile gets at most one of them.
    // The second argument of Fix is the logging flag: level 4 turns it on, the other fix levels
    // leave it off.
    const long empty = GetVersion1Int(profile, 12000);
    if (IsVersion1Check(empty))
        Check(table, empty, std::make_unique<GOVCheckEmptyPages>(false, 1));
    else if (IsVersion1Fix(empty))
        Fix(table, empty == 4, std::make_unique<GOVRemoveEmptyPages>(false, 1));

    const long count = GetVersion1Int(profile, 12001);
    if (IsVersion1Check(count)) {
        const long comparison = GetVersion1Int(profile, 12002);
        // Maps the stored comparison to the operator number that GOVCheckNumPages takes: 1 gives
        // 1, 2 gives 3, and everything else, 0 included, gives 6.
        const long op = comparison == 1 ? 1 : comparison == 2 ? 3 : 6;
        Check(table, count, std::make_unique<GOVCheckNumPages>(op, GetVersion1Int(profile, 12003)));
    }

    const long sameSize = GetVersion1Int(profile, 12004);
    if (IsVersion1Check(sameSize)) {
        Check(table, sameSize, std::make_unique<GOVCheckPagesSameSize>(1));
        // This check and the page box change below depend on the same-size check: with 12004 off,
        // neither 12005 nor 12007 is read.
        const long size = GetVersion1Int(profile, 12005);
        if (IsVersion1Check(size))
            Check(table, size,
                  std::make_unique<GOVCheckPageBox>(1, RectOfSizeKey(profile, 12006), true, GOPage::AbsolutePrecision));
        const long setSize = GetVersion1Int(profile, 12007);
        // This key has a scale of its own: 1 means no change, 2 changes with logging, and other
        // values change without it. The transform key is read for values above 1; lower ones pass
        // 0.
        if (setSize != 1) {
            const long transform = setSize > 1 ? GetVersion1Int(profile, 12009) : 0;
            Fix(table, setSize == 2,
                std::make_unique<GOVChangePageBox>(1, RectOfSizeKey(profile, 12008), transform, false, 0.1, true, false,
                                                   true, false));
        }
    }

    const long trimSize = GetVersion1Int(profile, 12011);
    if (IsVersion1Check(trimSize))
        Check(table, trimSize,
              std::make_unique<GOVCheckPageBox>(4, RectOfSizeKey(profile, 12012), true, GOPage::AbsolutePrecision));

    const long difference = GetVersion1Int(profile, 12013);
    if (IsVersion1Check(difference))
        Check(table, difference,
              std::make_unique<GOVCheckDiffPageBoxes>(GOPage::kArtBox, GOPage::kTrimBox,
                                                      ParseVersion1Size(profile.GetString(12014))));

    const long postScript = GetVersion1Int(profile, 12010);
    if (IsVersion1Check(postScript)) {
        // The old format gives its PostScript check no level of its own: 2 and 3 build the same.
        table.Append(std::make_unique<GOVCheckPS>());
    } else if (IsVersion1Fix(postScript)) {
        // Both PostScript types go into one type set, so a single selection covers them and no
        // union is needed before the removal.
        GOObjectType types = GOPSXObject::GetClassType();
        types |= GOInlinePS::GetClassType();
        Select(table, std::make_unique<GOVSelectType>(types));
        Fix(table, postScript == 4, std::make_unique<GOVDefaultRemove>(false));
    }
}

// Step 19: the font substitution pairs, names as UTF-16.
void AddFontSubstitution(GOVTable& table, const GmProfile& profile) {
    // Here 1 is off and 2 is the value that logs, unlike the fixes that log at 4.
    const long fix = GetVersion1Int(profile, 13000);
    if (fix == 1) return;
    GOVFontSubstitutionTable pairs;
    const GEncoding& unicode = GUnicodeEncoding::GetInstance();
    // A pair takes two keys in a row, and the first gap ends the list. From a first key K, the
    // pairs sit at K and K + 1, then K + 2 and K + 3; if K + 2 is missing, a pair at K + 4 is not
    // reached.
    for (long key = GpetVersion1Key::kFirstFontPair; profile.Has(key); key += 2)
        pairs.Set(profile.GetString(key).GetBuffer(unicode), profile.GetString(key + 1).GetBuffer(unicode));
    if (pairs.GetSize() == 0) return;
    Fix(table, fix == 2, std::make_unique<GOVChangeSubstituteFont>(pairs, GOVChangeSubstituteFont::kUnicodeNames));
}

// Step 20: font embedding, all fonts first, else by kind of font.
void AddFontEmbedding(GOVTable& table, const GmProfile& profile) {
    // A check or fix for all fonts returns early, so the narrower keys 13101 to 13103 count only
    // when this level is neither.
    const long all = GetVersion1Int(profile, 13100);
    if (IsVersion1Check(all)) {
        Check(table, all, std::make_unique<GOVCheckFontEmbedded>(true, false));
        return;
    }
    if (IsVersion1Fix(all)) {
        // Intersects the text with the complement of the embedded fonts, so the fix gets only text
        // whose font is not embedded.
        SelectText(table);
        Select(table, std::make_unique<GOVSelectFontEmbedded>(true));
        Op(table, Operation::kComplement);
        Op(table, Operation::kIntersection);
        Fix(table, all == 4, std::make_unique<GOVChangeEmbedFont>(0, true, false));
        return;
    }

    const long outsideStandard = GetVersion1Int(profile, 13101);
    if (IsVersion1Check(outsideStandard) || IsVersion1Fix(outsideStandard)) {
        SelectText(table);
        Select(table, std::make_unique<GOVSelectFontStandard14>());
        Op(table, Operation::kComplement);
        // The check merges two sets, text and fonts outside the standard 14, with one
        // intersection. The fix adds a third set, fonts not embedded, and so needs two.
        if (IsVersion1Check(outsideStandard)) {
            Op(table, Operation::kIntersection);
            Check(table, outsideStandard, std::make_unique<GOVCheckFontEmbedded>(true, true));
        } else {
            Select(table, std::make_unique<GOVSelectFontEmbedded>(true));
            Op(table, Operation::kComplement);
            Op(table, Operation::kIntersection);
            Op(table, Operation::kIntersection);
            Fix(table, outsideStandard == 4, std::make_unique<GOVChangeEmbedFont>(0, true, false));
        }
    }

    const long notEmulated = GetVersion1Int(profile, 13102);
    if (IsVersion1Check(notEmulated) || IsVersion1Fix(notEmulated)) {
        SelectText(table);
        Select(table, std::make_unique<GOVSelectFontStandard14>());
        Op(table, Operation::kComplement);
        Select(table, std::make_unique<GOVSelectFontCanBeEmulated>());
        Op(table, Operation::kComplement);
        // The Op count follows the number of sets: text, not standard 14 and not emulated need two
        // intersections, and the fix adds not embedded and needs three. Adding or removing a
        // Select means changing the intersections too, or the sets no longer merge into one.
        if (IsVersion1Check(notEmulated)) {
            Op(table, Operation::kIntersection);
            Op(table, Operation::kIntersection);
            Check(table, notEmulated, std::make_unique<GOVCheckFontEmbedded>(true, true));
        } else {
            Select(table, std::make_unique<GOVSelectFontEmbedded>(true));
            Op(table, Operation::kComplement);
            Op(table, Operation::kIntersection);
            Op(table, Operation::kIntersection);
            Op(table, Operation::kIntersection);
            Fix(table, notEmulated == 4, std::make_unique<GOVChangeEmbedFont>(1, true, false));
        }
    }

    const long emulated = GetVersion1Int(profile, 13103);
    if (IsVersion1Check(emulated)) {
        Select(table, std::make_unique<GOVSelectFontCanBeEmulated>());
        Check(table, emulated, std::make_unique<GOVCheckFontEmbedded>(false, false));
    } else if (IsVersion1Fix(emulated)) {
        Select(table, std::make_unique<GOVSelectFontCanBeEmulated>());
        // The embedded set is not complemented here, because only a font that is embedded can be
        // unembedded.
        Select(table, std::make_unique<GOVSelectFontEmbedded>(true));
        Op(table, Operation::kIntersection);
        Fix(table, emulated == 4, std::make_unique<GOVUnEmbedFont>(true));
    }
}

// Steps 21 to 23: subsets, font types and artificial styles.
void AddFontKindChecks(GOVTable& table, const GmProfile& profile) {
    const long subset = GetVersion1Int(profile, 13104);
    const bool reportComplete = GetVersion1Int(profile, 13105) == 2;
    if (IsVersion1Check(subset)) {
        Select(table, std::make_unique<GOVSelectFontEmbedded>(true));
        Check(table, subset, std::make_unique<GOVCheckFontComplSubset>(reportComplete, false));
    } else if (IsVersion1Fix(subset)) {
        Select(table, std::make_unique<GOVSelectFontEmbedded>(true));
        Select(table, std::make_unique<GOVSelectFontSubsetted>());
        Op(table, Operation::kIntersection);
        Fix(table, subset == 4, std::make_unique<GOVChangeEmbedFont>(2, true, false));
    }

    const struct { long key, type; } fontTypes[] = {{13106, 2}, {13107, 5}, {13108, 4}, {13109, 3}};
    long levels[4];
    for (int i = 0; i < 4; ++i) levels[i] = GetVersion1CheckLevel(profile, fontTypes[i].key);
    // The text selection is added once, and only when at least one type is on. Levels 1, 3, 1 and
    // 2 give one selection, then a check of type 5 at level 3 and one of type 3 at level 2.
    if (*std::max_element(levels, levels + 4) > 1) {
        SelectText(table);
        for (int i = 0; i < 4; ++i)
            if (levels[i] > 1)
                Check(table, levels[i], std::make_unique<GOVCheckFontType>(fontTypes[i].type, true, false));
    }

    const long bold = GetVersion1CheckLevel(profile, 13110);
    const long italic = GetVersion1CheckLevel(profile, 13111);
    const long third = GetVersion1CheckLevel(profile, 13112);
    if (bold > 1 || italic > 1) {
        SelectText(table);
        if (bold > 1) Check(table, bold, std::make_unique<GOVCheckFontArtificial>(1));
        if (italic > 1) Check(table, italic, std::make_unique<GOVCheckFontArtificial>(2));
    }
    if (third > 1) Check(table, third, std::make_unique<GOVCheckFontArtificial>(3));
}

// One text colour group of steps 26 and 27 for a target (1 fill, 2 stroke).
void AddTextColourGroup(GOVTable& table, bool black, long target, bool logging) {
    // The text set goes in first and three colour ranges follow. Two unions merge the ranges into
    // one set and the intersection then cuts it with the text, so four sets and three Ops leave
    // one. Intersecting earlier would restrict only one of the ranges to text.
    SelectText(table);
    if (black) {
        // Black is a fourth component of at least 0.95 whatever the other three are, or values of
        // at most 0.05 in a three-component or one-component colour. A fourth component of 0.97
        // matches, 0.9 does not.
        Select(table, std::make_unique<GOVSelectColorRange>(0, 1, 0, 1, 0, 1, 0.95, 1, target, false, false));
        Select(table, std::make_unique<GOVSelectColorRange>(0, 0.05, 0, 0.05, 0, 0.05, target, 513));
        Select(table, std::make_unique<GOVSelectColorRange>(0, 0.05, target, 520));
    } else {
        // White reverses the limits: four components of at most 0.05, or three or one of at least
        // 0.95.
        Select(table, std::make_unique<GOVSelectColorRange>(0, 0.05, 0, 0.05, 0, 0.05, 0, 0.05, target, false, false));
        Select(table, std::make_unique<GOVSelectColorRange>(0.95, 1, 0.95, 1, 0.95, 1, target, 513));
        Select(table, std::make_unique<GOVSelectColorRange>(0.95, 1, target, 520));
    }
    Op(table, Operation::kUnion);
    Op(table, Operation::kUnion);
    Op(table, Operation::kIntersection);
    const long request = black ? kOverprintOnMode1 : kOverprintOff;
    const long purpose = black ? GOVChangeOverprint::kBlackText : GOVChangeOverprint::kWhiteText;
    // The request goes to the side whose colour was selected, fill or stroke, and the other side
    // stays as it is. Text with a black fill and a red stroke thus keeps its stroke overprint.
    if (target == 1)
        Fix(table, logging, std::make_unique<GOVChangeOverprint>(request, kOverprintAsIs, purpose));
    else
        Fix(table, logging, std::make_unique<GOVChangeOverprint>(kOverprintAsIs, request, purpose));
}

// Steps 24 to 27: text point sizes and the overprint of black and white text.
void AddTextVisitors(GOVTable& table, const GmProfile& profile) {
    const long pointSize = GetVersion1Int(profile, 13500);
    if (IsVersion1Check(pointSize)) {
        const double size = GetVersion1Real(profile, 13501);
        // Starts again from all objects, so a selection left by the font steps does not narrow
        // this check.
        Op(table, Operation::kNewSelectionOfAll);
        Check(table, pointSize, std::make_unique<GOVCheckTextPointSize>(size, 1, -1));
    }
    const long platesSize = GetVersion1Int(profile, 13502);
    if (IsVersion1Check(platesSize)) {
        const long plates = GetVersion1Int(profile, 13503);
        const double size = GetVersion1Real(profile, 13504);
        Select(table, std::make_unique<GOVSelectNumOfColorPlates>(5, plates, true, true));
        Check(table, platesSize, std::make_unique<GOVCheckTextPointSize>(size, 3, plates));
    }
    const long blackText = GetVersion1Int(profile, 13505);
    // Both text keys log at 2, and higher values fix without logging. Fill and stroke each get
    // their own group, so one key adds two fixes.
    if (blackText > 1)
        for (long target : {1L, 2L}) AddTextColourGroup(table, true, target, blackText == 2);
    const long whiteText = GetVersion1Int(profile, 13506);
    if (whiteText > 1)
        for (long target : {1L, 2L}) AddTextColourGroup(table, false, target, whiteText == 2);
}

}  // namespace GpetVersion1Document

void AddVersion1DocumentAndTextVisitors(GOVTable& table, const GmProfile& profile) {
    using namespace GpetVersion1Document;
    // The page steps can end with only PostScript objects selected, so the font and text steps get
    // a StepsOnAllObjects call of their own instead of joining this list.
    StepsOnAllObjects(table, profile, {AddDocumentChecks, AddPageChecks});  // from step 1
    StepsOnAllObjects(table, profile,
                      {AddFontSubstitution, AddFontEmbedding, AddFontKindChecks, AddTextVisitors});  // from step 18
}

void BuildVersion1Visitors(GOVTable& table, GmProfile* profile) {
    // A null profile leaves the table as it was; past this line the steps can take the profile by
    // reference.
    if (!profile) return;
    AddVersion1DocumentAndTextVisitors(table, *profile);
    AddVersion1ColourAndObjectVisitors(table, *profile);
}
