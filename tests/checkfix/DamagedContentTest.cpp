// Pages whose content cannot be read are findings of their own: a critical failure with the
// page, so that the input counts and routes as an error instead of passing unchecked.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "FixRunSupport.h"
#include "GException.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixStrings.h"
#include "GOVDocumentProperties.h"
#include "GOVExternalContentIDs.h"
#include "GOVExternalContentVisitors.h"
#include "GOVFontVisitors.h"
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
class DamagedContent : public FixRunTest {
protected:
    // The details of the damaged-document findings among the logged ids: none when expected is
    // null, else one that holds expected.
    void ExpectDamageDetails(const std::vector<int32_t>& ids, const char* expected) {
        std::vector<std::string> details;
        for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i) {
            if (ids[i] != kStrDocumentFlag) continue;
            const GrValue* value = fDatabase->GetLog(i).values->GetValue(GName("Details"));
            details.push_back(value ? value->GetString().GetUTF8() : std::string());
        }
        if (!expected) {
            EXPECT_TRUE(details.empty()) << details[0];
            return;
        }
        ASSERT_EQ(details.size(), 1u);
        EXPECT_NE(details[0].find(expected), std::string::npos) << details[0];
    }
};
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

namespace {
// Text in that font on the page itself, its content stream under the given filter (the data
// stored as they are).
std::string DamagedTextUnderFilter(const std::string& filter) {
    PdfBuilder b;
    const int font = b.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /ArialMT /Encoding /WinAnsiEncoding >>");
    const int page =
        b.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>", "");
    const std::string data = "BT /F1 24 Tf 30 100 Td (Hidden deep) Tj ET";
    b.SetObject(page - 1,
                "<< " + filter + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    return b.Build();
}

// Text in a font that is not embedded after `before`, on the page itself or inside a form.
std::string TextAfter(const std::string& before, bool inForm, int cleanPagesBefore = 0) {
    PdfBuilder b;
    const int font = b.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /ArialMT /Encoding /WinAnsiEncoding >>");
    const std::string fonts = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    for (int i = 0; i < cleanPagesBefore; ++i)
        b.AddPage("/MediaBox [0 0 300 200] /Resources << " + fonts + " >>", "BT /F1 24 Tf 72 100 Td (SHOWN) Tj ET");
    const std::string content = before + " BT /F1 24 Tf 72 100 Td (HIDDEN) Tj ET";
    if (!inForm) {
        b.AddPage("/MediaBox [0 0 300 200] /Resources << " + fonts + " >>", content);
        return b.Build();
    }
    const int form =
        b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources << " + fonts + " >>", content);
    b.AddPage("/MediaBox [0 0 300 200] /Resources << /XObject << /Fm0 " + std::to_string(form) + " 0 R >> >>",
              "/Fm0 Do");
    return b.Build();
}

// The same text drawn by the glyph procedure of a Type 3 font shown on the page.
std::string TextInType3Glyph() {
    PdfBuilder b;
    const int font = b.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /ArialMT /Encoding /WinAnsiEncoding >>");
    const int glyph = b.AddStream("", "1000 0 d0 BT /F1 24 Tf (HIDDEN) Tj ET");
    const int type3 = b.AddObject(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /g " +
        std::to_string(glyph) +
        " 0 R >> /Encoding << /Type /Encoding /Differences [65 /g] >> /FirstChar 65 "
        "/LastChar 65 /Widths [1000] /Resources << /Font << /F1 " +
        std::to_string(font) + " 0 R >> >> >>");
    b.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /T3 " + std::to_string(type3) + " 0 R >> >>",
              "BT /T3 24 Tf 72 100 Td (A) Tj ET");
    return b.Build();
}
}  // namespace

