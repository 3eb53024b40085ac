/*
 * Turns the image compression and OPI keys of a profile into selections, checks and fixes.
 * Selections are written with the operands first and the union or intersection after them, and the
 * change or check follows the finished selection. Tables map filter keys to filter bits; the fixes
 * combine the bits into one mask, while the checks get one visitor for each filter key that is on.
 * Filter checks are gathered in a scratch list first, so the caller's list stays untouched when no
 * key asks for one. OPI objects are either removed or checked, not both.
 */
#include "GpetImageCompressionBuilders.h"

#include <memory>

#include "GAFilter.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVImageCompression.h"
#include "GOVImageVisitors.h"
#include "GOVOPICallbackVisitors.h"
#include "GOVOPIVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GpetLegacyBuilderPattern.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"

namespace {

// A filter key and the filter-type bits (GOVImageFilterMask) it stands for: 0x4 CCITT, 0x8
// DCT, 0x10 Flate, 0x20 LZW, 0x40 RunLength, 0x80 JBIG2, 0x100 JPEG 2000.
struct CompressionFilterKey {
    long key;
    long bits;
};

// Colour and greyscale images, in the order of the fix selection's mask.
const CompressionFilterKey kColorFilterKeys[] = {
    {26001, 0x8}, {26002, 0x20}, {26003, 0x10}, {26004, 0x40}, {33001, 0x100}};
// 1-bit images.
const CompressionFilterKey kOneBitFilterKeys[] = {
    {26007, 0x80}, {26009, 0x10}, {26010, 0x20}, {26008, 0x4}, {26011, 0x40}};
// Key 26012: 1-bit images stored without compression (ASCII and crypt filters), and through
// a second selection those without any filter.
constexpr long kOneBitUncompressedBits = 0x203;
// Images with only ASCII filters.
constexpr long kOnlyASCIIFilters = 0x80000003;

// Keys that are off add no bits: with 26001 and 26003 on, the mask is 0x8 | 0x10 = 0x18. A result
// of 0 means that no key is on, yet as a selection mask 0 stands for images without a filter, so
// callers have to test for it.
long CompressionFilterMask(const GmProfile& profile, const CompressionFilterKey* keys, size_t count) {
    long mask = 0;
    for (size_t i = 0; i < count; ++i)
        if (GetLegacyFlag(profile, keys[i].key)) mask |= keys[i].bits;
    return mask;
}

void CompressionOperator(GpetVisitorList& list, GOVSelectOperator::Operation operation) {
    VisitorListAppendSelect(list, new GOVSelectOperator(operation));
}

// ASCII85 on top when the profile asks for ASCII data (keys 3201 and 3009).
GAFilter CompressionEncodingFilter(const GmProfile& profile) {
    // Both conditions are needed; with 3201 off or 3009 at another value the result is the empty
    // filter.
    if (GetLegacyFlag(profile, 3201) && GetLegacyInt(profile, 3009) == 1) return GAASCII85Filter();
    return GAFilter();
}

// The JPEG quality of key 26202.
long CompressionDCTQuality(const GmProfile& profile) {
    static const long kQualities[] = {100, 75, 50, 25, 5};
    const int32_t code = GetLegacyInt(profile, 26202);
    // The range test guards the table index: code 2 gives 50, while -1 or 5 marks the profile
    // invalid and gives 100.
    if (code >= 0 && code <= 4) return kQualities[code];
    MarkLegacyProfileInvalid();
    return 100;
}

void CompressionFilterCheck(GpetVisitorList& list, const GmProfile& profile, long gate, long mask) {
    auto check = std::make_unique<GOVCheckImageFilters>(mask, false);
    // The level comes from the group's gate key, not from the key of the single filter, so the
    // filter checks of a group share one level.
    SetLegacyCheckLevel(*check, profile, gate);
    VisitorListAppendCheck(list, std::move(check));
}

}  // namespace

