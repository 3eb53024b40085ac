/*
 * Builds the visitor runs with which five colour and image fixes bring a file towards a PDF/X or
 * PDF/A standard. Each run selects objects, calls an annotation helper with the standard version,
 * and appends the changes that the parameters ask for. The version and the PDF/X flag given at
 * creation also choose the filters to replace, the transfer function rules and, for most items,
 * the old profile keys to import. The same parameters drive the visitors and the summary lines, so
 * both must read them alike.
 */
#include "GpetColourStandardFixes.h"

#include <initializer_list>
#include <vector>

#include "GAFilter.h"
#include "GOPDFXSupport.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVColorRemapData.h"
#include "GOVImageCompression.h"
#include "GOVImageVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVSpotNameVisitors.h"
#include "GOVTransparencyVisitors.h"
#include "GmProfile.h"
#include "GpetColorRemapEntries.h"
#include "GpetDocumentItemSupport.h"
#include "GpetItemIdentities.h"
#include "GpetItemSummaryTexts.h"
#include "GpetProfileItemManager.h"
#include "GpetStandardFixSupport.h"
#include "GpetVisitorList.h"

namespace {

namespace Mask = GOVImageFilterMask;

// Summary texts.
enum : int32_t {
    kSumImageCompression = 204293,
    kSumJPEG = 202271,
    kSumJPEGQuality = 204294,
    kSumQualityFirst = 202281,  // quality levels 0 to 4
    kSumFlate = 202246,
    kSum1BitCompression = 204301,
    kSumCCITT = 202249,
    kSumTransferCurves = 204302,
    kSumApplyTransfer = 201675,
    kSumRemoveTransfer = 201677,
    kSumConvertFirst = 204261,  // one line per conversion flag, in key order
    kSumRemoveTransparency = 201931,
};

// The fixes recompress the images whose filters the standard forbids: in a PDF/X-4 file only
// LZW images; for the older standards the caller's mask (LZW, JBIG2 and JPEG 2000).
long RecompressMask(const GpetPDFStandardsFixesItem& fix, long olderMask) {
    // The masks are bits joined with or. For PDF/X version 4 or 5 a JBIG2 image is therefore not
    // picked, while a PDF/A item uses the whole older mask.
    const long version = fix.GetStandardVersion();
    return fix.IsPDFX() && (version == 4 || version == 5) ? long(Mask::kLZW) : olderMask;
}

void AddLine(GpetItemSummary& summary, int32_t id) {
    summary.fixLines.Add(GLngString(id));
}

// The line of a choice setting: the id at the setting's place in the list (none for a setting
// outside it).
void AddChoiceLine(GpetItemSummary& summary, long setting, std::initializer_list<int32_t> ids) {
    if (setting >= 0 && setting < long(ids.size())) AddLine(summary, ids.begin()[setting]);
}

using GpetStandardFixSupport::AppendChange;
using GpetStandardFixSupport::ImportLegacyFix;

using Keys = std::vector<long>;

// The keys of an older profile that a fix reads: those of the PDF/X or of the PDF/A section.
const Keys& LegacyKeys(bool isPDFX, const Keys& pdfx, const Keys& pdfa) {
    // Returns a reference to one of its arguments, so callers pass static lists that outlive the
    // call. Both lists must have the same order, because most callers pick keys by position.
    return isPDFX ? pdfx : pdfa;
}

// Whether a key of the list holds a number other than 0 (read in list order).
bool AnyLegacyKeySet(GmProfile& profile, const Keys& keys) {
    for (long key : keys)
        if (GpetLegacyNumber(profile, key) != 0) return true;
    return false;
}

// The number is stored without a range test, so the code that reads the parameter has to handle
// unknown values.
void TakeLegacyLong(GpetProfileItem& item, GmProfile& profile, long legacyKey, long key) {
    item.SetParameter(key, GValue(GpetLegacyNumber(profile, legacyKey)));
}

void TakeLegacyBool(GpetProfileItem& item, GmProfile& profile, long legacyKey, long key) {
    item.SetParameter(key, GValue(GpetLegacyNumber(profile, legacyKey) != 0));
}

template <class Fix>
GpetPDFStandardsFixesItem* Create(long version, bool isPDFX) {
    return new Fix(version, isPDFX);
}

}  // namespace

// GpetFixImageCompression ------------------------------------------------------------------