TEST_F(DamagedContent, ContentThatIsNotReadAsViewersDrawItIsACriticalFailureOfThePage) {
    struct Case {
        const char* name;
        std::string pdf;
        bool notRead;        // the page is a critical failure
        const char* reason;  // part of its reason
        size_t fonts;        // findings of the font check
    } cases[] = {
        {"text 13 forms deep", HostilePdfs::NestedTextForms(13), false, "", 1},
        {"text 28 forms deep", HostilePdfs::NestedTextForms(28), false, "", 1},
        {"text 40 forms deep", HostilePdfs::NestedTextForms(40), false, "", 1},
        {"text 256 forms deep", HostilePdfs::NestedTextForms(256), false, "", 1},
        {"text 300 forms deep", HostilePdfs::NestedTextForms(300), true, "forms nested more than", 0},
        {"no filter", DamagedTextUnderFilter(""), false, "", 1},
        {"unknown filter", DamagedTextUnderFilter("/Filter /PlateDecode"), true, "/PlateDecode", 0},
        {"unknown filter in an array", DamagedTextUnderFilter("/Filter [/PlateDecode]"), true, "/PlateDecode", 0},
        // Numbers beyond 64 bits are read on, as viewers read them.
        {"sound line width", TextAfter("1 w", false), false, "", 1},
        {"line width beyond 64 bits", TextAfter("99999999999999999999999999 w", false), false, "", 1},
        {"negative line width beyond 64 bits", TextAfter("-99999999999999999999999999 w", false), false, "", 1},
        {"property beyond 64 bits", TextAfter("/P << /x 99999999999999999999999999 >> BDC EMC", false), false, "", 1},
        {"sound form", TextAfter("1 w", true), false, "", 1},
        {"line width beyond 64 bits in a form", TextAfter("99999999999999999999999999 w", true), false, "", 1},
        {"property beyond 64 bits in a form", TextAfter("/P << /x 99999999999999999999999999 >> BDC EMC", true), false,
         "", 1},
        // An operator whose operand cannot be read is left out; the reading goes on.
        {"unreadable operand", TextAfter("1 ) w", false), false, "", 1},
        // What is left open swallows the rest: the page was not read.
        {"dictionary left open", TextAfter("<< /a 1", false), true, "what follows could not be read", 0},
        {"dictionary left open in a form", TextAfter("<< /a 1", true), true, "what follows could not be read", 0},
        {"text in a Type 3 glyph", TextInType3Glyph(), false, "", 1},
    };
    for (const Case& c : cases) {
        const std::string path = ::testing::TempDir() + "not_read.pdf";
        ASSERT_TRUE(PdfBuilder::WriteFile(path, c.pdf));
        std::vector<int32_t> ids = IdsAfterSelectingAll(path, {Logging(new GOVCheckFontEmbedded(true, false))});
        std::vector<std::string> reasons;
        size_t fonts = 0;
        for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i) {
            const auto& log = fDatabase->GetLog(i);
            if (ids[i] != kGOVStrPageNotRead) {
                ++fonts;
                continue;
            }
            EXPECT_EQ(log.configuration->GetWarningLevel().GetType(), GrWarningLevel::eError) << c.name;
            const GrValue* reason = log.values->GetValue(GName("Reason"));
            ASSERT_TRUE(reason) << c.name;
            reasons.push_back(reason->GetString().GetUTF8());
        }
        EXPECT_EQ(reasons.size(), c.notRead ? 1u : 0u) << c.name;
        if (!reasons.empty()) EXPECT_NE(reasons[0].find(c.reason), std::string::npos) << c.name << ": " << reasons[0];
        EXPECT_EQ(fonts, c.fonts) << c.name;
    }
}

namespace {
// A check whose page step raises, as a check that runs out of memory or meets an error of the
// object model would.
class RaisingPageCheck : public GOVDefaultCheck {
public:
    explicit RaisingPageCheck(bool outOfMemory) : GOVDefaultCheck(990001), fOutOfMemory(outOfMemory) {}
    GOV_DECLARE_CLONE(RaisingPageCheck)
    void Visit(GOPage&) override {
        if (fOutOfMemory) throw std::bad_alloc();
        throw GException(kGErrBadFormat, GString("broken on purpose"));
    }

private:
    bool fOutOfMemory;
};
}  // namespace

