/*
 * Checks that a table of collected colour remap entries becomes a single remap fix in a visitor
 * list. The first tests look at the fix itself: its entries, the closing end entry, the logging
 * flag and the emptied table. The last one runs the fix on a small PDF, saves the result and reads
 * the fill colours back from the saved file.
 */
#include <gtest/gtest.h>

#include "GODocument.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOVActor.h"
#include "GOVChangeColorRemap.h"
#include "GOVColorRemapData.h"
#include "GOVDocModelAccess.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "ProfileColorRemapEntries.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {
using R = GOVColorRemapData;

TEST(AddColorRemapFix, EmptyTableAppendsNothing) {
    ExpectEmptyRemapTableAddsNothing(AddColorRemapFix);
}

// One remap fix holding the collected entries and the end entry, as a change with the
// logging flag given; the caller's table is emptied.
TEST(AddColorRemapFix, AppendsOneRemapOverTheEntriesAndTheEndEntry) {
    for (bool logging : {true, false}) {
        SCOPED_TRACE(logging);
        GTable<R*> entries;
        auto* rgb = NewRGBToCMYKRemapEntry();
        // The copy is taken before the call, because the table gives up its entry there and the
        // pointer should not be used afterwards.
        const R expected = *rgb;
        entries.Add(rgb);
        GpetVisitorList list;
        AddColorRemapFix(entries, list, logging);

        EXPECT_TRUE(entries.IsEmpty());
        ASSERT_EQ(VisitorListGetCount(list), 1);
        auto* fix = dynamic_cast<GOVChangeColorRemap*>(list.visitors[0]);
        ASSERT_NE(fix, nullptr);
        EXPECT_EQ(fix->GetType(), GOVisitorBase::kChange);
        EXPECT_EQ(fix->GetLogging(), logging);
        EXPECT_EQ(fix->GetConvertState(), GOVChangeColorRemap::kConvertContentAndImages);
        ASSERT_EQ(fix->GetEntries().size(), 2u);
        EXPECT_EQ(fix->GetEntries()[0], expected);
        // Only the source is set on the end entry; its target stays at the default, which the last
        // check expects to be unchanged.
        R end;
        end.SetFrom(R::kFromEnd);
        EXPECT_EQ(fix->GetEntries()[1], end);
        EXPECT_EQ(fix->GetEntries()[1].GetTo(), R::kToUnchanged);
    }
}

// A table handed over a second time after it was emptied appends nothing more.
TEST(AddColorRemapFix, TableCanBeReusedAfterwards) {
    GTable<R*> entries;
    GpetVisitorList list;
    for (int round = 0; round < 2; ++round) {
        auto* e = new R;
        e->SetFrom(R::kFromColorSpace);
        e->SetFromSpace(R::kLab);
        entries.Add(e);
        AddColorRemapFix(entries, list, true);
        AddColorRemapFix(entries, list, true);
    }
    ASSERT_EQ(VisitorListGetCount(list), 2);
    for (GOVisitorBase* v : list.visitors) EXPECT_EQ(static_cast<GOVChangeColorRemap*>(v)->GetEntries().size(), 2u);
}
// What a colour item hands over runs: CalRGB colour of a real file ends in CMYK, the
// other colours stay, and the saved file is valid.
TEST(AddColorRemapFix, TheAppendedFixRemapsARealFile) {
    PdfBuilder pdf;
    // The page has two filled rectangles, the first in CalRGB through the resource C and the
    // second in DeviceRGB through rg. Only the first matches the entry below.
    pdf.AddPage(
        "/MediaBox [0 0 100 100] /Resources << /ColorSpace << /C [/CalRGB << /WhitePoint [0.9505 1 1.089] "
        "/Gamma [2.2 2.2 2.2] >>] >> >>",
        "/C cs 1 0 0 sc 10 10 20 20 re f 0 0 1 rg 40 10 20 20 re f");
    const std::string path = ::testing::TempDir() + "remap-item.pdf", out = ::testing::TempDir() + "remap-item-out.pdf";
    ASSERT_TRUE(pdf.WriteTo(path));

    GTable<R*> entries;
    auto* cal = new R;
    cal->SetFrom(R::kFromColorSpace);
    cal->SetFromSpace(R::kCalRGB);
    cal->SetTo(R::kToColorSpace);
    cal->SetToSpace(R::kDeviceCMYK);
    entries.Add(cal);
    GpetVisitorList list;
    // The selection has to come before the fix in the list, since the fix works on what is
    // selected at that point.
    VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    AddColorRemapFix(entries, list, true);
    GOVTable table;
    table.Append(VisitorListRelease(list));
    {
        GODocument document{GPathName(path)};
        GrReportDatabase db;
        {
            // The inner block ends the run and its access to the document before the log is
            // counted and the document saved.
            GOVDocModelAccess access(document);
            GOVRun run(table, access, GOVScope(), &db);
            run.Execute();
        }
        // One log entry is expected for the run, with logging switched on for the fix.
        EXPECT_EQ(db.GetNumLogs(), 1u);
        document.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
    }
    EXPECT_TRUE(QpdfCheck(out));
    // The saved file is opened afresh, so the colours come from what was written and not from the
    // document in memory.
    GODocument saved{GPathName(out)};
    std::vector<GOColorSpaceResource::ColorSpaceType> fills;
    saved.GetPage(0)->Accept([&](GOContentObject& object) {
        if (auto* p = dynamic_cast<GOPath*>(&object)) fills.push_back(p->GetGraphicState().GetFillColor().GetFamily());
        return true;
    });
    // The order follows the page content: the CalRGB fill has become CMYK, and the DeviceRGB fill
    // is still RGB.
    EXPECT_EQ(fills, (std::vector<GOColorSpaceResource::ColorSpaceType>{GOColorSpaceResource::eDeviceCMYK,
                                                                        GOColorSpaceResource::eDeviceRGB}));
}
}  // namespace