void AddImageCompressionFixes(GpetVisitorList& fixes, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, 26000)) return;
    if (!AreLegacyFixesOn(profile) || !GetLegacyFlag(profile, 26200)) return;
    const long mask = CompressionFilterMask(profile, kColorFilterKeys, std::size(kColorFilterKeys));
    const bool onlyASCII = GetLegacyFlag(profile, 26005);
    if (mask == 0 && !onlyASCII) return;

    GpetVisitorList scratch;
    // When 26005 is the only filter key on, the mask is 0 and this selection equals the next one;
    // the union makes the repetition harmless.
    VisitorListAppendSelect(scratch, new GOVSelectImageByFilterType(mask, false));
    if (onlyASCII) {
        VisitorListAppendSelect(scratch, new GOVSelectImageByFilterType(0, false));
        CompressionOperator(scratch, GOVSelectOperator::kUnion);
        VisitorListAppendSelect(scratch, new GOVSelectImageByFilterType(kOnlyASCIIFilters, false));
        CompressionOperator(scratch, GOVSelectOperator::kUnion);
    }
    // The other operand is the colour and greyscale union, which goes into the fix list ahead of
    // scratch, so these visitors make sense only behind it.
    CompressionOperator(scratch, GOVSelectOperator::kIntersection);

    const GAFilter encoding = CompressionEncodingFilter(profile);
    GAFilter compression;
    switch (GetLegacyInt(profile, 26201)) {
        case 0:
            // The quality key is read for this method only, so a bad value there cannot invalidate
            // a profile that asks for Flate.
            compression = GADCTFilter(-1, 0, 0, 1, CompressionDCTQuality(profile));
            break;
        case 1:
            compression = GAFlateFilter(1, 1, 1, 8);
            break;
        default:
            // The fix is built all the same; with the empty filter it leaves the images alone.
            MarkLegacyProfileInvalid();
            break;
    }
    // The first two filters and flags are set here, the third of each in the 1-bit fix. Slots with
    // an empty filter have their flag off.
    auto change = std::make_unique<GOVChangeImageCompression>(compression, compression, GAFilter(), GAFilter(),
                                                              encoding, true, true, false, false);
    SetLegacyFixLogging(*change, profile);
    VisitorListAppendChange(scratch, std::move(change));

    VisitorListAppendSelect(fixes, new GOVSelectImageType(GOVSelectImageType::kColor));
    VisitorListAppendSelect(fixes, new GOVSelectImageType(GOVSelectImageType::kGray));
    CompressionOperator(fixes, GOVSelectOperator::kUnion);
    // The fix list takes the scratch visitors themselves.
    VisitorListAppendTable(fixes, VisitorListRelease(scratch));
}

void AddMonochromeImageCompressionFixes(GpetVisitorList& fixes, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, 26006) || !AreLegacyFixesOn(profile) || !GetLegacyFlag(profile, 26203)) return;
    const GAFilter encoding = CompressionEncodingFilter(profile);
    const bool uncompressed = GetLegacyFlag(profile, 26012);
    long mask = CompressionFilterMask(profile, kOneBitFilterKeys, std::size(kOneBitFilterKeys));
    // With 26009 and 26012 on, the mask becomes 0x10 | 0x203 = 0x213.
    if (uncompressed) mask |= kOneBitUncompressedBits;
    if (mask == 0 && !uncompressed) return;

    VisitorListAppendSelect(fixes, new GOVSelectImageType(GOVSelectImageType::kOneBit));
    VisitorListAppendSelect(fixes, new GOVSelectImageByFilterType(mask, false));
    if (uncompressed) {
        VisitorListAppendSelect(fixes, new GOVSelectImageByFilterType(0, false));
        CompressionOperator(fixes, GOVSelectOperator::kUnion);
    }
    // Limits the filter selection to 1-bit images. This has to happen before text and paths are
    // added, since the intersection would drop them again.
    CompressionOperator(fixes, GOVSelectOperator::kIntersection);
    VisitorListAppendTextAndPathSelection(fixes);
    CompressionOperator(fixes, GOVSelectOperator::kUnion);

    const int32_t kind = GetLegacyInt(profile, 26204);
    // An unknown value marks the profile invalid but still leads to CCITT, because only 0 keeps
    // Flate. The colour fix falls back to the empty filter instead.
    if (kind != 0 && kind != 1) MarkLegacyProfileInvalid();
    GAFilter compression = GAFlateFilter(1, 1, 1, 8);
    // The CCITTFaxDecode defaults: K, EndOfLine, EncodedByteAlign, Columns, Rows, EndOfBlock,
    // BlackIs1, DamagedRowsBeforeError.
    if (kind != 0) compression = GACCITTFilter(0, false, false, 1728, 0, true, false, 0);
    auto change = std::make_unique<GOVChangeImageCompression>(GAFilter(), GAFilter(), compression, GAFilter(), encoding,
                                                              false, false, true, false);
    SetLegacyFixLogging(*change, profile);
    VisitorListAppendChange(fixes, std::move(change));
}