TEST_F(DamagedContent, ACheckThatRaisesIsACriticalFailureOfTheDocumentAndWithdrawsTheStandard) {
    struct Case {
        const char* name;
        bool outOfMemory;
        const char* reason;
    } cases[] = {
        {"error of the object model", false, "broken on purpose"},
        {"out of memory", true, "out of memory"},
    };
    PdfBuilder b;
    b.AddPage("/MediaBox [0 0 200 200]", "0 g 10 10 50 50 re f");
    b.AddPage("/MediaBox [0 0 200 200]", "0 g 10 10 50 50 re f");
    const std::string path = ::testing::TempDir() + "raising_check.pdf";
    ASSERT_TRUE(b.WriteTo(path));
    for (const Case& c : cases) {
        // A check of a standard that finds nothing shares the standard's verdict.
        GSmartPtr<bool> status(new bool(false));
        std::vector<int32_t> ids = IdsAfterSelectingAll(
            path, {new RaisingPageCheck(c.outOfMemory),
                   SharingStatus(
                       new GOVCheckColorType(GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB, false, false),
                       status)});
        std::vector<std::string> reasons;
        for (size_t i = 0; i < fDatabase->GetNumLogs(); ++i) {
            ASSERT_EQ(ids[i], kGOVStrCheckNotDone) << c.name;
            const auto& log = fDatabase->GetLog(i);
            const GrValue* category = log.configuration->GetConstant(GrRecordConstants::cCategory);
            ASSERT_TRUE(category) << c.name;
            EXPECT_EQ(category->GetString().GetUTF8(),
                      GrReportCategory::CategoryTypeToName(GrReportCategory::eAnticipatedFailure).GetString());
            EXPECT_EQ(log.configuration->GetWarningLevel().GetType(), GrWarningLevel::eError) << c.name;
            const GrValue* reason = log.values->GetValue(GName("Reason"));
            ASSERT_TRUE(reason) << c.name;
            reasons.push_back(reason->GetString().GetUTF8());
        }
        // Once for the run, though it raised on both pages.
        ASSERT_EQ(reasons.size(), 1u) << c.name;
        EXPECT_NE(reasons[0].find(c.reason), std::string::npos) << c.name << ": " << reasons[0];
        EXPECT_TRUE(*status) << c.name;
    }
}

// The damaged-document check reports content the reading had to repair (an operator left
// out for operands it could not read) or could not read to its end, on the page or in what
// the page draws, and names the page; content that reads cleanly is no damage. Where the run
// reads every page's content as the check would find it, the check takes the run's readings;
// else it reads the pages itself; the finding is the same.
TEST_F(DamagedContent, TheDamagedDocumentCheckReportsContentTheReadingRepaired) {
    const std::string huge = "99999999999999999999999999";
    struct Case {
        const char* name;
        std::string pdf;
        const char* details;  // part of the finding's details; nullptr: no finding
    } cases[] = {
        {"sound", TextAfter("1 w", false), nullptr},
        {"integer beyond 64 bits", TextAfter(huge + " w", false), nullptr},
        {"unreadable operand", TextAfter("1 ) w", false), "page 1: content: unexpected )"},
        {"unreadable operand in a form", TextAfter("1 ) w", true), "page 1: form content: unexpected )"},
        {"dictionary left open", TextAfter("<< /a 1", false), "what follows could not be read"},
        {"sound Type 3 glyph", TextInType3Glyph(), nullptr},
    };
    // Alone; beside a check that reads every page's content; before a removal in the same
    // pass, which may change what the pages are read from (the check then reads them itself);
    // after one (of a document of one page, whose page is read before any page step).
    enum Arrangement { kAlone, kBesideContentCheck, kBeforeARemoval, kAfterARemoval };
    for (const Case& c : cases)
        for (Arrangement arrangement : {kAlone, kBesideContentCheck, kBeforeARemoval, kAfterARemoval}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(arrangement)));
            const std::string path = ::testing::TempDir() + "damaged_flag.pdf";
            ASSERT_TRUE(PdfBuilder::WriteFile(path, c.pdf));
            GOVisitorBase* check = Logging(new GOVCheckDocumentFlags(GOVCheckDocumentFlags::kDamaged, true));
            auto* colours =
                new GOVCheckColorType(GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB, false, false);
            std::vector<int32_t> ids;
            switch (arrangement) {
                case kAlone:
                    delete colours;
                    ids = IdsAfterSelectingAll(path, {check});
                    break;
                case kBesideContentCheck:
                    ids = IdsAfterSelectingAll(path, {colours, check});
                    break;
                case kBeforeARemoval:
                    ids = IdsAfterSelectingAll(path, {colours, check, new GOVRemovePSX});
                    break;
                case kAfterARemoval:
                    ids = IdsAfterSelectingAll(path, {new GOVRemovePSX, colours, check});
                    break;
            }
            ExpectDamageDetails(ids, c.details);
        }
}

