// The edit history of certified documents: what the fixes of a run change becomes records of
// the active session's edit log, read back through the engine's session queries.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineTestSupport.h"
#include "GADocSaveParams.h"
#include "GODocument.h"
#include "GOVLineArtVisitors.h"
#include "GOVisitorSettings.h"
#include "GPrConfigurationManager.h"
#include "GPrEngine.h"
#include "GPrInterface.h"
#include "GPrProcessInfo.h"
#include "GPrSessionRecords.h"
#include "GrRDBChain.h"
#include "GcwCertifyWorkflowInterface.h"
#include "GmProfile.h"
#include "GpetItemIdentities.h"
#include "GpetLineArtItems.h"
#include "GpetProfileItemManager.h"
#include "GpetProfileUtilities.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace fs = std::filesystem;

namespace {

class EditHistory : public StartedEngineTest<> {
protected:
    void SetUp() override {
        StartedEngineTest::SetUp();
        if (HasFatalFailure()) return;
        GPrConfig* config = manager->CreateConfig();
        // The default items and the line-art item whose fix removes paths that paint nothing.
        profile.SetVersion(4, 0);
        profile.SetName(GString("Cleaning profile"));
        AddDefaultProfileItems(&profile);
        std::unique_ptr<GpetProfileItem> item(GetProfileItemManager()->CreateItem(GpetLineArtInvisible::kTypeID));
        ASSERT_NE(item, nullptr);
        item->SetParameter(GpetLineArtInvisible::kFixOn, GValue(true));
        item->SetParameter(kGpetKeySeverity, GValue(1L));
        GOVisitorSettings settings{GOPDFDict(profile.GetDoc())};
        item->Save(settings);
        const long category = GetProfileItemManager()->GetCategory(GpetLineArtInvisible::kTypeID);
        profile.SetCategoryState(category, true);
        profile.PutProblemsInCategory(category, 0, settings.GetDict());
        config->GetPreflight().SetProfile(profile);
        // The document stays certified as it is.
        config->GetPreflight().GetCertifiedWFParams().SetCertifyMode(GPrCertifiedWFParams::kLeaveUnchanged);
        manager->SetCurrentConfig(config);
    }

    // A certified input whose pages hold a visible square and squares that paint nothing
    // (fill alpha 0), 10 x 10 at the given places: the i-th on page i modulo pages.
    fs::path MakeCertifiedInput(const std::string& leaf, const std::vector<std::pair<int, int>>& invisible, int pages) {
        PdfBuilder pdf;
        for (int p = 0; p < pages; ++p) {
            std::string content;
            for (size_t i = 0; i < invisible.size(); ++i)
                if (static_cast<int>(i) % pages == p)
                    content += "q /GS0 gs " + std::to_string(invisible[i].first) + " " +
                               std::to_string(invisible[i].second) + " 10 10 re f Q\n";
            pdf.AddPage("/MediaBox [0 0 200 200] /Resources << /ExtGState << /GS0 << /ca 0 /CA 0 >> >> >>",
                        content + "50 50 20 20 re f\n");
        }
        const fs::path plain = scratch.Path() / ("plain-" + leaf);
        EXPECT_TRUE(pdf.WriteTo(plain.string()));
        GADoc doc{GPathName(plain)};
        GcwCertifyWorkflowInterface::GetInstance().MakeDocumentCertified(
            doc, GcwPersonalInfo(GString("Ann"), GString()), GcwSystemInfo());
        const fs::path certified = scratch.Path() / leaf;
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(certified)));
        doc.Close();
        return certified;
    }

    // Runs the profile over the input and saves the processed document (judged by qpdf).
    fs::path ProcessAndSave(const fs::path& input) {
        GODocument document{GPathName(input)};
        GPrProcessInfo info;
        info.SetDocument(&document);
        GPrInterface::GetInstance()->Process(info);
        const fs::path out = scratch.Path() / ("processed-" + input.filename().string());
        GPrInterface::GetInstance()->SaveDocument(document,
                                                  GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(out)));
        EXPECT_TRUE(QpdfCheck(out.string())) << out;
        return out;
    }

    // The edit log of the session in which the run processed the document, record by
    // record: description, page range and the rectangles of every page. Reading the saved
    // file opens a session of its own, so the run's session is the last one of the history.
    struct Entry {
        GString description;
        GRange pages;
        std::vector<std::vector<GRectBase<double>>> rectangles;  // by page index
    };
    std::vector<Entry> RunSessionLog(const fs::path& file, int pages) {
        GODocument document{GPathName(file)};
        GPrInterface* engine = GPrInterface::GetInstance();
        int32_t index = -1;
        int32_t records = 0;
        for (int32_t k = 0; k < engine->GetNumSessions(&document); ++k) {
            GPrSessionInfo session;
            session.SetDocument(&document);
            session.SetSessionIndex(k);
            engine->GetSessionInfo(session);
            if (session.GetSessionKind() != 1) continue;
            index = k;
            records = session.GetNumEditLogRecords();
        }
        EXPECT_GE(index, 0);
        std::vector<Entry> log;
        for (int32_t r = 0; r < records; ++r) {
            GPrEditLogInfo info;
            info.SetDocument(&document);
            info.SetSessionIndex(index);
            info.SetRecordIndex(r);
            engine->GetEditLogInfo(info);
            Entry entry{info.GetDescription(), info.GetPageRange(), {}};
            for (int p = 0; p < pages; ++p) {
                GPrEditLogDetails details;
                details.SetDocument(&document);
                details.SetSessionIndex(index);
                details.SetRecordIndex(r);
                details.SetPageIndex(p);
                engine->GetEditLogRectangles(details);
                entry.rectangles.push_back(details.GetRectangles());
            }
            log.push_back(entry);
        }
        return log;
    }

    GmProfile profile;
};