void AddImageFilterChecks(GpetVisitorList& checks, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, 26000)) return;
    GpetVisitorList scratch;
    // Each key that is on yields a check of its own: 26001 and 33001 give two, with masks 0x8 and
    // 0x100.
    for (const CompressionFilterKey& filter : kColorFilterKeys)
        if (GetLegacyFlag(profile, filter.key)) CompressionFilterCheck(scratch, profile, 26000, filter.bits);
    if (GetLegacyFlag(profile, 26005)) {
        // Key 26005 covers two cases that need separate masks: images with only ASCII filters and
        // images with no filter at all.
        CompressionFilterCheck(scratch, profile, 26000, kOnlyASCIIFilters);
        CompressionFilterCheck(scratch, profile, 26000, 0);
    }
    // A selection with no check behind it would serve no purpose, so nothing is appended.
    if (VisitorListGetCount(scratch) == 0) return;
    VisitorListAppendSelect(checks, new GOVSelectImageType(GOVSelectImageType::kColor));
    VisitorListAppendSelect(checks, new GOVSelectImageType(GOVSelectImageType::kGray));
    CompressionOperator(checks, GOVSelectOperator::kUnion);
    VisitorListAppendClones(checks, scratch);
}

void AddMonochromeImageFilterChecks(GpetVisitorList& checks, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, 26006)) return;
    // This order becomes the order of the checks and differs from the fix table. Key 26012 carries
    // mask 0, for images without a filter, whereas the fix also adds the bits of
    // kOneBitUncompressedBits.
    static const CompressionFilterKey kCheckOrder[] = {{26007, 0x80}, {26010, 0x20}, {26008, 0x4},
                                                       {26009, 0x10}, {26011, 0x40}, {26012, 0}};
    GpetVisitorList scratch;
    for (const CompressionFilterKey& filter : kCheckOrder)
        if (GetLegacyFlag(profile, filter.key)) CompressionFilterCheck(scratch, profile, 26006, filter.bits);
    if (VisitorListGetCount(scratch) == 0) return;
    VisitorListAppendSelect(checks, new GOVSelectImageType(GOVSelectImageType::kOneBit));
    VisitorListAppendClones(checks, scratch);
}

void AddImageCompressionCheck(GpetVisitorList& checks, const GmProfile& profile) {
    if (!GetLegacyFlag(profile, 26013)) return;
    CompressionOperator(checks, GOVSelectOperator::kNewSelectionOfAll);
    auto check = std::make_unique<GOVCheckImageCompression>(GOVCheckImageCompression::kDCTImages, 2,
                                                            GetLegacyReal(profile, 26014));
    SetLegacyCheckLevel(*check, profile, 26013);
    VisitorListAppendCheck(checks, std::move(check));
}

void AddOPIVisitors(GpetVisitorList& checks, GpetVisitorList& fixes, const GmProfile& profile) {
    const bool fixesOn = AreLegacyFixesOn(profile);
    const bool opi = GetLegacyFlag(profile, 27000);
    if (opi && fixesOn && GetLegacyFlag(profile, 27200)) {
        // The removal takes the place of every OPI check.
        VisitorListAppendSelect(fixes, new GOVSelectObjectsWithOPI());
        auto change = std::make_unique<GOVChangeRemoveOPI>();
        SetLegacyFixLogging(*change, profile);
        VisitorListAppendChange(fixes, std::move(change));
        return;
    }
    // The OPI checks below share this selection, so it goes in once, ahead of them.
    VisitorListAppendSelect(checks, new GOVSelectObjectsWithOPI());
    if (opi) {
        auto check = std::make_unique<GOVCheckOPIType>(0);
        SetLegacyCheckLevel(*check, profile, 27000);
        VisitorListAppendCheck(checks, std::move(check));
    }
    if (GetLegacyFlag(profile, 27001)) {
        const int32_t version = GetLegacyInt(profile, 27002);
        if (version >= 0 && version <= 2) {
            // Type 0 belongs to the general check of key 27000, so version codes 0 to 2 move up to
            // types 1 to 3.
            auto check = std::make_unique<GOVCheckOPIType>(version + 1);
            SetLegacyCheckLevel(*check, profile, 27001);
            VisitorListAppendCheck(checks, std::move(check));
        } else {
            // An unknown version adds no check, but key 27003 is still handled afterwards.
            MarkLegacyProfileInvalid();
        }
    }
    if (GetLegacyFlag(profile, 27003)) {
        auto check = std::make_unique<GOVCheckCallbackOPI>();
        SetLegacyCheckLevel(*check, profile, 27003);
        VisitorListAppendCheck(checks, std::move(check));
    }
}
