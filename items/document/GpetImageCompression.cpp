/*
 * Turns the compression flags of an image item into filter checks, recompression visitors, summary
 * lines and comparisons. The colour and 1-bit items share the helpers at the top, which are driven
 * by a flag list (key, mask, summary line) and an order list. Checks get one visitor per mask,
 * whereas a fix joins the masks into one selection and ends with a single change visitor. Visitor
 * order matters throughout: selections come first, the operator that combines them follows its
 * operands, and the check or change comes last. The JPEG ratio item stands apart and uses just a
 * threshold.
 */
#include "GpetImageCompression.h"

#include <functional>
#include <vector>

#include "GComparatorBase.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVImageCompression.h"
#include "GOVImageVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GmProfile.h"
#include "GpetDocumentEncoding.h"
#include "GpetDocumentItemSupport.h"
#include "GpetImageItemSupport.h"
#include "GpetItemSeverity.h"
#include "GpetProfileUtilities.h"
#include "GpetVisitorList.h"

using namespace GpetImageItems;

namespace {
// A compression flag: its key, the filter-type mask it stands for and its summary line.
struct Flag {
    long key;
    long mask;
    long line;
};

// In the order of the checks.
namespace M = GOVImageFilterMask;
// The uncompressed key 26006 has no entry, since the checks and the fix treat it separately with
// masks of its own.
const std::vector<Flag> kColorFlags = {{26001, M::kDCT, 202211},
                                       {26002, M::kLZW, 202212},
                                       {26003, M::kFlate, 202260},
                                       {26004, M::kRunLength, 202219},
                                       {26005, M::kJPX, 202261}};
const std::vector<Flag> kBlackWhiteFlags = {{26007, M::kJBIG2, 202216},
                                            {26010, M::kLZW, 202212},
                                            {26008, M::kCCITT, 202217},
                                            {26009, M::kFlate, 202260},
                                            {26011, M::kRunLength, 202219}};
// The summary lists the flags in this order.
const std::vector<long> kColorSummaryOrder = {26001, 26003, 26002, 26004, 26005, 26006};
// The order lists also drive the comparisons, so a key left out of them is neither summarised nor
// compared. A key listed here without an entry in the flag list would get the uncompressed line.
const std::vector<long> kBlackWhiteSummaryOrder = {26007, 26008, 26009, 26010, 26011, 26012};
constexpr long kUncompressedLine = 202213;
// Colour: images whose only filters are ASCII encodings. 1-bit: images with an ASCII
// encoding or an encryption filter among their filters.
constexpr long kUncompressedColorMask = M::kFilterOnly | M::kASCIIHex | M::kASCII85;
// Used by the fix only; the check for uncompressed 1-bit images passes mask 0 instead.
constexpr long kUncompressedBlackWhiteMask = M::kCrypt | M::kASCIIHex | M::kASCII85;

// Whether this item has every flag on that the other has.
bool HasEveryFlagOf(const GpetProfileItem& mine, const GpetProfileItem& other, const std::vector<long>& keys) {
    // If this item has JPEG and ZIP on and the other has ZIP, the result is true; the other way
    // round, JPEG is missing and it is false. An other item with no flags on always gives true.
    for (long key : keys)
        if (other.GetBoolParameter(key) && !mine.GetBoolParameter(key)) return false;
    return true;
}

bool SameFlags(const GpetProfileItem& a, const GpetProfileItem& b, const std::vector<long>& keys) {
    for (long key : keys)
        if (a.GetBoolParameter(key) != b.GetBoolParameter(key)) return false;
    return true;
}

long SummaryLineOf(const std::vector<Flag>& flags, long key) {
    for (const Flag& f : flags)
        if (f.key == key) return f.line;
    // Reached for the uncompressed keys 26006 and 26012, which are in the order lists but not in
    // the flag lists.
    return kUncompressedLine;
}

void DescribeFlags(const GpetProfileItem& item, GpetItemSummary& summary, long first, const std::vector<long>& order,
                   const std::vector<Flag>& flags) {
    AddLine(summary.checkLines, first);
    for (long key : order)
        if (item.GetBoolParameter(key)) AddLine(summary.checkLines, SummaryLineOf(flags, key));
}

// The caller owns the new check until it hands it to a visitor list. Severity is applied here so
// that each check of an item carries it, however many flags are on.
GOVCheckImageFilters* NewFilterCheck(const GpetProfileItem& item, long mask) {
    auto* check = new GOVCheckImageFilters(mask, false);
    GpetApplySeverity(item, *check);
    return check;
}

// The checks of the flags that are on, after the image-type selection (the selection only
// when a check follows).
void AppendFilterChecks(const GpetProfileItem& item, GpetVisitorList& list, const std::vector<Flag>& flags,
                        long uncompressedKey, std::initializer_list<long> uncompressedMasks,
                        const std::function<void(GpetVisitorList&)>& selectImages) {
    // The checks are gathered apart first, because the image selection must precede them but is
    // wanted only if there is at least one.
    GpetVisitorList local;
    for (const Flag& f : flags)
        if (item.GetBoolParameter(f.key)) VisitorListAppendCheck(local, NewFilterCheck(item, f.mask));
    if (item.GetBoolParameter(uncompressedKey))
        for (long mask : uncompressedMasks) VisitorListAppendCheck(local, NewFilterCheck(item, mask));
    if (VisitorListGetCount(local) > 0) {
        // For the colour item with JPEG and uncompressed on, the list receives the selection and
        // then three checks: one for JPEG and two for the uncompressed masks.
        selectImages(list);
        VisitorListAppendCheckClones(list, local);
    }
    // The target list received clones, so the originals gathered here still have to be destroyed.
    VisitorListDestroy(local);
}

// Operands come first and the operator after them: colour, grey, then the union that makes one
// selection of both. A caller can then combine that result with a further selection.
void SelectColorAndGray(GpetVisitorList& list) {
    VisitorListAppendSelect(list, new GOVSelectImageType(GOVSelectImageType::kColor));
    VisitorListAppendSelect(list, new GOVSelectImageType(GOVSelectImageType::kGray));
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
}

// Indexed by quality step: step 1 gives 75 and step 4 gives 5. Step 5 gives 100 again, the same as
// step 0.
const long kJPEGQuality[] = {100, 75, 50, 25, 5, 100};
// Differs from the JPEG table in the last two places: step 4 gives 0 and step 5 gives -1, which is
// also the value FixFilter uses for a step out of range.
const long kJPXQuality[] = {100, 75, 50, 25, 0, -1};

// A step outside 0 to 5 never indexes the table; step 7 with a fallback of 100 gives 100.
long Quality(const long (&table)[6], long step, long otherwise) {
    return step >= 0 && step <= 5 ? table[step] : otherwise;
}
}  // namespace

