#include <gtest/gtest.h>

#include "GOVChangeColorRemap.h"
#include "GOVColorRemapData.h"
#include "GpetItemSummaryTexts.h"
#include "GpetVisitorList.h"

namespace {
using R = GOVColorRemapData;

TEST(AddColorRemapFix, EmptyTableAppendsNothing)
{
    GTable<R*> entries;
    GpetVisitorList list;
    AddColorRemapFix(entries, list, true);
    EXPECT_EQ(VisitorListGetCount(list), 0);
    EXPECT_TRUE(entries.IsEmpty());
}

// One remap fix holding the collected entries and the end entry, as a change with the
// logging flag given; the caller's table is emptied.
TEST(AddColorRemapFix, AppendsOneRemapOverTheEntriesAndTheEndEntry)
{
    for (bool logging : {true, false}) {
        SCOPED_TRACE(logging);
        GTable<R*> entries;
        auto* rgb = new R;
        rgb->SetFrom(R::kFromColorSpace);
        rgb->SetFromSpace(R::kDeviceRGB);
        rgb->SetTo(R::kToColorSpace);
        rgb->SetToSpace(R::kDeviceCMYK);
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
        R end;
        end.SetFrom(R::kFromEnd);
        EXPECT_EQ(fix->GetEntries()[1], end);
        EXPECT_EQ(fix->GetEntries()[1].GetTo(), R::kToUnchanged);
    }
}

// A table handed over a second time after it was emptied appends nothing more.
TEST(AddColorRemapFix, TableCanBeReusedAfterwards)
{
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
}  // namespace
