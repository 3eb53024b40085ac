// Every page item, checks and fixes on, over pages with broken content, broken boxes and an
// odd scaling factor: the run ends, the broken objects are reported or left alone, and the
// saved file stays valid.
#include "GpetPageConsistencyItems.h"
#include "GpetPageCountItems.h"
#include "GpetPagePositionItems.h"
#include "GpetPageSizeItems.h"
#include "GpetPageZoneItems.h"
#include "PageItemsTestSupport.h"
#include "ProcessSupport.h"
#include "SavedPdfCheck.h"
#include "OutsideJudges.h"

namespace {
namespace TARVEX_UNITY_ID {

class PageItemsRobustness : public PageItemsTest {};

template <class Item>
void AddWithFix(ItemTestProfile& profile, std::initializer_list<std::pair<long, GValue>> settings) {
    Item item;
    item.SetDefaults();
    for (const auto& s : settings) item.SetParameter(s.first, s.second);
    profile.Add(item);
}

TEST_F(PageItemsRobustness, BrokenPagesDoNotStopTheRunAndTheSavedFileStaysValid) {
    RequireTools("qpdf", "pdfinfo");
    PdfBuilder pdf;
    pdf.AddPage("/MediaBox [0 0 300 400]", "0 0 1 rg 10 10 50 50 re f");
    pdf.AddPage("/MediaBox [0 0 (wide) 400]", "0 0 1 rg 10 10 50 50 re f");        // a box that is no box
    pdf.AddPage("/MediaBox [0 0 400 300] /UserUnit -3", "q 1 0 0 1 BT ( Tj ) ]");  // broken content, bad factor
    pdf.AddPage("/MediaBox [10 10 10 10] /Rotate 45", "");                         // empty box, odd rotation
    const std::string input = TempPath("broken-pages.pdf"), output = TempPath("broken-pages-fixed.pdf");
    ASSERT_TRUE(pdf.WriteTo(input));

    ItemTestProfile profile(true);
    AddWithFix<GpetDifferentPageOrientations>(profile, {{6025, GValue(true)}});
    AddWithFix<GpetDifferentPageSize>(profile, {{6018, GValue(true)}});
    AddWithFix<GpetEmptyPage>(profile, {{6052, GValue(true)}});
    AddWithFix<GpetNumberOfPages>(profile,
                                  {{6053, GValue(true)}, {6041, GValue(8L)}, {6042, GValue(4L)}, {6055, GValue(8L)}});
    AddWithFix<GpetPositionMediaBox>(profile, {{6071, GValue(true)}});
    AddWithFix<GpetScaledPage>(profile, {{6033, GValue(true)}});
    AddWithFix<GpetPageSizeFitToRows>(profile, {{6016, GValue(100.0)}, {6031, GValue(true)}});
    AddWithFix<GpetPageSafeTypeZone>(profile, {{6045, GValue(true)}, {6046, GValue(10.0)}});
    const std::vector<int32_t> ids = RunItemProfile(profile, input, output);
    ASSERT_FALSE(ids.size() == 1 && ids[0] == -1) << "the profile did not compile";
    EXPECT_FALSE(ids.empty());
    // The page with broken content is kept (what it prints cannot be told), with its own
    // damage: qpdf may warn about that page's content, but finds no error in the file.
    const std::string checked = ToolOutput("qpdf --check", output);
    EXPECT_EQ(checked.find("ERROR"), std::string::npos) << checked;
    EXPECT_GE(PdfInfoPages(output), 1);
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