GAFilter GpetImageEncodingFilter(GmProfile* profile) {
    GpetOwnedItems found(FindProfileItems(101, GpetDocumentEncoding::kTypeID, profile));
    // A profile without an encoding item gets the empty filter. If several are found, only the
    // first counts.
    if (found.items.GetSize() == 0 || !found.items[0]) return GAFilter();
    const GpetProfileItem& encoding = *found.items[0];
    // Both conditions are needed: a stored data format of 1 has no effect while the encoding
    // item's own fix is off.
    if (encoding.GetBoolParameter(GpetDocumentEncoding::kFixOn) &&
        encoding.GetLongParameter(GpetDocumentEncoding::kDataFormat) == 1)
        return GAASCII85Filter();
    return GAFilter();
}

// GpetImagesColorGrayCmpr ------------------------------------------------------------------------

const GpetParameterTable& GpetImagesColorGrayCmpr::Parameters() const {
    // By default nothing is checked or fixed; the stored fix settings start as ZIP with quality
    // step 0.
    static const GpetParameterTable table(
        {GpetBoolRow(26001, false), GpetBoolRow(26002, false), GpetBoolRow(26003, false), GpetBoolRow(26004, false),
         GpetBoolRow(26005, false), GpetBoolRow(26006, false), GpetBoolRow(26013, false),
         GpetLongRow(kFixCompression, 1), GpetLongRow(kFixQuality, 0)},
        GpetMissingKey::kKeep);
    return table;
}