const GpetParameterTable& GpetFixImageCompression::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kMethod, 1), GpetLongRow(kQuality, 0)});
    return table;
}

// A higher level means lower quality: level 1 gives 75 and level 4 gives 5. A level outside 0 to 4
// gives 100, the same as level 0.
long GpetFixImageCompression::JPEGQuality(long level) {
    static const long kQualities[] = {100, 75, 50, 25, 5};
    return level >= 0 && level <= 4 ? kQualities[level] : 100;
}

void GpetFixImageCompression::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const long forbidden = Mask::kLZW | Mask::kJBIG2 | Mask::kJPX;
    // The selections combine in postfix order: filter, colour, grey, then the union of the last
    // two, then the intersection with the filter selection. With the operators swapped, colour
    // would be intersected with grey first.
    VisitorListAppendSelect(list, new GOVSelectImageByFilterType(RecompressMask(*this, forbidden), false));
    VisitorListAppendSelect(list, new GOVSelectImageType(GOVSelectImageType::kColor));
    VisitorListAppendSelect(list, new GOVSelectImageType(GOVSelectImageType::kGray));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    AddAnnotationSelectionForVersion4Or5(list, GetStandardVersion());

    // Stays a default filter when the method is neither 0 nor 1; the change is appended in that
    // case too.
    GAFilter filter;
    switch (GetLongParameter(kMethod)) {
        case 0:
            filter = GADCTFilter(GDCTEnums::kColorTransformDefault, 0, 0, 1, JPEGQuality(GetLongParameter(kQuality)));
            break;
        case 1:
            filter = GAFlateFilter(1, 1, 1, 8);
            break;
        default:
            break;
    }
    // The filter takes the first two places and the first two flags are on. The 1-bit item uses
    // the third place and the third flag, so the two changes do not set the same entries.
    AppendChange(
        list,
        new GOVChangeImageCompression(filter, filter, GAFilter(), GAFilter(), GAFilter(), true, true, false, false),
        logging);
}

long GpetFixImageCompression::ImportFromLegacyProfile(GmProfile& profile) {
    // Position gives the meaning: switch, method, quality. For PDF/X, 37213 decides whether the
    // fix is imported, and 37214 and 37215 supply its settings.
    static const Keys kPDFX = {37213, 37214, 37215}, kPDFA = {40213, 40214, 40215};
    const Keys& keys = LegacyKeys(IsPDFX(), kPDFX, kPDFA);
    return ImportLegacyFix(profile, GpetLegacyNumber(profile, keys[0]) != 0, keys, [&] {
        TakeLegacyLong(*this, profile, keys[1], kMethod);
        TakeLegacyLong(*this, profile, keys[2], kQuality);
    });
}

void GpetFixImageCompression::DescribeSettings(GpetItemSummary& summary) {
    AddLine(summary, kSumImageCompression);
    switch (GetLongParameter(kMethod)) {
        case 0: {
            AddLine(summary, kSumJPEG);
            AddLine(summary, kSumJPEGQuality);
            const long level = GetLongParameter(kQuality);
            // Levels outside 1 to 4 use the first text, matching the fallback to 100 in
            // JPEGQuality: level 3 gives 202284 and level 9 gives 202281.
            AddLine(summary, kSumQualityFirst + int32_t(level >= 1 && level <= 4 ? level : 0));
            break;
        }
        case 1:
            AddLine(summary, kSumFlate);
            break;
        default:
            break;
    }
}

// GpetFix1BitImageCompression --------------------------------------------------------------

const GpetParameterTable& GpetFix1BitImageCompression::Parameters() const {
    // Method numbers differ from the colour and grey item: 0 means Flate here but JPEG there.
    static const GpetParameterTable table({GpetLongRow(kMethod, 0)});
    return table;
}