// Beside a change before it in a pass over a document of more pages, the damaged-document check
// takes the reading of a page that an earlier pass kept, where the page is read from what it
// was read from then (else it reads the page itself).
TEST_F(DamagedContent, TheDamagedDocumentCheckTakesContentKeptFromAnEarlierPass) {
    const struct Case {
        const char* name;
        std::string before;
        const char* details;  // nullptr: no finding
    } cases[] = {
        {"sound", "1 w", nullptr},
        {"unreadable operand in a form of the second page", "1 ) w", "page 2: form content: unexpected )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "damaged_kept.pdf";
        ASSERT_TRUE(PdfBuilder::WriteFile(path, TextAfter(c.before, true, 1)));
        auto colours = [] {
            return new GOVCheckColorType(GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB, false, false);
        };
        // A pass that reads the pages, a change of the whole document that changes none of
        // them, and a pass with a removal before the check.
        const std::vector<int32_t> ids =
            IdsAfterSelectingAll(path, {colours(), new GOVChangeRemoveFormPostScript, new GOVRemovePSX, colours(),
                                        Logging(new GOVCheckDocumentFlags(GOVCheckDocumentFlags::kDamaged, true))});
        ExpectDamageDetails(ids, c.details);
    }
}

namespace {
// A fix that gives every page the content `content`, in its document step.
class SetPageContents : public GOVDocumentChange {
public:
    explicit SetPageContents(std::string content) : GOVDocumentChange(990002), fContent(std::move(content)) {}
    GOV_DECLARE_CLONE(SetPageContents)
    void Visit(GODocument& document) override {
        for (long i = 0; i < document.GetNumPages(); ++i)
            document.GetPage(i)
                ->GetPageDict()
                .GetHandle()
                .getKey("/Contents")
                .replaceStreamData(fContent, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }

private:
    std::string fContent;
};
}  // namespace

// Beside a check that reads every page's content and a fix, the damaged-document check judges
// the content as the document stands at its own step: what a fix before it did counts, what a
// fix after it does not, on a document of one page (where the run's reading may serve) as on
// one of two.
TEST_F(DamagedContent, TheDamagedDocumentCheckJudgesTheContentAsItStandsAtItsStep) {
    const std::string text = " BT /F1 24 Tf 72 100 Td (HIDDEN) Tj ET";
    const std::string sound = "1 w" + text, damaged = "1 ) w" + text;
    struct Case {
        const char* name;
        const std::string& before;  // the pages' content in the file
        const std::string& fixed;   // what the fix makes of it
        bool fixFirst;              // the fix runs before the check
        bool finding;
    } cases[] = {
        {"fix before the check mends the pages", damaged, sound, true, false},
        {"fix before the check damages the pages", sound, damaged, true, true},
        {"fix after the check mends the pages", damaged, sound, false, true},
        {"fix after the check damages the pages", sound, damaged, false, false},
    };
    for (const Case& c : cases)
        for (int pages : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(pages) + " page(s)");
            PdfBuilder b;
            const int font =
                b.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /ArialMT /Encoding /WinAnsiEncoding >>");
            for (int p = 0; p < pages; ++p)
                b.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                          c.before);
            const std::string path = ::testing::TempDir() + "damaged_flag_fixed.pdf";
            ASSERT_TRUE(b.WriteTo(path));
            GOVisitorBase* check = Logging(new GOVCheckDocumentFlags(GOVCheckDocumentFlags::kDamaged, true));
            GOVisitorBase* fix = new SetPageContents(c.fixed);
            GOVisitorBase* content =
                new GOVCheckColorType(GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB, false, false);
            std::vector<int32_t> ids = c.fixFirst ? IdsAfterSelectingAll(path, {fix, check, content})
                                                  : IdsAfterSelectingAll(path, {check, fix, content});
            ExpectDamageDetails(ids, c.finding ? "page 1: content: unexpected )" : nullptr);
        }
}