// Quality matters for JPEG and JPEG 2000 only. Compression 0 with step 2 gives a DCT filter of
// quality 50; compression 1 ignores the step; an unknown compression gives the empty filter.
GAFilter GpetImagesColorGrayCmpr::FixFilter(long compression, long quality) {
    switch (compression) {
        case 0:
            return GADCTFilter(GDCTEnums::kColorTransformDefault, 0, 0, 1, Quality(kJPEGQuality, quality, 100));
        case 1:
            return GAFlateFilter(1, 1, 1, 8);
        case 2:
            return GOVFilterQuality::GetJPXFilter(Quality(kJPXQuality, quality, -1));
        default:
            return GAFilter();
    }
}

void GpetImagesColorGrayCmpr::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // Uncompressed yields two checks, one for images with ASCII encodings alone and one with mask
    // 0.
    AppendFilterChecks(*this, list, kColorFlags, kUncompressed, {kUncompressedColorMask, 0L}, SelectColorAndGray);
}

void GpetImagesColorGrayCmpr::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    bool anyFlag = false;
    long mask = 0;
    for (const Flag& f : kColorFlags)
        if (GetBoolParameter(f.key)) {
            // The masks merge into one selection: JPEG (0x08) and ZIP (0x10) together give 0x18.
            mask |= f.mask;
            anyFlag = true;
        }
    const bool uncompressed = GetBoolParameter(kUncompressed);
    // The mask alone cannot decide this, as it stays 0 when uncompressed is the single flag on,
    // and there is still something to fix then.
    if (!anyFlag && !uncompressed) return;
    GTable<GOVisitorBase*> collected;
    // Added even when the mask is 0, because the first union below needs it as its left operand.
    collected.Add(new GOVSelectImageByFilterType(mask, false));
    // Each further selection is followed at once by a union, so one combined filter selection
    // remains however the flags are set.
    if (uncompressed) {
        collected.Add(new GOVSelectImageByFilterType(GOVImageFilterMask::kNoFilter, false));
        collected.Add(new GOVSelectOperator(GOVSelectOperator::kUnion));
        collected.Add(new GOVSelectImageByFilterType(kUncompressedColorMask, false));
        collected.Add(new GOVSelectOperator(GOVSelectOperator::kUnion));
    }
    // Combines the filter selection with the colour and grey selection that SelectColorAndGray
    // puts into the list ahead of this table.
    collected.Add(new GOVSelectOperator(GOVSelectOperator::kIntersection));
    const GAFilter encoding = GpetImageEncodingFilter(profile);
    const GAFilter filter = FixFilter(GetLongParameter(kFixCompression), GetLongParameter(kFixQuality));
    // The first two filters and the first two switches are set for colour and grey images; the
    // 1-bit fix sets the third of each instead.
    auto* change =
        new GOVChangeImageCompression(filter, filter, GAFilter(), GAFilter(), encoding, true, true, false, false);
    change->SetLogging(logging);
    collected.Add(change);
    // Must come before the table is appended, since the intersection in the table needs this
    // selection as its other operand.
    SelectColorAndGray(list);
    VisitorListAppendTable(list, collected);
}

bool GpetImagesColorGrayCmpr::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return HasEveryFlagOf(*this, other, kColorSummaryOrder);
}

bool GpetImagesColorGrayCmpr::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // The fix keys 26013 to 26015 are not in the order list, so two items that differ only in
    // their fix are equal.
    return SameFlags(*this, other, kColorSummaryOrder);
}

void GpetImagesColorGrayCmpr::DescribeSettings(GpetItemSummary& summary) {
    DescribeFlags(*this, summary, 202210, kColorSummaryOrder, kColorFlags);
    if (!GetBoolParameter(kFixOn)) return;
    AddLine(summary.fixLines, 202240);
    const long compression = GetLongParameter(kFixCompression), quality = GetLongParameter(kFixQuality);
    static const long kQualityLines[] = {202272, 202273, 202274, 202275, 202276};
    // Adds one entry in each case. Step 5 has a line of its own for JPEG 2000 only; any other step
    // outside 0 to 4 adds an empty string.
    auto qualityLine = [&](bool withLossless) {
        if (quality >= 0 && quality <= 4)
            AddLine(summary.fixLines, kQualityLines[quality]);
        else if (withLossless && quality == 5)
            AddLine(summary.fixLines, 202286);
        else
            summary.fixLines.Add(GLngString());
    };
    if (compression == 0) {
        AddLine(summary.fixLines, 202271);
        qualityLine(false);
    } else if (compression == 1) {
        AddLine(summary.fixLines, 202246);
    } else if (compression == 2) {
        AddLine(summary.fixLines, 202243);
        qualityLine(true);
    }
}

