// Pages whose content cannot be read are findings of their own: a critical failure with the
// page, so that the input counts and routes as an error instead of passing unchecked.
#include <gtest/gtest.h>

#include "FixRunSupport.h"
#include "GOVCheckColorType.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GrLoggedValues.h"
#include "GrRecordConfiguration.h"
#include "GrReportCategory.h"
#include "GrReportDatabase.h"
#include "HostilePdfs.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace {
class DamagedContent : public FixRunTest {};
}  // namespace

TEST_F(DamagedContent, APageWhoseContentCannotBeDecodedIsACriticalFailureOfThatPage) {
    // Page 1 is sound; page 2's content stream and page 3's form claim Flate but hold other
    // bytes; page 4 draws with an RGB colour (the check's own finding).
    PdfBuilder b;
    b.SetRootPagesEntries("/MediaBox [0 0 200 200]");
    b.AddPage("", "0 g 10 10 50 50 re f");
    const int second = b.AddPage("", "");
    const std::string garbage = "this is not deflated data at all";
    b.SetObject(second - 1, "<< /Filter /FlateDecode /Length " + std::to_string(garbage.size()) + " >>\nstream\n" +
                                garbage + "\nendstream");  // the page's content stream
    const int form =
        b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Filter /FlateDecode", "garbage bytes");
    b.AddPage("/Resources << /XObject << /Fm1 " + std::to_string(form) + " 0 R >> >>", "/Fm1 Do");
    b.AddPage("", "1 0 0 rg 10 10 50 50 re f");
    const std::string path = ::testing::TempDir() + "damaged_content.pdf";
    ASSERT_TRUE(b.WriteTo(path));
    // qpdf agrees that pages 2 and 3 cannot be decoded.
    const auto check = RunTestCommand("qpdf --check " + ShellQuote(path) + " 2>&1");
    ASSERT_NE(check.exitCode, 0);

    std::vector<int32_t> ids = IdsAfterSelectingAll(
        path, {new GOVCheckColorType(GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB, false, false)});
    std::vector<int32_t> failedPages;
    size_t rgb = 0;
    for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i) {
        const auto& log = fDatabase->GetLog(i);
        if (ids[i] == kGOVStrPageNotRead) {
            failedPages.push_back(log.values->GetPageIndex());
            const GrValue* category = log.configuration->GetConstant(GrRecordConstants::cCategory);
            ASSERT_TRUE(category);
            EXPECT_EQ(category->GetString().GetUTF8(),
                      GrReportCategory::CategoryTypeToName(GrReportCategory::eAnticipatedFailure).GetString());
            EXPECT_EQ(log.configuration->GetWarningLevel().GetType(), GrWarningLevel::eError);
            const GrValue* reason = log.values->GetValue(GName("Reason"));
            ASSERT_TRUE(reason);
            EXPECT_FALSE(reason->GetString().IsEmpty());
        } else if (ids[i] == GOVCheckColorType::MessageID(GOVCheckColorType::kRGB)) {
            ++rgb;
        }
    }
    EXPECT_EQ(failedPages, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(rgb, 1u);  // the other pages are still checked
}

TEST_F(DamagedContent, APageOfFormsDrawnExponentiallyOftenIsACriticalFailureOfThatPage) {
    // The page draws a form that draws the next one ten times, twenty levels deep.
    const std::string path = ::testing::TempDir() + "nested_forms.pdf";
    ASSERT_TRUE(PdfBuilder::WriteFile(path, HostilePdfs::NestedFormBomb(20, 10)));

    std::vector<int32_t> ids = IdsAfterSelectingAll(
        path, {new GOVCheckColorType(GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB, false, false)});
    std::vector<std::string> reasons;
    for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i) {
        if (ids[i] != kGOVStrPageNotRead) continue;
        const auto& log = fDatabase->GetLog(i);
        EXPECT_EQ(log.values->GetPageIndex(), 0);
        EXPECT_EQ(log.configuration->GetWarningLevel().GetType(), GrWarningLevel::eError);
        const GrValue* reason = log.values->GetValue(GName("Reason"));
        ASSERT_TRUE(reason);
        reasons.push_back(reason->GetString().GetUTF8());
    }
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("forms drawn too often"), std::string::npos) << reasons[0];
}
