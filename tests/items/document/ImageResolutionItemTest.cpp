// The image resolution item: visitors, stored form, strictness, older profiles, and its
// check and fix over a real file.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <zlib.h>

#include "DeflateData.h"
#include "DocumentItemRun.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVCheckfixStrings.h"
#include "GOVDocModelAccess.h"
#include "GOVImageResolution.h"
#include "GOVImageVisitors.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GPathName.h"
#include "GmProfile.h"
#include "GpetImagesResolution.h"
#include "DocumentItemRun.h"
#include "ScopedLegacyKeys.h"
#include "GpetVisitorList.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"
#include "ImageXObjectEntries.h"

namespace {
namespace TARVEX_UNITY_ID {

// Exercises the image resolution item from its settings to its effect on real PDF files: how many
// check and fix visitors it makes, how it is stored, compared and imported, and what those
// visitors report and change. Most tests start from the helper below, which sets the given
// parameters one after another on a default item, so whatever a test does not name keeps its
// default. The file tests place images in squares of 72 points, one inch, which makes pixel counts
// and resolution the same number. They run the check on the input, then the fix, and read the
// written file back with pdfimages.
GpetImagesResolution Item(std::initializer_list<std::pair<long, GValue>> params) {
    auto item = ItemWithValues<GpetImagesResolution>();
    for (const auto& p : params) item.SetParameter(p.first, p.second);
    return item;
}

// Keeps the order of the list, so a test can name a visitor by its position.
std::vector<std::string> Titles(GpetVisitorList& list) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(v->GetTitle().GetUTF8());
    return out;
}

class ImageResolutionItem : public ActionsAndActorTest {};

TEST_F(ImageResolutionItem, CheckAndFixVisitors) {
    using K = GpetImagesResolution;
    GpetVisitorList plain;
    Item({}).CreateCheckVisitors(nullptr, plain);
    // This has to be an ASSERT, because the next line reads the title at index 1 and a shorter
    // list would be read out of bounds.
    ASSERT_EQ(VisitorListGetCount(plain), 2);
    EXPECT_EQ(Titles(plain)[1], "Check image resolution");

    GpetVisitorList narrowed;
    Item({{K::kSizeExclusion, GValue(true)}, {K::kSinglePageImage, GValue(2L)}}).CreateCheckVisitors(nullptr, narrowed);
    EXPECT_EQ(VisitorListGetCount(narrowed), 8);

    // For these two kinds the item makes no check visitors, while the fix still makes its one
    // change visitor. Check and fix get separate lists so that the counts do not add up.
    for (long kind : {2L, 9L}) {
        GpetVisitorList none, fix;
        GpetImagesResolution item = Item({{K::kImageKind, GValue(kind)}, {K::kFixOn, GValue(true)}});
        item.CreateCheckVisitors(nullptr, none);
        item.CreateFixVisitors(nullptr, true, fix);
        EXPECT_EQ(VisitorListGetCount(none), 0);
        EXPECT_EQ(VisitorListGetCount(fix), 1);  // the change without image selections
    }
    // A mode the item does not handle yields an empty list, not a check with default behaviour.
    GpetVisitorList mode7;
    Item({{K::kMode, GValue(7L)}}).CreateCheckVisitors(nullptr, mode7);
    EXPECT_EQ(VisitorListGetCount(mode7), 0);

    // The image kind decides the length of the fix: 7 visitors for the default kind and 4 for kind
    // 1. Without kFixOn the list stays empty, even though CreateFixVisitors is called.
    GpetVisitorList colourFix, oneBitFix, off;
    Item({{K::kFixOn, GValue(true)}}).CreateFixVisitors(nullptr, true, colourFix);
    Item({{K::kFixOn, GValue(true)}, {K::kImageKind, GValue(1L)}}).CreateFixVisitors(nullptr, true, oneBitFix);
    Item({}).CreateFixVisitors(nullptr, true, off);
    EXPECT_EQ(VisitorListGetCount(colourFix), 7);
    EXPECT_EQ(VisitorListGetCount(oneBitFix), 4);
    EXPECT_EQ(VisitorListGetCount(off), 0);

    // The stored choice and the method number are swapped for 0 and 1, and a value such as 9 falls
    // back to method 0, so the stored number must not be passed on directly.
    EXPECT_EQ(GpetImagesResolution::ResampleMethod(0), 1);
    EXPECT_EQ(GpetImagesResolution::ResampleMethod(1), 0);
    EXPECT_EQ(GpetImagesResolution::ResampleMethod(9), 0);
}

TEST_F(ImageResolutionItem, StoredFormVersionFollowsTheSecondGroupOfKeys) {
    using K = GpetImagesResolution;
    // Declared before the settings made from its document, so it is destroyed after them.
    GmProfile store;
    // Each call writes into a new dictionary, so the keys of one saved item cannot show up in the
    // next.
    auto save = [&](GpetImagesResolution& item) {
        GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
        item.Save(settings);
        return settings;
    };
    GpetImagesResolution fresh = Item({});
    GOVisitorSettings first = save(fresh);
    EXPECT_EQ(first.GetDict().GetIntegerValue(GAKey(100005L)), 1);
    EXPECT_FALSE(first.GetDict().Has(GAKey(26037L)));
    // Setting values of the second group raises the version under key 100005 from 1 to 2. A fresh
    // item writes version 1 and leaves key 26037 out.
    GpetImagesResolution mode3 = Item({{K::kMode, GValue(3L)}, {K::kSize, GValue(99L)}});
    GOVisitorSettings second = save(mode3);
    EXPECT_EQ(second.GetDict().GetIntegerValue(GAKey(100005L)), 2);
    auto back = ItemWithValues<GpetImagesResolution>();
    back.Load(second);
    // A fresh item has size 64, so 99 can only come from the stored dictionary.
    EXPECT_EQ(back.GetLongParameter(K::kSize), 99);
    EXPECT_EQ(back.GetLongParameter(K::kMode), 3);

    // A version-1 dictionary leaves the second group at its values even when the keys are there.
    first.GetDict().PutInteger(GAKey(26038L), 5);
    // Loading starts from a new item, so the expected 64 is its untouched default; the 5 just put
    // into the dictionary must have no effect as long as the version there is 1.
    auto old = ItemWithValues<GpetImagesResolution>();
    old.Load(first);
    EXPECT_EQ(old.GetLongParameter(K::kSize), 64);
}

TEST_F(ImageResolutionItem, Strictness) {
    using K = GpetImagesResolution;
    GmProfile p;
    auto range = [](long low, long high) {
        return Item({{K::kMode, GValue(2L)}, {K::kRangeLow, GValue(low)}, {K::kRangeHigh, GValue(high)}});
    };
    // One range counts as at least as strict as another when it contains it: 100 to 500 contains
    // 150 to 450, but 100 to 400 ends before 450 and so fails, although its lower end reaches
    // further.
    GpetImagesResolution wide = range(100, 500), narrow = range(150, 450), shifted = range(100, 400);
    EXPECT_TRUE(wide.IsAtLeastAsStrictAs(narrow, p, p));
    EXPECT_FALSE(narrow.IsAtLeastAsStrictAs(wide, p, p));
    EXPECT_FALSE(shifted.IsAtLeastAsStrictAs(narrow, p, p));
    GpetImagesResolution sameRange = range(150, 450);
    // In range mode the single limit plays no part, so a limit of 1 leaves the two items equal.
    sameRange.SetParameter(K::kLimit, GValue(1L));
    EXPECT_TRUE(sameRange.IsEqualTo(narrow, p, p));

    // An upper limit reports what lies above it, so the smaller limit is the stricter one. For the
    // lower limits of mode 1 below, the order turns round: 450 reports more images than 300.
    GpetImagesResolution upper300 = Item({{K::kLimit, GValue(300L)}}), upper450 = Item({});
    EXPECT_TRUE(upper300.IsAtLeastAsStrictAs(upper450, p, p));
    EXPECT_FALSE(upper450.IsAtLeastAsStrictAs(upper300, p, p));
    GpetImagesResolution lower300 = Item({{K::kMode, GValue(1L)}, {K::kLimit, GValue(300L)}});
    GpetImagesResolution lower450 = Item({{K::kMode, GValue(1L)}});
    EXPECT_FALSE(lower300.IsAtLeastAsStrictAs(lower450, p, p));
    EXPECT_TRUE(lower450.IsAtLeastAsStrictAs(lower300, p, p));
    // A limit of 100 alone would make this item the stricter one, but its size exclusion lets some
    // images go unreported, so the comparison has to answer false.
    GpetImagesResolution excluding = Item({{K::kLimit, GValue(100L)}, {K::kSizeExclusion, GValue(true)}});
    EXPECT_FALSE(excluding.IsAtLeastAsStrictAs(upper450, p, p));
    // Settings of the fix do not enter the comparison: switching it on, changing its target and
    // setting kStored26036 still leave the item equal to the default one.
    GpetImagesResolution fixing =
        Item({{K::kFixOn, GValue(true)}, {K::kTarget, GValue(1L)}, {K::kStored26036, GValue(true)}});
    EXPECT_TRUE(fixing.IsEqualTo(upper450, p, p));
}

TEST_F(ImageResolutionItem, OlderUpperLimitWithSecondRangeBecomesTwoItems) {
    ScopedLegacyKeys legacyKeys;

    using K = GpetImagesResolution;
    GmProfile legacy;
    legacy.Put(1022, GString("0"));
    legacy.Put(25002, GString("1"));
    GpetImagesResolution none = Item({});
    // With section 1022 off, the import returns 0 and leaves key 25002 in the profile. That entry
    // is still there for the imports below, which is why the next block does not put it again.
    EXPECT_EQ(none.ImportFromLegacyProfile(legacy), 0);
    EXPECT_TRUE(legacy.Has(25002));

    PutLegacyTexts(legacy, {{1022, "1"},
                            {25003, "400"},
                            {38072, "1"},
                            {38073, "150"},
                            {25200, "1"},
                            {25201, "300"},
                            {25202, "3"},
                            {38074, "0"},
                            {25002 + ScopedLegacyKeys::kErrorOffset, "1"}});
    GpetImagesResolution first = Item({});
    // A result of 2 asks the caller to import once more from the same profile. This first pass
    // takes the upper limit 400 with the severity and leaves -1 under 25002 as a mark for the
    // second pass.
    EXPECT_EQ(first.ImportFromLegacyProfile(legacy), 2);
    EXPECT_EQ(first.GetLongParameter(K::kMode), 0);
    EXPECT_EQ(first.GetLongParameter(K::kLimit), 400);
    EXPECT_EQ(first.GetLongParameter(100004), 1);
    EXPECT_FALSE(first.GetBoolParameter(K::kFixOn));  // the fix goes with the range
    EXPECT_EQ(legacy.GetString(25002), GString("-1"));
    // The second item starts as a copy of the first, so the pass has to replace what was set
    // before: the mode goes from 0 to 2 and the severity from 1 to 0. The range joins both older
    // values, 150 from key 38073 and 400 from key 25003, the same 400 that was the first item's
    // limit.
    GpetImagesResolution second = first;
    EXPECT_EQ(second.ImportFromLegacyProfile(legacy), 2);
    EXPECT_EQ(second.GetLongParameter(K::kMode), 2);
    EXPECT_EQ(second.GetLongParameter(K::kRangeLow), 150);
    EXPECT_EQ(second.GetLongParameter(K::kRangeHigh), 400);
    EXPECT_EQ(second.GetLongParameter(100004), 0);
    EXPECT_TRUE(second.GetBoolParameter(K::kFixOn));
    // The second pass removes the mark along with the other keys. It also returns 2, so a caller
    // cannot take that result as the end; only the 0 of a further call says so.
    for (long key : {25002L, 25003L, 38072L, 38073L, 25200L, 25201L, 25202L, 38074L})
        EXPECT_FALSE(legacy.Has(key)) << key;
    GpetImagesResolution third = Item({});
    EXPECT_EQ(third.ImportFromLegacyProfile(legacy), 0);  // the loop ends
}

TEST_F(ImageResolutionItem, FixOnARealFileBringsImagesToTheTargetAndPassesTheCheck) {
    RequireTools("pdfimages", "qpdf");
    std::string raw(size_t(500 * 500 * 3), '\0');
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = char((i * 7) % 251);
    const std::string packed = Deflate(raw);
    PdfBuilder pdf;
    const int image = pdf.AddStream(ImageEntries(500, 500, "/DeviceRGB", 8) + " /Filter /FlateDecode", packed);
    // The 72 point square is one inch, so 500 x 500 pixels give 500 ppi, above the limit of 450
    // set below. At the target of 300 ppi the same square needs 300 x 300 pixels.
    pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /XObject << /I " + std::to_string(image) + " 0 R >> >>",
                "q 72 0 0 72 10 10 cm /I Do Q");
    const std::string in = ::testing::TempDir() + "item-image.pdf", out = ::testing::TempDir() + "item-image-fixed.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));