long GpetImagesColorGrayCmpr::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(
        *this, profile, 1023, 26000, {26000, 26001, 26002, 26003, 26004, 33001, 26005, 26200, 26201, 26202}, [&] {
            // Here the older profile's key comes first and the parameter key second. The numbers
            // overlap with different meanings: old 26005 is uncompressed and goes to 26006, while
            // JPEG 2000 comes from old 33001 into 26005. Copying by equal key would mix the two
            // up.
            const std::vector<std::pair<long, long>> flags = {{26001, 26001}, {26002, 26002}, {26003, 26003},
                                                              {26004, 26004}, {33001, 26005}, {26005, 26006},
                                                              {26200, 26013}};
            for (const auto& f : flags) SetParameter(f.second, GValue(GpetLegacyNumber(profile, f.first) != 0));
            SetParameter(kFixCompression, GValue(GpetLegacyNumber(profile, 26201)));
            SetParameter(kFixQuality, GValue(GpetLegacyNumber(profile, 26202)));
        });
}

// GpetImagesBlackWhiteCmpr -----------------------------------------------------------------------

const GpetParameterTable& GpetImagesBlackWhiteCmpr::Parameters() const {
    static const GpetParameterTable table(
        {GpetBoolRow(26007, false), GpetBoolRow(26010, false), GpetBoolRow(26008, false), GpetBoolRow(26009, false),
         GpetBoolRow(26011, false), GpetBoolRow(26012, false), GpetBoolRow(26016, false),
         GpetLongRow(kFixCompression, 1)},
        GpetMissingKey::kKeep);
    return table;
}

void GpetImagesBlackWhiteCmpr::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    // Uncompressed adds a single check with mask 0, so an item with just that flag on yields the
    // 1-bit selection and one check.
    AppendFilterChecks(*this, list, kBlackWhiteFlags, kUncompressed, {0L}, [](GpetVisitorList& l) {
        VisitorListAppendSelect(l, new GOVSelectImageType(GOVSelectImageType::kOneBit));
    });
}

void GpetImagesBlackWhiteCmpr::CreateFixVisitors(GmProfile* profile, bool logging, GpetVisitorList& list) {
    if (!GetBoolParameter(kFixOn)) return;
    const GAFilter encoding = GpetImageEncodingFilter(profile);
    long mask = 0;
    for (const Flag& f : kBlackWhiteFlags)
        if (GetBoolParameter(f.key)) mask |= f.mask;
    const bool uncompressed = GetBoolParameter(kUncompressed);
    // The ASCII and encryption filters join the same mask, so unlike the colour fix no separate
    // selection is needed for them. CCITT (0x04) and ZIP (0x10) alone would give 0x14.
    if (uncompressed) mask |= kUncompressedBlackWhiteMask;
    if (mask == 0) return;
    VisitorListAppendSelect(list, new GOVSelectImageType(GOVSelectImageType::kOneBit));
    VisitorListAppendSelect(list, new GOVSelectImageByFilterType(mask, false));
    if (uncompressed) {
        // Images with no filter at all are selected separately and united with the mask selection
        // before the intersection with the 1-bit images.
        VisitorListAppendSelect(list, new GOVSelectImageByFilterType(GOVImageFilterMask::kNoFilter, false));
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
    }
    // Has to come after the optional union: it narrows the finished filter selection to 1-bit
    // images.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kIntersection));
    VisitorListAppendTextAndPathSelection(list);
    // Joins the text and path selection to the image selection, so this must stay after the
    // intersection, which would otherwise take in the wrong operands.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kUnion));
    // Only 0 selects ZIP; any other stored number gives CCITT, including the default 1.
    const GAFilter filter = GetLongParameter(kFixCompression) == 0
                                ? GAFilter(GAFlateFilter(1, 1, 1, 8))
                                : GAFilter(GACCITTFilter(0, false, false, 1728, 0, true, false, 0));
    auto* change =
        new GOVChangeImageCompression(GAFilter(), GAFilter(), filter, GAFilter(), encoding, false, false, true, false);
    change->SetLogging(logging);
    VisitorListAppendChange(list, change);
}