TEST_F(EditHistory, TheFixesOfARunAreRecordedWithTheirPagesAndPlaces) {
    // Page 1 holds a path at (20,30), page 2 one at (120,140).
    const fs::path out = ProcessAndSave(MakeCertifiedInput("in.pdf", {{20, 30}, {120, 140}}, 2));
    ASSERT_TRUE(GcwCertifyWorkflowInterface::GetInstance().IsDocumentCertified(GADoc{GPathName(out)}));
    const std::vector<Entry> log = RunSessionLog(out, 2);
    ASSERT_EQ(log.size(), 1u);  // one record for the one fixing action
    EXPECT_FALSE(log[0].description.IsEmpty());
    EXPECT_EQ(log[0].description, GOVRemoveInvisible().GetTitle());
    EXPECT_EQ(log[0].pages, GRange(int64_t(0), int64_t(2)));
    ASSERT_EQ(log[0].rectangles[0].size(), 1u);
    EXPECT_EQ(log[0].rectangles[0][0], GRectBase<double>(20, 30, 30, 40));
    ASSERT_EQ(log[0].rectangles[1].size(), 1u);
    EXPECT_EQ(log[0].rectangles[1][0], GRectBase<double>(120, 140, 130, 150));
}

TEST_F(EditHistory, InputsOfOneJobDoNotShareRecords) {
    const fs::path first = ProcessAndSave(MakeCertifiedInput("a.pdf", {{20, 30}, {40, 50}}, 1));
    const fs::path second = ProcessAndSave(MakeCertifiedInput("b.pdf", {{120, 140}}, 1));
    // A document the fix leaves alone gets no record, also after inputs that had some.
    const fs::path clean = ProcessAndSave(MakeCertifiedInput("c.pdf", {}, 1));

    const std::vector<Entry> a = RunSessionLog(first, 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].rectangles[0].size(), 2u);
    const std::vector<Entry> b = RunSessionLog(second, 1);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(b[0].rectangles[0].size(), 1u);
    EXPECT_EQ(b[0].rectangles[0][0], GRectBase<double>(120, 140, 130, 150));
    EXPECT_TRUE(RunSessionLog(clean, 1).empty());
}

}  // namespace
