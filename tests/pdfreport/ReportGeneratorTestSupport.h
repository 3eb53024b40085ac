#pragma once
// What tests of the PDF report generator share: the shipped default layout copied into the
// test folder (optionally with changed keys), a processed PDF with fonts that are not
// embedded on many pages, the findings of real font checks over it, and a saved report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVFontVisitors.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GStringPool.h"
#include "GrPDFReportLayout.h"
#include "GrRDBChain.h"
#include "GrReportDatabase.h"
#include "GrReportStrings.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ReportDrawingTestSupport.h"

class ReportGeneratorTestBase : public PdfBuilderTestDir {
protected:
    ReportGeneratorTestBase() : fLanguage(GBuffer("enUS")) {}

    static void SetUpTestSuite() { ReportDrawingTest::SetUpReportFontFolders(); }

    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        RequireTools("qpdf", "pdftotext", "pdfinfo");
        AddReportStrings();
        GOVActionsLayer::Initialize();
        GOVActor::SetInstance(new GOVDefaultActor);
        ClearReportLayoutCache();
        fLayoutPath = CopyDefaultLayout("layout", {});
    }
    void TearDown() override {
        fProcessed.reset();
        ClearReportLayoutCache();
        GOVActor::SetInstance(nullptr);
        GOVActionsLayer::Finalize();
        PdfBuilderTestDir::TearDown();
    }

    // The default layout and its template documents in a folder of the test, with "key" =
    // "value" lines replaced and sections added at the end. A key written "Section:Key" is
    // set in that section (added there when the section lacks it); a plain key is replaced
    // at its first line in the file.
    std::string CopyDefaultLayout(const std::string& folder,
                                  const std::vector<std::pair<std::string, std::string>>& changes,
                                  const std::string& addedSections = std::string()) {
        const std::filesystem::path source =
            std::filesystem::path(TARVEX_BINARY_DIR) / "dat/Resources/ReportTemplates/TarvexLibrary/Default";
        const std::filesystem::path target = Path(folder);
        std::filesystem::create_directories(target);
        for (const char* leaf : {"ReportIcons.pdf", "ReportTemplate.pdf"})
            std::filesystem::copy_file(source / leaf, target / leaf);
        std::ifstream in(source / "LibraryReportDefault.prefs", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string prefs = text.str();
        for (const auto& [change, value] : changes) {
            const size_t colon = change.find(':');
            const std::string key = colon == std::string::npos ? change : change.substr(colon + 1);
            size_t from = 0, until = prefs.size();
            if (colon != std::string::npos) {
                const std::string header = "[" + change.substr(0, colon) + "]\n";
                const size_t section = prefs.find(header);
                EXPECT_NE(section, std::string::npos) << change;
                if (section == std::string::npos) continue;
                from = section + header.size();
                until = std::min(prefs.find("\n[", from), prefs.find("#ENDPREFS", from));
                if (until == std::string::npos) until = prefs.size();
            }
            const std::string quoted = "\"" + key + "\" = \"";
            const size_t at = prefs.find(quoted, from);
            if (at == std::string::npos || at >= until) {
                EXPECT_NE(colon, std::string::npos) << change;
                if (colon != std::string::npos) prefs.insert(from, quoted + value + "\"\n");
                continue;
            }
            const size_t start = at + quoted.size();
            const size_t end = prefs.find('"', start);
            prefs.replace(start, end - start, value);
        }
        if (!addedSections.empty()) {
            const size_t end = prefs.find("#ENDPREFS");
            EXPECT_NE(end, std::string::npos);
            if (end != std::string::npos) prefs.insert(end, addedSections);
        }
        const std::string path = (target / "LibraryReportDefault.prefs").string();
        std::ofstream(path, std::ios::binary) << prefs;
        return path;
    }

    // A processed document of `pages` pages, each with text in a font of its own that is not
    // embedded, and the findings of the embedding check over it in fChain.
    void MakeFindings(int pages) {
        fInput = Path("input.pdf");
        PdfBuilder b;
        for (int p = 0; p < pages; ++p) {
            const int font =
                b.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /ReportFace" + std::to_string(p) +
                            " /FirstChar 32 /LastChar 126 /Widths [" + Repeat("500 ", 95) + "] /FontDescriptor " +
                            std::to_string(b.AddObject(Descriptor(p))) + " 0 R /Encoding /WinAnsiEncoding >>");
            b.AddPage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >>",
                      "BT /F1 12 Tf 72 " + std::to_string(700 - p % 10 * 40) + " Td (Text on page " +
                          std::to_string(p + 1) + ") Tj ET\n");
        }
        ASSERT_TRUE(b.WriteTo(fInput));
        fProcessed = std::make_unique<GODocument>(GPathName(fInput));

        auto database = std::make_unique<GrReportDatabase>();
        GOVTable table;
        table.Append(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(new GOVSelectFontEmbedded(false));
        table.Append(new GOVCheckFontEmbedded(true, false));
        GOVDocModelAccess access(*fProcessed);
        GOVRun run(table, access, GOVScope(), database.get());
        run.Execute();
        database->FinishLogging(GRange());
        fChain.SetPreflightRDB(std::move(database));
    }

    // Saves the report document to the test folder.
    std::string Save(GADoc& report, const std::string& leaf) {
        const std::string path = Path(leaf);
        report.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(path)));
        return path;
    }

    static std::string Repeat(const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    }
    static std::string Descriptor(int p) {
        return "<< /Type /FontDescriptor /FontName /ReportFace" + std::to_string(p) +
               " /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 "
               "/StemV 80 >>";
    }

    // The outline entries of a saved PDF as (title, 1-based page) from `qpdf --json`.
    static std::vector<std::pair<std::string, int>> Outline(const std::string& pdf) {
        const auto r = RunTestCommand("qpdf --json --json-key=outlines " + ShellQuote(pdf));
        std::vector<std::pair<std::string, int>> entries;
        const std::regex entry(R"re("destpageposfrom1":\s*(\d+)[\s\S]*?"title":\s*"([^"]*)")re");
        for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), entry); it != std::sregex_iterator();
             ++it)
            entries.emplace_back((*it)[2].str(), std::stoi((*it)[1].str()));
        return entries;
    }

    std::string fLayoutPath;
    std::string fInput;
    std::unique_ptr<GODocument> fProcessed;
    GrRDBChain fChain;
    GStringPool::TempLanguageForcer fLanguage;
};