bool GpetImagesBlackWhiteCmpr::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return HasEveryFlagOf(*this, other, kBlackWhiteSummaryOrder);
}

bool GpetImagesBlackWhiteCmpr::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    // As with the colour item, the fix switch and its compression take no part in the comparison.
    return SameFlags(*this, other, kBlackWhiteSummaryOrder);
}

void GpetImagesBlackWhiteCmpr::DescribeSettings(GpetItemSummary& summary) {
    DescribeFlags(*this, summary, 202215, kBlackWhiteSummaryOrder, kBlackWhiteFlags);
    if (!GetBoolParameter(kFixOn)) return;
    AddLine(summary.fixLines, 202240);
    const long compression = GetLongParameter(kFixCompression);
    if (compression == 0)
        AddLine(summary.fixLines, 202246);
    else if (compression == 1)
        AddLine(summary.fixLines, 202249);
}

long GpetImagesBlackWhiteCmpr::ImportFromLegacyProfile(GmProfile& profile) {
    return GpetImportDocumentLegacyCheck(*this, profile, 1023, 26006,
                                         {26006, 26007, 26010, 26008, 26009, 26011, 26012, 26203, 26204}, [&] {
                                             // Flag keys are the same in both formats here, so one
                                             // number serves for reading and setting; only the two
                                             // fix settings change keys.
                                             for (long key : {26007L, 26010L, 26008L, 26009L, 26011L, 26012L})
                                                 SetParameter(key, GValue(GpetLegacyNumber(profile, key) != 0));
                                             SetParameter(kFixOn, GValue(GpetLegacyNumber(profile, 26203) != 0));
                                             SetParameter(kFixCompression, GValue(GpetLegacyNumber(profile, 26204)));
                                         });
}

// GpetImageJPEGCompRatio -------------------------------------------------------------------------

const GpetParameterTable& GpetImageJPEGCompRatio::Parameters() const {
    static const GpetParameterTable table({GpetRealRow(kThreshold, 0.0)}, GpetMissingKey::kKeep);
    return table;
}

namespace {
// A missing parameter counts as 0.0, the same as the table default, so the check, the comparison
// and the summary all use one value.
double ThresholdOf(const GpetProfileItem& item) {
    const GValue* value = item.GetParameter(GpetImageJPEGCompRatio::kThreshold);
    return value ? value->GetDouble() : 0.0;
}
}  // namespace

void GpetImageJPEGCompRatio::CreateCheckVisitors(GmProfile*, GpetVisitorList& list) {
    auto* check = new GOVCheckImageCompression(GOVCheckImageCompression::kDCTImages, GComparatorBase::kLessOrEqual,
                                               ThresholdOf(*this));
    GpetApplySeverity(*this, *check);
    VisitorListAppendCheck(list, check);
}

bool GpetImageJPEGCompRatio::IsAtLeastAsStrictAs(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return ThresholdOf(*this) < ThresholdOf(other);
}

bool GpetImageJPEGCompRatio::IsEqualTo(const GpetProfileItem& other, const GmProfile&, const GmProfile&) {
    return ThresholdOf(*this) == ThresholdOf(other);
}

void GpetImageJPEGCompRatio::DescribeSettings(GpetItemSummary& summary) {
    AddLine(summary.checkLines, 202225);
    AddLine(summary.checkLines, 202226);
    AddText(summary.checkLines, GString(ThresholdOf(*this)));
}

long GpetImageJPEGCompRatio::ImportFromLegacyProfile(GmProfile& profile) {
    // The old key 26014 holds the ratio and goes to this item's 26000. It is read as a real number
    // so that a fraction such as 7.5 is kept.
    return GpetImportDocumentLegacyCheck(*this, profile, 1023, 26013, {26013, 26014},
                                         [&] { SetParameter(kThreshold, GValue(profile.GetString(26014).GetReal())); });
}
