// The shared selections of the version-2 builders run over real files, and what they rely
// on of the visitor tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VisitorTableRun.h"
#include "GOVActor.h"
#include "GOVOverprintVisitors.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GODocument.h"
#include "GOVDocModelAccess.h"
#include "GpetLegacySelections.h"
#include "GpetVisitorList.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"

namespace {
namespace TARVEX_UNITY_ID {

struct LegacyRunFinding {
    int32_t context;
    int32_t level;
};

std::vector<LegacyRunFinding> RunLegacyList(GpetVisitorList& list, const std::string& path) {
    GOVTable table;
    table.Append(VisitorListRelease(list));
    GString message;
    long index = -1;
    EXPECT_EQ(table.CheckSyntax(message, index, true), 0) << message.GetUTF8() << " at " << index;
    std::vector<LegacyRunFinding> findings;
    VisitVisitorTableFindings(table, path, std::string(), [&](const GrReportDatabase::LogEntry& log) {
        const GrRecordConfiguration& c = *log.configuration;
        findings.push_back({c.GetContext().GetStringID(), int32_t(c.GetWarningLevel().GetType())});
    });
    return findings;
}

const char* const kTextPage =
    "/MediaBox [0 0 300 200] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
    "/ExtGState << /OP << /op true /OP true >> /KO << /op false /OP false >> >> >>";

class LegacySelectionsRun : public PdfBuilderTestDir {
protected:
    std::string Write(const std::string& content) {
        PdfBuilder pdf;
        pdf.AddPage(kTextPage, content);
        const std::string path = Path("page.pdf");
        EXPECT_TRUE(pdf.WriteTo(path));
        return path;
    }
};

// Black text that knocks out is reported once, inside the check's report context; grey,
// coloured and overprinting black text are not. White text that overprints is reported; a
// white path that overprints is not text, and black text that overprints is not white.
TEST_F(LegacySelectionsRun, BlackTextThatKnocksOutAndWhiteTextThatOverprints) {
    struct Case {
        const char* name;
        const char* content;
        void (*select)(GpetVisitorList& list, long mode);
        long kind;
        int32_t level;
        bool signOff;
        int32_t context;
    } cases[] = {
        {"black text that knocks out",
         "BT /F1 12 Tf 10 10 Td 0 g (knocks out) Tj ET "
         "BT /F1 12 Tf 10 40 Td 0.5 g (grey) Tj ET "
         "BT /F1 12 Tf 10 70 Td 1 0 0 rg (red) Tj ET "
         "/OP gs BT /F1 12 Tf 10 100 Td 0 0 0 1 k (overprints) Tj ET",
         AddBlackSelection, GOVCheckOverprint::kBlackOverprint, 3, true, 77001},
        {"white text that overprints",
         "/OP gs BT /F1 12 Tf 10 10 Td 1 g (white) Tj ET "
         "1 1 1 rg 50 50 40 40 re f "
         "BT /F1 12 Tf 10 100 Td 0 g (black) Tj ET "
         "/KO gs BT /F1 12 Tf 10 130 Td 0 0 0 0 k (white knockout) Tj ET",
         AddWhiteTextSelection, GOVCheckOverprint::kWhiteKnockout, 2, false, 77002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.content);
        GpetVisitorList list;
        VisitorListAppendSelect(list, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        c.select(list, 1);
        AddOverprintCheck(list, c.kind, GOVCheckOverprint::kFill, c.level, c.signOff, c.context);
        const auto findings = RunLegacyList(list, path);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].level, c.level);
    }
}

// What the builders rely on of the tables: a released list's visitors are taken over in
// order (no copies), a reset without an open context is accepted, and the check takes the
// object-kind mask of paths as well as that of texts.
TEST(LegacyTableContract, TakeOverOrderAndUnmatchedReset) {
    GpetVisitorList list;
    AddPDFXAnnotationSelection(list, 3);
    std::vector<GOVisitorBase*> originals(VisitorListGetVisitors(list).begin(), VisitorListGetVisitors(list).end());
    GOVTable table;
    table.Append(std::make_unique<GOVSelectOperator>(GOVSelectOperator::kNewSelectionOfAll));
    table.Append(VisitorListRelease(list));
    table.Append(std::make_unique<GOVResetReportContext>());
    ASSERT_EQ(table.GetCount(), originals.size() + 2);
    for (size_t i = 0; i < originals.size(); ++i) EXPECT_EQ(table.GetVisitors()[i + 1], originals[i]);
    GString message;
    long index = -1;
    EXPECT_EQ(table.CheckSyntax(message, index, true), 0) << message.GetUTF8();

    for (long kinds : {long(kGOVOverprintPaths), long(kGOVOverprintTexts)}) {
        GOVCheckOverprint check(GOVCheckOverprint::kBlackOverprint, GOVCheckOverprint::kFill, kinds);
        std::unique_ptr<GOVisitorBase> clone(check.CreateClone());
        EXPECT_NE(dynamic_cast<GOVCheckOverprint*>(clone.get()), nullptr);
    }
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