    using K = GpetImagesResolution;
    GpetImagesResolution item =
        Item({{K::kLimit, GValue(450L)}, {K::kFixOn, GValue(true)}, {K::kTarget, GValue(300L)}});
    // The second check gets a list of its own instead of reusing the one that has already been
    // run.
    GpetVisitorList checks, fixes, again;
    item.CreateCheckVisitors(nullptr, checks);
    EXPECT_EQ(RunVisitorList(checks, in).size(), 1u);
    item.CreateFixVisitors(nullptr, true, fixes);
    EXPECT_EQ(RunVisitorList(fixes, in, out).size(), 1u);
    std::istringstream lines(RunTestCommand("pdfimages -list " + ShellQuote(out)).output);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    // The first two lines of pdfimages output are headers, so the third read yields the row of the
    // first image. The search text depends on the column padding between width and height.
    std::getline(lines, line);
    EXPECT_NE(line.find(" 300   300 "), std::string::npos) << line;
    EXPECT_TRUE(QpdfCheck(out));
    item.CreateCheckVisitors(nullptr, again);
    EXPECT_EQ(RunVisitorList(again, out).size(), 0u);

    // A target of 0 is passed on and refused by the change, which leaves the image alone.
    GpetImagesResolution zero = Item({{K::kFixOn, GValue(true)}, {K::kTarget, GValue(0L)}});
    GpetVisitorList zeroFix;
    zero.CreateFixVisitors(nullptr, false, zeroFix);
    const std::string zeroOut = ::testing::TempDir() + "item-image-zero.pdf";
    // The refused change still leaves one record, so the number of records alone does not tell
    // success from refusal; the unchanged size of 500 x 500 in the output does.
    EXPECT_EQ(RunVisitorList(zeroFix, in, zeroOut).size(), 1u);
    EXPECT_NE(RunTestCommand("pdfimages -list " + ShellQuote(zeroOut)).output.find(" 500   500 "), std::string::npos);
}