namespace {
// A fix that gives the form /Fm of the first page the content `content`, in its document step.
class SetFormContent : public GOVDocumentChange {
public:
    explicit SetFormContent(std::string content) : GOVDocumentChange(990003), fContent(std::move(content)) {}
    GOV_DECLARE_CLONE(SetFormContent)
    void Visit(GODocument& document) override {
        document.GetPage(0)
            ->GetPageDict()
            .GetHandle()
            .getKey("/Resources")
            .getKey("/XObject")
            .getKey("/Fm")
            .replaceStreamData(fContent, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }

private:
    std::string fContent;
};
}  // namespace

// Two damaged-document checks, each taking the readings kept from an earlier pass, with a fix
// between them that damages the form both pages share: what the first check read of the
// shared form does not stand for it at the second.
TEST_F(DamagedContent, AFixBetweenTwoDamagedDocumentChecksCountsAtTheSecond) {
    PdfBuilder b;
    const int form = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "1 w 0 0 10 10 re f");
    for (int p = 0; p < 2; ++p)
        b.AddPage("/MediaBox [0 0 300 200] /Resources << /XObject << /Fm " + std::to_string(form) + " 0 R >> >>",
                  std::to_string(20 + 50 * p) + " 20 30 30 re f /Fm Do");
    const std::string path = ::testing::TempDir() + "damaged_twice.pdf";
    ASSERT_TRUE(b.WriteTo(path));
    auto colours = [] {
        return new GOVCheckColorType(GOVCheckColorType::kScopeContent, GOVCheckColorType::kRGB, false, false);
    };
    auto check = [] { return Logging(new GOVCheckDocumentFlags(GOVCheckDocumentFlags::kDamaged, true)); };
    const std::vector<int32_t> ids = IdsAfterSelectingAll(
        path, {colours(), new GOVChangeRemoveFormPostScript, new GOVRemovePSX, colours(), check(),
               new SetFormContent("1 ) w 0 0 10 10 re f"), new GOVRemovePSX, colours(), check()});
    ExpectDamageDetails(ids, "page 1: form content: unexpected )");
}

// A removal after the damaged-document check in its pass changes the pages it works on only
// when the run writes them back: the check judges every page as it stood at its turn, also
// the pages after the first one written back. Both pages draw one form without resources of
// its own, which draws /X of the page's resources: a PostScript XObject on the first page, a
// form that cannot be read completely on the second. The removal takes /X out of the shared
// form on the first page; written back, the second page no longer draws its damaged form.
TEST_F(DamagedContent, TheDamagedDocumentCheckJudgesPagesAfterOneWrittenBackAsTheyStoodAtItsTurn) {
    PdfBuilder b;
    const int shared = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "/X Do");
    const int postScript = b.AddStream("/Type /XObject /Subtype /PS", "0 0 moveto");
    const int damaged = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "1 ) w 0 0 10 10 re f");
    for (int x : {postScript, damaged})
        b.AddPage("/MediaBox [0 0 300 200] /Resources << /XObject << /Fm " + std::to_string(shared) + " 0 R /X " +
                      std::to_string(x) + " 0 R >> >>",
                  "/Fm Do");
    const std::string path = ::testing::TempDir() + "damaged_after_written.pdf";
    ASSERT_TRUE(b.WriteTo(path));
    struct Case {
        const char* name;
        bool removal;  // the removal runs after the check in its pass
    } cases[] = {{"with the removal", true}, {"alone", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GOVisitorBase* check = Logging(new GOVCheckDocumentFlags(GOVCheckDocumentFlags::kDamaged, true));
        const std::vector<int32_t> ids =
            c.removal ? IdsAfterSelectingAll(path, {check, new GOVRemovePSX}) : IdsAfterSelectingAll(path, {check});
        ExpectDamageDetails(ids, "page 2: ");
        if (c.removal) EXPECT_NE(std::find(ids.begin(), ids.end(), kStrPostScriptXObjectRemoved), ids.end());
    }
}