void GpetFix1BitImageCompression::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    // JPEG 2000 is not in this mask, unlike the one for colour and grey images.
    const long forbidden = Mask::kLZW | Mask::kJBIG2;
    VisitorListAppendSelect(list, new GOVSelectImageByFilterType(RecompressMask(*this, forbidden), false));
    VisitorListAppendSelect(list, new GOVSelectImageType(GOVSelectImageType::kOneBit));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    // Text and paths are joined after the intersection, so the filter test does not narrow them.
    // The union expects this call to leave exactly one selection.
    VisitorListAppendTextAndPathSelection(list);
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
    AddAnnotationSelectionForVersion4Or5(list, GetStandardVersion());

    GAFilter filter;
    // Every method other than 0 ends up as CCITT, so a filter is set in each case.
    if (GetLongParameter(kMethod) == 0)
        filter = GAFlateFilter(1, 1, 1, 8);
    else
        filter = GACCITTFilter(0, false, false, 1728, 0, true, false, 0);
    AppendChange(list,
                 new GOVChangeImageCompression(GAFilter(), GAFilter(), filter, GAFilter(), GAFilter(), false, false,
                                               true, false),
                 logging);
}

long GpetFix1BitImageCompression::ImportFromLegacyProfile(GmProfile& profile) {
    static const Keys kPDFX = {37216, 37217}, kPDFA = {40216, 40217};
    const Keys& keys = LegacyKeys(IsPDFX(), kPDFX, kPDFA);
    return ImportLegacyFix(profile, GpetLegacyNumber(profile, keys[0]) != 0, keys,
                           [&] { TakeLegacyLong(*this, profile, keys[1], kMethod); });
}

void GpetFix1BitImageCompression::DescribeSettings(GpetItemSummary& summary) {
    AddLine(summary, kSum1BitCompression);
    AddChoiceLine(summary, GetLongParameter(kMethod), {kSumFlate, kSumCCITT});
}

// GpetFixTransferCurves --------------------------------------------------------------------

const GpetParameterTable& GpetFixTransferCurves::Parameters() const {
    static const GpetParameterTable table({GpetLongRow(kMode, 1)});
    return table;
}

void GpetFixTransferCurves::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const long version = GetStandardVersion();
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    AddAnnotationSelectionForVersion4Or5(list, version);
    const long mode = GetLongParameter(kMode);
    // Mode 1 passes through both blocks: the curves are applied first and then removed, since
    // removing them first would leave nothing to apply. Mode 0 just removes them. Another mode
    // adds no change, though the selections above are still appended.
    if (mode == 1)
        AppendChange(list, new GOVChangeApplyTR(GOVChangeApplyTR::eAllObjects, GOVPrepressSupport::kSpotThroughGray),
                     logging);
    if (mode == 0 || mode == 1) {
        // The later standards (PDF/X-4 and the PDF/A parts that follow its rules) have rules of
        // their own for transfer functions.
        const bool laterRules =
            version == 4 || version == 5 ||
            (!IsPDFX() && GOPDFXSupport::GetPDFAParentVersion(version) == GOPDFXSupport::kPDFAPart2Rules);
        // A PDF/X version 3 item gets the earlier rules, a PDF/A item whose parent is part 2 the
        // later ones. The parent version is looked up for PDF/A alone.
        AppendChange(list,
                     new GOVChangeRemoveTR(laterRules ? GOVTransferSupport::kStandardLaterRules
                                                      : GOVTransferSupport::kStandardEarlierRules),
                     logging);
    }
}

long GpetFixTransferCurves::ImportFromLegacyProfile(GmProfile& profile) {
    static const Keys kPDFX = {37240, 37239}, kPDFA = {40253, 40252};
    // Either key being set brings the fix in, because the mode itself may be 0: 37240 at 1 with
    // 37239 at 0 imports mode 0, which removes the curves. The mode is read from the second key,
    // not the first.
    const Keys& keys = LegacyKeys(IsPDFX(), kPDFX, kPDFA);
    return ImportLegacyFix(profile, AnyLegacyKeySet(profile, keys), keys,
                           [&] { TakeLegacyLong(*this, profile, keys[1], kMode); });
}

void GpetFixTransferCurves::DescribeSettings(GpetItemSummary& summary) {
    AddLine(summary, kSumTransferCurves);
    AddChoiceLine(summary, GetLongParameter(kMode), {kSumRemoveTransfer, kSumApplyTransfer});
}

// GpetFixConvertColor ----------------------------------------------------------------------

const GpetParameterTable& GpetFixConvertColor::Parameters() const {
    static const GpetParameterTable table({GpetBoolRow(kRGB, false), GpetBoolRow(kCalibrated, false),
                                           GpetBoolRow(kLab, false), GpetBoolRow(kICC, false),
                                           GpetBoolRow(kAlternateToCMYK, true)});
    return table;
}