TEST_F(ImageResolutionItem, TheFixOnlyReducesTheImagesItsCheckReports) {
    RequireTools("pdfimages", "qpdf");
    // Four RGB images, each placed in one square inch: 200x200 px (200 ppi, inside the range),
    // 300x149 px (reported, too low vertically), 600x600 px (reported, too high) and
    // 900x200 px (reported, too high horizontally only).
    const std::pair<int, int> sizes[] = {{200, 200}, {300, 149}, {600, 600}, {900, 200}};
    PdfBuilder pdf;
    std::string resources, content;
    for (size_t n = 0; n < 4; ++n) {
        const int w = sizes[n].first, h = sizes[n].second;
        std::string raw(size_t(w) * size_t(h) * 3, '\0');
        // Adding n gives the images different data, and the remainder of 251 keeps the values
        // within one byte.
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = char((i * 7 + n) % 251);
        // compressBound gives the largest size the packed data can take. compress then sets size
        // to the bytes really written, and the string is cut to that length so that no padding
        // ends up in the stream.
        uLongf size = compressBound(uLong(raw.size()));
        std::string packed(size, '\0');
        compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
                 uLong(raw.size()));
        packed.resize(size);
        const int image =
            pdf.AddStream("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                              std::to_string(h) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                          packed);
        resources += "/I" + std::to_string(n) + " " + std::to_string(image) + " 0 R ";
        // Images start 80 points apart and are 72 wide, so they do not overlap; the last one ends
        // at 322, inside the 400 point page. Their order here is the order expected from pdfimages
        // later.
        content += "q 72 0 0 72 " + std::to_string(10 + 80 * n) + " 10 cm /I" + std::to_string(n) + " Do Q ";
    }
    pdf.AddPage("/MediaBox [0 0 400 100] /Resources << /XObject << " + resources + ">> >>", content);
    const std::string in = ::testing::TempDir() + "item-range.pdf", out = ::testing::TempDir() + "item-range-fixed.pdf";
    ASSERT_TRUE(pdf.WriteTo(in));

    using K = GpetImagesResolution;
    GpetImagesResolution item = Item({{K::kMode, GValue(2L)},
                                      {K::kRangeLow, GValue(150L)},
                                      {K::kRangeHigh, GValue(450L)},
                                      {K::kFixOn, GValue(true)},
                                      {K::kTarget, GValue(300L)}});
    GpetVisitorList checks, fixes;
    item.CreateCheckVisitors(nullptr, checks);
    item.CreateFixVisitors(nullptr, true, fixes);
    const size_t reported = RunVisitorList(checks, in).size();
    const std::vector<int32_t> changes = RunVisitorList(fixes, in, out);
    const size_t resampled = size_t(std::count(changes.begin(), changes.end(), int32_t(kStrImageResampled)));
    // If the total equals the number of resampling records, the fix wrote no other kind of record.
    EXPECT_EQ(changes.size(), resampled) << "no failures";
    EXPECT_EQ(reported, 3u);
    // Three images are reported but two are changed: 300 x 149 is out of range for being too low,
    // and resampling to a lower resolution cannot help it.
    EXPECT_EQ(resampled, 2u);
    EXPECT_TRUE(QpdfCheck(out));

    // pdfimages -list: width and height of each image, in page order.
    std::istringstream lines(RunTestCommand("pdfimages -list " + ShellQuote(out)).output);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    std::vector<std::pair<int, int>> after;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string page, num, type;
        int w = 0, h = 0;
        // Rows whose fourth and fifth columns are not numbers are skipped, so a stray line of
        // output does not become an image of size 0.
        if (fields >> page >> num >> type >> w >> h) after.emplace_back(w, h);
    }
    // Width and height are reduced separately. 600 x 600 becomes 300 x 300, while 900 x 200
    // becomes 300 x 200, because its 200 ppi height is already below the target and is not
    // enlarged. The first two images keep their size.
    const std::vector<std::pair<int, int>> expected = {{200, 200}, {300, 149}, {300, 300}, {300, 200}};
    EXPECT_EQ(after, expected);

    // A lower limit cannot be reached by reducing images: such an item makes no fix.
    for (long mode : {1L, 4L}) {
        GpetVisitorList lower;
        Item({{K::kMode, GValue(mode)}, {K::kFixOn, GValue(true)}}).CreateFixVisitors(nullptr, true, lower);
        EXPECT_EQ(VisitorListGetCount(lower), 0) << mode;
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
