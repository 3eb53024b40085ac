// Jobs over two PDFs with profiles of the older key-value formats (major versions 1 and 2):
// the input that breaks the profile's rules goes to the error output, the other one passes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "GmProfileFile.h"
#include "GpetLegacyKeys.h"
#include "GpetLegacyMigration.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {

int SumOf(const std::string& out, const std::string& key) {
    const std::regex line("MESSAGE INFO TarvexTask\\.Message\\." + key + " (\\d+)");
    int total = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) total += std::stoi((*it)[1]);
    return total;
}

// Runs a job over flagged.pdf and clean.pdf of the folder with the profile: the flagged input
// goes to the error output with the given number of errors, the clean one passes.
void ExpectRouting(const TestFolder& folder, const fs::path& profile, int errors) {
    const fs::path ticket = folder / "ticket.xml";
    std::ofstream(ticket) << "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Preflight\"/><Inputs><Input>"
                          << (folder / "flagged.pdf").string() << "</Input><Input>" << (folder / "clean.pdf").string()
                          << "</Input></Inputs><Output folder=\"" << (folder / "out").string()
                          << "\"/><Parameters><Parameter key=\"TarvexTask.Profile\"><URL>" << profile.string()
                          << "</URL></Parameter></Parameters></Ticket>";
    const ProcessResult r = RunProgram(WorkerPath(), {"--ticket", ticket.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("JOB finished result=2"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(SumOf(r.out, "NrErrors"), errors) << r.out;
    EXPECT_TRUE(fs::exists(folder / "out" / "TarvexError" / "flagged.pdf")) << r.out;
    EXPECT_TRUE(fs::exists(folder / "out" / "TarvexOK" / "clean.pdf")) << r.out;
    EXPECT_TRUE(QpdfCheck(folder / "out" / "TarvexError" / "flagged.pdf"));
}

TEST(Version1ProfileJob, FindingsRouteTheInputs) {
    RequireTools("pdfinfo", "pdffonts", "qpdf");
    TestFolder folder;
    // PDF 1.6 with text in a font that is not embedded, and PDF 1.3 without text.
    PdfBuilder old;
    old.SetVersion("1.6");
    const int font = old.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    old.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                "BT /F1 24 Tf 30 100 Td (Old text) Tj ET");
    folder.Write("flagged.pdf", old.Build());
    PdfBuilder clean;
    clean.SetVersion("1.3");
    clean.AddPage("/MediaBox [0 0 300 200]", "0 0 0 1 k 10 10 50 50 re f");
    folder.Write("clean.pdf", clean.Build());
    ASSERT_EQ(PdfInfoValue(folder / "flagged.pdf", "PDF version"), "1.6");
    ASSERT_EQ(PdfInfoValue(folder / "clean.pdf", "PDF version"), "1.3");
    const auto fonts = PdfFontsList(folder / "flagged.pdf");
    ASSERT_EQ(fonts.size(), 1u);
    ASSERT_FALSE(fonts[0].embedded);

    // Errors for a version above 1.3 and for fonts that are not embedded.
    const fs::path profile = folder / "version1.kfp";
    {
        GmProfileFile file(GPathName(profile), true);
        GmProfile* p = file.GetProfile();
        p->SetVersion(1, 0);
        for (const auto& [key, value] :
             {std::pair<long, const char*>{11000, "3"}, {11001, "3"}, {13100, "3"}, {14503, "1"}})
            p->Put(key, GString(value));
        ASSERT_TRUE(file.Save());
    }
    ExpectRouting(folder, profile, 2);
}

// The factory defaults of a version-2 profile with its check of fonts that are not embedded
// turned on as an error.
TEST(Version2ProfileJob, FindingsRouteTheInputs) {
    RequireTools("pdffonts", "qpdf");
    TestFolder folder;
    PdfBuilder flagged;
    const int font = flagged.AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    flagged.AddPage("/MediaBox [0 0 300 200] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                    "BT /F1 24 Tf 30 100 Td (Some text) Tj ET");
    folder.Write("flagged.pdf", flagged.Build());
    PdfBuilder clean;
    clean.AddPage("/MediaBox [0 0 300 200]", "0 0 0 1 k 10 10 50 50 re f");
    folder.Write("clean.pdf", clean.Build());
    const auto fonts = PdfFontsList(folder / "flagged.pdf");
    ASSERT_EQ(fonts.size(), 1u);
    ASSERT_FALSE(fonts[0].embedded);
    ASSERT_TRUE(PdfFontsList(folder / "clean.pdf").empty());

    const long notEmbeddedCheck = 21001;
    const fs::path profile = folder / "version2.kfp";
    {
        GmProfileFile file(GPathName(profile), true);
        GmProfile* p = file.GetProfile();
        p->SetVersion(2, 0);
        SetVersion2FactoryDefaults(*p);
        p->Put(1018, GString("1"));
        p->Put(notEmbeddedCheck, GString("1"));
        p->Put(GetLegacyErrorKey(notEmbeddedCheck), GString("1"));
        ASSERT_TRUE(file.Save());
    }
    ExpectRouting(folder, profile, 1);
}

}  // namespace
