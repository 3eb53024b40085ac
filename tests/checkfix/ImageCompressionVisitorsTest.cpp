// Filter-type masks, JPEG 2000 quality steps, and the recompression and alternates fixes
// kept in and read back from their settings (as action lists store them).
#include <gtest/gtest.h>

#include "GAFilter.h"
#include "GADoc.h"
#include "GOVImageAlternates.h"
#include "GOVImageCompression.h"
#include "GOVisitorSettings.h"

namespace {

TEST(ImageFilterMask, EachFilterHasItsBit) {
    // The filters of PDF 1.3 in alphabetical order, then those added later.
    namespace M = GOVImageFilterMask;
    // Long names and their abbreviations share a bit, as ASCIIHexDecode and AHx do. A name outside
    // the table gives 0 and so adds nothing to a mask.
    const std::vector<std::pair<std::string, unsigned long>> cases = {
        {"ASCIIHexDecode", 0x01}, {"AHx", 0x01},        {"ASCII85Decode", 0x02},
        {"CCITTFaxDecode", 0x04}, {"CCF", 0x04},        {"DCTDecode", 0x08},
        {"FlateDecode", 0x10},    {"LZWDecode", 0x20},  {"RunLengthDecode", 0x40},
        {"JBIG2Decode", 0x80},    {"JPXDecode", 0x100}, {"Crypt", 0x200},
        {"Unknown", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(M::BitOf(c.first), c.second) << c.first;
}

TEST(ImageFilterMask, MatchesByAnyFilterOrByOnlyTheMasksFilters) {
    namespace M = GOVImageFilterMask;
    struct Case {
        std::vector<std::string> filters;
        unsigned long mask;
        bool matches;
    };
    // Without kFilterOnly one shared filter is enough: ASCII85 plus DCT matches kDCT. With it each
    // filter must be in the mask, so ASCII85 plus Flate fails against the two ASCII filters but
    // passes once kFlate is added. A mask of 0 matches only an image without filters, and an
    // unknown filter has no bit that even 0xffffff could match.
    const std::vector<Case> cases = {
        {{}, 0, true},
        {{"FlateDecode"}, 0, false},
        {{}, M::kFlate, false},
        {{"DCTDecode"}, M::kDCT, true},
        {{"ASCII85Decode", "DCTDecode"}, M::kDCT, true},
        {{"Fl"}, M::kFlate, true},  // inline-image abbreviation
        {{"ASCIIHexDecode"}, M::kFilterOnly | M::kASCIIHex | M::kASCII85, true},
        {{"ASCII85Decode", "FlateDecode"}, M::kFilterOnly | M::kASCIIHex | M::kASCII85, false},
        {{"ASCII85Decode", "FlateDecode"}, M::kFilterOnly | M::kASCII85 | M::kFlate, true},
        {{"Crypt"}, M::kCrypt | M::kASCIIHex | M::kASCII85, true},
        {{"RunLengthDecode"}, M::kRunLength, true},
        {{"CCITTFaxDecode"}, M::kJBIG2 | M::kDCT, false},
        {{"NoSuchDecode"}, 0xffffffUL, false},
    };
    for (const Case& c : cases) {
        // The filter names are joined only to identify the failing row, next to its mask in hex.
        std::string name;
        for (const auto& f : c.filters) name += f + " ";
        EXPECT_EQ(M::Matches(c.filters, c.mask), c.matches) << name << std::hex << c.mask;
    }
}

TEST(ImageFilterQuality, JPEG2000StepsMapToQualities) {
    // Steps are held within 1 to 100, so 0 and -5 become 1 and 250 becomes 100. The exception is
    // -1, which gives 100.
    const std::vector<std::pair<long, long>> cases = {{100, 100}, {75, 75}, {0, 1}, {-5, 1}, {-1, 100}, {250, 100}};
    for (const auto& c : cases) EXPECT_EQ(GOVFilterQuality::GetJPXFilter(c.first).GetQuality(), c.second) << c.first;
}

TEST(ImageFixSettings, RecompressionAndAlternatesFixesComeBackFromTheirSettings) {
    GADoc doc;
    doc.Open();
    const GACCITTFilter ccitt(-1, true, false, 640, 20, false, true, 3);
    // The four slots get four different filter classes, so filters stored under the wrong slot
    // would show. The closing flags true, false, true, false are the slot switches, read back
    // below as slots 0 and 2 on.
    GOVChangeImageCompression change(GADCTFilter(0, 1, 10, 2, 33), GAJPXFilter(40), ccitt, GAFlateFilter(12, 3, 8, 8),
                                     GAASCIIHexFilter(), true, false, true, false);
    // The braces matter: with round brackets this line would declare a function instead of a
    // variable.
    GOVisitorSettings settings{GOPDFDict(doc)};
    change.Save(settings);
    GOVChangeImageCompression back;
    back.Load(settings);
    // The comparison is with a filter built from the same arguments, so the parameters have to
    // survive as well as the kind of filter.
    EXPECT_EQ(back.GetFilter(GOVChangeImageCompression::kColorSlot), GADCTFilter(0, 1, 10, 2, 33));
    EXPECT_EQ(back.GetFilter(GOVChangeImageCompression::kGraySlot), GAJPXFilter(40));
    EXPECT_EQ(back.GetFilter(GOVChangeImageCompression::kOneBitSlot), ccitt);
    EXPECT_EQ(back.GetFilter(GOVChangeImageCompression::kIndexedSlot), GAFlateFilter(12, 3, 8, 8));
    EXPECT_EQ(back.GetEncodingFilter(), GAASCIIHexFilter());
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(back.GetSlotOn(slot), slot == 0 || slot == 2) << slot;

    GOVChangeRemoveAlternates remove(GOVChangeRemoveAlternates::kKeepLargest);
    // A separate dictionary keeps the entries of the compression fix out of what this one loads.
    GOVisitorSettings removeSettings{GOPDFDict(doc)};
    remove.Save(removeSettings);
    GOVChangeRemoveAlternates removeBack;
    removeBack.Load(removeSettings);
    EXPECT_EQ(removeBack.GetKeepType(), GOVChangeRemoveAlternates::kKeepLargest);
}

}  // namespace