// Makes up to two runs, one for the remapped colour spaces and one for the alternates. Each starts
// with a new selection of everything, so the second does not depend on what the first left.
void GpetFixConvertColor::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    using R = GOVColorRemapData;
    // The colour spaces each flag converts to CMYK, in entry order (kSpaceNone: no more).
    const struct {
        long key;
        // Two places suffice for the calibrated flag, the widest group. Unused places name
        // kSpaceNone explicitly because the loop below compares with it.
        long spaces[2];
    } kGroups[] = {
        {kRGB, {R::kDeviceRGB, R::kSpaceNone}},
        {kCalibrated, {R::kCalRGB, R::kCalGray}},
        {kLab, {R::kLab, R::kSpaceNone}},
        {kICC, {R::kICCBased, R::kSpaceNone}},
    };
    GTable<GOVColorRemapData*> entries;
    for (const auto& group : kGroups)
        if (GetBoolParameter(group.key))
            for (long space : group.spaces)
                if (space != R::kSpaceNone) GpetRemap::SpaceToSpace(entries, space, R::kDeviceCMYK);
    if (!entries.IsEmpty()) {
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        AddAnnotationSelection(list, GetStandardVersion());
        AddColorRemapFix(entries, list, logging);
    }
    if (GetBoolParameter(kAlternateToCMYK)) {
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        AddAnnotationSelection(list, GetStandardVersion());
        AppendChange(list, new GOVChangeConvertAltToCMYK(true), logging);
    }
}

long GpetFixConvertColor::ImportFromLegacyProfile(GmProfile& profile) {
    // Only PDF/X items offer this fix: it reads the PDF/X keys whatever its standard.
    static const Keys keys = {37234, 37235, 37236, 37237, 37238};
    // Runs parallel to the keys above, so 37236 fills kLab; both lists must keep the same length
    // and order.
    const long params[] = {kRGB, kCalibrated, kLab, kICC, kAlternateToCMYK};
    return ImportLegacyFix(profile, AnyLegacyKeySet(profile, keys), keys, [&] {
        // Flags that are 0 are written too, which matters for kAlternateToCMYK: its default is on,
        // and an old 0 has to turn it off.
        for (size_t i = 0; i < keys.size(); ++i) TakeLegacyBool(*this, profile, keys[i], params[i]);
    });
}

void GpetFixConvertColor::DescribeSettings(GpetItemSummary& summary) {
    const long keys[] = {kRGB, kCalibrated, kLab, kICC, kAlternateToCMYK};
    // The flag's index is added to the first id, so kICC, at index 3, gives 204264.
    for (int32_t i = 0; i < 5; ++i)
        if (GetBoolParameter(keys[i])) AddLine(summary, kSumConvertFirst + i);
}

// GpetFixRemoveTransparency ----------------------------------------------------------------

void GpetFixRemoveTransparency::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectTransparency(false, false, false));
    AddAnnotationSelectionForVersion4Or5(list, GetStandardVersion());
    AppendChange(list, new GOVChangeRemoveTrans(false, false, false), logging);
}

long GpetFixRemoveTransparency::ImportFromLegacyProfile(GmProfile& profile) {
    const long key = IsPDFX() ? 37246 : 40254;
    // No function for copying settings is passed, as the one key is just the switch.
    return ImportLegacyFix(profile, GpetLegacyNumber(profile, key) != 0, {key});
}

void GpetFixRemoveTransparency::DescribeSettings(GpetItemSummary& summary) {
    AddLine(summary, kSumRemoveTransparency);
}

// Registration -----------------------------------------------------------------------------

void GpetRegisterColourStandardFixes() {
    // Ties each kind to the function that creates its item from a version and the PDF/X flag. A
    // new fix class in this family needs its own line here, or its kind gets no creator from this
    // function.
    GpetRegisterFixClass(GpetFixImageCompression::kKind, &Create<GpetFixImageCompression>);
    GpetRegisterFixClass(GpetFix1BitImageCompression::kKind, &Create<GpetFix1BitImageCompression>);
    GpetRegisterFixClass(GpetFixTransferCurves::kKind, &Create<GpetFixTransferCurves>);
    GpetRegisterFixClass(GpetFixConvertColor::kKind, &Create<GpetFixConvertColor>);
    GpetRegisterFixClass(GpetFixRemoveTransparency::kKind, &Create<GpetFixRemoveTransparency>);
}
