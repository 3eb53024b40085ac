// The alternate images item: its visitors, stored parameters, strictness, older profiles,
// and its check and fix over a file with images that carry alternates.
#include <gtest/gtest.h>

#include "GOVCheckfixStrings.h"
#include "GOVImageAlternates.h"
#include "GpetAlternateImages.h"
#include "ImageItemsTestSupport.h"
#include "PdfBuilder.h"
#include "ScopedLegacyKeys.h"
#include "OutsideJudges.h"
#include "ImageXObjectEntries.h"

namespace {
namespace TARVEX_UNITY_ID {
using namespace imageitems;
using Alt = GpetImagesAlternateImages;

// Items are built by Make from parameter pairs and then looked at from three sides: the visitors
// they append, what they store or take from older profiles, and what their visitors do to a small
// generated PDF. The last side is judged through qpdf and pdfimages as well as through the logged
// findings.
class AlternateImagesItem : public ImageItemsTest {};

TEST_F(AlternateImagesItem, CheckCompilesAfterTheSharedSelectionAndTheFixMapsTheKeepSetting) {
    for (bool every : {false, true}) {
        ItemProfile profile;
        profile.Add(Make<Alt>({{Alt::kEveryImage, GValue(every)}}));
        EXPECT_EQ(Compile(profile),
                  std::vector<std::string>({"GOVSelectOperator(1)", std::string("GOVCheckImageAlternates(") +
                                                                        (every ? "true" : "false") + ")"}));
    }
    // With fixing on, the fix comes before the check.
    ItemProfile fixing;
    // The profile needs both the general fixing switch and the item's own kFixOn here. Keep
    // setting 2 reaches the remover as 1, and the selection of images comes before the change that
    // works on it.
    fixing.Add(Make<GpetGeneral>({{GpetGeneral::kFixingEnabled, GValue(true)}}));
    fixing.Add(Make<Alt>({{Alt::kFixOn, GValue(true)}, {Alt::kKeep, GValue(2L)}}));
    EXPECT_EQ(Compile(fixing),
              std::vector<std::string>({"GOVSelectImageAlternates(false)", "GOVChangeRemoveAlternates(1)",
                                        "GOVSelectOperator(1)", "GOVCheckImageAlternates(false)"}));
    // 26022 -> keep type: 0 -> 0, 2 -> 1, anything else -> 2.
    const std::vector<std::pair<long, long>> keeps = {{0, 0}, {1, 2}, {2, 1}, {7, 2}, {-1, 2}};
    // The values 7 and -1 lie on either side of the known range. Both end at keep type 2, the same
    // as setting 1, so an unknown stored setting acts like setting 1 and is not refused.
    for (const auto& k : keeps) {
        GpetVisitorList fix;
        Make<Alt>({{Alt::kFixOn, GValue(true)}, {Alt::kEveryImage, GValue(true)}, {Alt::kKeep, GValue(k.first)}})
            .CreateFixVisitors(nullptr, true, fix);
        EXPECT_EQ(Describe(fix),
                  std::vector<std::string>({"GOVSelectImageAlternates(true)",
                                            "GOVChangeRemoveAlternates(" + std::to_string(k.second) + ")"}))
            << k.first;
    }
    GpetVisitorList off;
    // A keep setting alone appends nothing: kFixOn is left at its default, and without it the list
    // stays empty even though fixing is allowed by the call.
    Make<Alt>({{Alt::kKeep, GValue(2L)}}).CreateFixVisitors(nullptr, true, off);
    EXPECT_EQ(VisitorListGetCount(off), 0);
}

TEST_F(AlternateImagesItem, StoredParametersStrictnessAndSummary) {
    GmProfile store;
    // Keep setting 7 is out of range on purpose. It must come back from the store as 7, not mapped
    // or clamped, and the same item later gives the summary its empty line.
    Alt item = Make<Alt>({{Alt::kEveryImage, GValue(true)}, {Alt::kFixOn, GValue(true)}, {Alt::kKeep, GValue(7L)}});
    // The dictionary is created in the document of the store, which is declared first and
    // therefore outlives the settings that write to it.
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    item.Save(settings);
    Alt back = Make<Alt>();
    back.Load(settings);
    EXPECT_TRUE(back.GetBoolParameter(Alt::kEveryImage));
    EXPECT_TRUE(back.GetBoolParameter(Alt::kFixOn));
    EXPECT_EQ(back.GetLongParameter(Alt::kKeep), 7);

    GmProfile p;
    Alt on = Make<Alt>({{Alt::kEveryImage, GValue(true)}}), off = Make<Alt>();
    Alt offFixing = Make<Alt>({{Alt::kFixOn, GValue(true)}, {Alt::kKeep, GValue(2L)}});
    // Reporting every image covers whatever the narrower setting reports, so the item with the
    // flag on is the stricter one.
    EXPECT_TRUE(on.IsAtLeastAsStrictAs(off, p, p));
    EXPECT_FALSE(off.IsAtLeastAsStrictAs(on, p, p));
    // The comparison is not reflexive: an item is not counted as at least as strict as one with
    // the same flag. Callers that accept equal items have to ask IsEqualTo too.
    EXPECT_FALSE(on.IsAtLeastAsStrictAs(on, p, p));
    EXPECT_FALSE(off.IsAtLeastAsStrictAs(offFixing, p, p));
    // The fix switch and the keep setting differ here, yet the items are equal, because the flag
    // for every image decides and the fix settings do not.
    EXPECT_TRUE(off.IsEqualTo(offFixing, p, p));
    EXPECT_FALSE(on.IsEqualTo(off, p, p));

    // The summary: an empty second fix line for a keep setting outside 0..2.
    GpetItemSummary summary;
    item.DescribeSettings(summary);
    ASSERT_EQ(summary.checkLines.GetSize(), 2u);
    EXPECT_EQ(summary.checkLines[1].GetID(), 202021);
    ASSERT_EQ(summary.fixLines.GetSize(), 2u);
    EXPECT_EQ(summary.fixLines[0].GetID(), 202048);
    // The line with ID 0 still counts towards the size of 2, so code that walks the fix lines must
    // expect an entry without text.
    EXPECT_EQ(summary.fixLines[1].GetID(), 0);
    GpetItemSummary keepPrinting;
    Make<Alt>({{Alt::kFixOn, GValue(true)}, {Alt::kKeep, GValue(2L)}}).DescribeSettings(keepPrinting);
    // With the flag for every image off, the second check line is missing altogether, unlike the
    // second fix line, which keeps its place.
    EXPECT_EQ(keepPrinting.checkLines.GetSize(), 1u);
    EXPECT_EQ(keepPrinting.fixLines[1].GetID(), 202051);
}

TEST_F(AlternateImagesItem, OlderProfileKeysAreTakenWhenTheSectionIsOnAndRemovedEitherWay) {
    ScopedLegacyKeys legacyKeys;
    for (const char* section : {"0", "1"}) {
        // Each pass needs a fresh profile, since the import takes the keys out of the one it
        // reads.
        GmProfile legacy;
        legacy.Put(1022, GString(section));
        PutLegacyTexts(legacy, {{25008, "1"},
                                {25008 + ScopedLegacyKeys::kErrorOffset, "1"},
                                {25008 + ScopedLegacyKeys::kSignOffOffset, "1"},
                                {31016, "1"},
                                {25206, "1"},
                                {25207, "2"}});
        Alt item = Make<Alt>();
        const bool on = std::string(section) == "1";
        EXPECT_EQ(item.ImportFromLegacyProfile(legacy), on ? 1 : 0);
        EXPECT_EQ(item.GetBoolParameter(Alt::kEveryImage), on);
        EXPECT_EQ(item.GetBoolParameter(Alt::kFixOn), on);
        EXPECT_EQ(item.GetLongParameter(Alt::kKeep), on ? 2 : 0);
        // With the error key and the sign-off key both set, parameter 100004 becomes 2. With the
        // section off it stays 0 like the other parameters.
        EXPECT_EQ(item.GetLongParameter(100004), on ? 2 : 0);
        // This holds for section "0" as well, where nothing was imported. The section key 1022 is
        // not among the removed keys.
        ExpectLegacyKeysRemoved(legacy, {25008L, 31016L, 25206L, 25207L});
        EXPECT_TRUE(legacy.Has(1022));
    }
}

// Image /A (4 x 4) with two alternates, 8 x 8 marked for printing and 16 x 16; image /B
// (4 x 4) with one 2 x 2 alternate not marked; image /C without alternates. /A is drawn twice.
std::string AlternatesPdf() {
    PdfBuilder pdf;
    // One byte per pixel fits 8-bit gray, so the data length matches the declared size: size 4
    // gives 16 bytes of value 40, size 16 gives 256 bytes of value 160. The returned object number
    // is used for references.
    auto image = [&](int size, const std::string& extra) {
        return pdf.AddStream("/Type /XObject /Subtype /Image /Width " + std::to_string(size) + " /Height " +
                                 std::to_string(size) + " /ColorSpace /DeviceGray /BitsPerComponent 8" + extra,
                             std::string(size_t(size * size), char(size * 10)));
    };
    // The alternates are added first because the base images below need their object numbers.
    const int a8 = image(8, ""), a16 = image(16, ""), b2 = image(2, "");
    // The printing mark sits on the 8 x 8 picture and not on the larger one, so "for printing" and
    // "largest" lead to different widths.
    const int a = image(4, " /Alternates [ << /Image " + std::to_string(a8) +
                               " 0 R /DefaultForPrinting true >> << /Image " + std::to_string(a16) + " 0 R >> ]");
    const int b = image(4, " /Alternates [ << /Image " + std::to_string(b2) + " 0 R >> ]");
    const int c = image(4, "");
    pdf.AddPage("/MediaBox [0 0 300 300] /Resources << /XObject << /A " + std::to_string(a) + " 0 R /B " +
                    std::to_string(b) + " 0 R /C " + std::to_string(c) + " 0 R >> >>",
                "q 50 0 0 50 10 10 cm /A Do Q q 50 0 0 50 10 100 cm /A Do Q q 50 0 0 50 100 10 cm /B Do Q "
                "q 50 0 0 50 200 10 cm /C Do Q");
    return WrittenPdf(pdf, ::testing::TempDir() + "image-alternates.pdf");
}

size_t AlternatesLeft(const std::string& path) {
    // The QDF form without object streams puts dictionary entries on lines of plain text, so the
    // line count of grep is the number of images that still have the entry. Empty output is read
    // as "0" because stoul throws on an empty string.
    const std::string out = RunTestCommand("qpdf --qdf --object-streams=disable " + ShellQuote(path) +
                                           " - 2>/dev/null | grep -c /Alternates")
                                .output;
    return size_t(std::stoul(out.empty() ? "0" : out));
}

TEST_F(AlternateImagesItem, CheckReportsByTheFlagAndTheFixKeepsTheChosenPicture) {
    RequireTools("pdfimages", "qpdf");
    const std::string path = AlternatesPdf();
    for (bool every : {false, true}) {
        GpetVisitorList checks;
        Make<Alt>({{Alt::kEveryImage, GValue(every)}}).CreateCheckVisitors(nullptr, checks);
        // /A is drawn twice and reported at each placement.
        EXPECT_EQ(CountFindings(Run(checks, path), kStrImageAlternates), every ? 3u : 2u);
    }
    struct Case {
        long setting;
        bool every;
        std::string widthOfA, widthOfB;
        size_t alternatesLeft;
    };
    const std::vector<Case> cases = {
        {0, true, "4", "4", 0},    // the base images stay
        {2, true, "8", "4", 0},    // the alternate for printing; /B has none and keeps its own
        {1, true, "16", "4", 0},   // the largest picture
        {1, false, "16", "4", 1},  // /B is not selected and keeps its alternate
    };
    for (const Case& c : cases) {
        // The suffix keeps the two cases with setting 1 apart: they write image-alternates-1e.pdf
        // and image-alternates-1.pdf.
        const std::string out =
            ::testing::TempDir() + "image-alternates-" + std::to_string(c.setting) + (c.every ? "e" : "") + ".pdf";
        GpetVisitorList fix;
        Make<Alt>({{Alt::kFixOn, GValue(true)}, {Alt::kEveryImage, GValue(c.every)}, {Alt::kKeep, GValue(c.setting)}})
            .CreateFixVisitors(nullptr, true, fix);
        const std::vector<int32_t> found = Run(fix, path, out);
        // The fix reports once per image and not per placement, so /A counts once here although
        // the check reports it twice.
        EXPECT_EQ(CountFindings(found, kStrImageAlternatesRemoved), c.every ? 2u : 1u) << c.setting;
        EXPECT_TRUE(QpdfCheckSays0(out)) << c.setting;
        const auto rows = ListImages(out);
        // The rows follow the drawing order of the page: /A, /A, /B, /C. Column 3 holds the width
        // as text.
        ASSERT_EQ(rows.size(), 4u) << c.setting;
        EXPECT_EQ(rows[0][3], c.widthOfA) << c.setting;
        EXPECT_EQ(rows[1][3], c.widthOfA) << c.setting;
        EXPECT_EQ(rows[2][3], c.widthOfB) << c.setting;
        EXPECT_EQ(rows[3][3], "4") << c.setting;
        EXPECT_EQ(AlternatesLeft(out), c.alternatesLeft) << c.setting;
        // After the fix the strict check finds what is left.
        GpetVisitorList again;
        Make<Alt>({{Alt::kEveryImage, GValue(true)}}).CreateCheckVisitors(nullptr, again);
        // The two counts agree because the image that may be left, /B, is drawn once. If /A were
        // left, one entry would give two findings.
        EXPECT_EQ(CountFindings(Run(again, out), kStrImageAlternates), c.alternatesLeft) << c.setting;
    }
}

TEST_F(AlternateImagesItem, AnAlternateThatIsNotAnImageIsAFailureAndTheImageStays) {
    PdfBuilder pdf;
    // The /Image entry is the plain number 42 and not a reference, so there is no picture to put
    // in place of the base image.
    const int a = pdf.AddStream(
        ImageEntries(2, 2, "/DeviceGray", 8) + " /Alternates [ << /Image 42 /DefaultForPrinting true >> ]",
        std::string(4, '\x10'));
    pdf.AddPage("/MediaBox [0 0 100 100] /Resources << /XObject << /A " + std::to_string(a) + " 0 R >> >>",
                "q 50 0 0 50 10 10 cm /A Do Q");
    const std::string path = ::testing::TempDir() + "image-alternates-broken.pdf";
    const std::string out = ::testing::TempDir() + "image-alternates-broken-fixed.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));
    GpetVisitorList fix;
    // Keep setting 2 asks for the alternate marked for printing, which is the broken one, so the
    // fix cannot pass it by.
    Make<Alt>({{Alt::kFixOn, GValue(true)}, {Alt::kKeep, GValue(2L)}}).CreateFixVisitors(nullptr, true, fix);
    const std::vector<int32_t> found = Run(fix, path, out);
    EXPECT_EQ(CountFindings(found, kStrImageAlternatesNotRemoved), 1u);
    EXPECT_EQ(CountFindings(found, kStrImageAlternatesRemoved), 0u);
    // The entry is still in the saved file, so a failed replacement does not drop the list of
    // alternates.
    EXPECT_EQ(AlternatesLeft(out), 1u);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
