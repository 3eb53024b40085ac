// Fail closed, through the worker itself: an input whose content was not checked (forms nested
// past the interpreter's depth, a content filter nobody can decode, a page too large to render
// at full resolution) never routes OK, and an input whose processing ends without a result
// (the exit hooks, which act only under their test switch) fails alone while the job goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GpetFontEmbeddingItems.h"
#include "GpetInkCoverageItems.h"
#include "HostilePdfs.h"
#include "ItemsJobSupport.h"
#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

// A page whose content claims a filter that does not exist.
std::string UnknownFilterPdf() {
    PdfBuilder b;
    const int page = b.AddPage("/MediaBox [0 0 300 200]", "");
    const std::string data = "0 0 0 1 k 10 10 50 50 re f";
    b.SetObject(page - 1, "<< /Filter /PlateDecode /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                              "\nendstream");
    return b.Build();
}

std::string FilledPagePdf(double side, const std::string& cmyk) {
    PdfBuilder b;
    const std::string s = std::to_string(int(side));
    b.AddPage("/MediaBox [0 0 " + s + " " + s + "]", cmyk + " k 0 0 " + s + " " + s + " re f");
    return b.Build();
}

struct RoutedJob {
    ProcessResult process;
    std::map<std::string, std::string> routes;  // input file name -> output folder name
};

RoutedJob RunRoutedJob(const TestFolder& folder, const std::vector<std::string>& inputs, const std::string& parameters,
                       const std::string& output, const std::map<std::string, std::optional<std::string>>& env = {}) {
    const fs::path ticket = folder.Write("job.xml", PreflightTicket(inputs, output, parameters));
    RoutedJob job;
    job.process = RunProgram(WorkerPath(), {"--ticket", ticket.string()}, env);
    const std::regex line("OUTPUT \\d+ (\\S+) file://(\\S+) -> ");
    const std::string& out = job.process.out;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        job.routes[fs::path((*it)[2].str()).filename().string()] = (*it)[1];
    return job;
}

// The font of the hidden text: a TrueType font of a name no system has, so that no fix can
// embed it, or the same name with an installed program embedded.
std::string TextFont(PdfBuilder& b, bool embedded) {
    if (!embedded)
        return std::to_string(b.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /Qzvortha-Hidden "
                                          "/Encoding /WinAnsiEncoding >>")) +
               " 0 R";
    const std::string program = TestFolder::Read("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const int file = b.AddStream("/Length1 " + std::to_string(program.size()), program);
    const int descriptor = b.AddObject(
        "<< /Type /FontDescriptor /FontName /Qzvortha-Hidden /Flags 32 /FontBBox [-1021 -463 1793 1232] "
        "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 700 /StemV 80 /FontFile2 " +
        std::to_string(file) + " 0 R >>");
    std::string widths;
    for (int code = 32; code <= 126; ++code) widths += " 600";
    return std::to_string(b.AddObject("<< /Type /Font /Subtype /TrueType /BaseFont /Qzvortha-Hidden /Encoding "
                                      "/WinAnsiEncoding /FirstChar 32 /LastChar 126 /Widths [" +
                                      widths + "] /FontDescriptor " + std::to_string(descriptor) + " 0 R >>")) +
           " 0 R";
}

// Text after `before`, on the page, inside a form, or drawn by a Type 3 glyph shown on the page.
enum class Where { kPage, kForm, kGlyph };
std::string HiddenTextPdf(const std::string& before, Where where, bool embedded) {
    PdfBuilder b;
    const std::string fonts = "/Font << /F1 " + TextFont(b, embedded) + " >>";
    const std::string text = before + " BT /F1 24 Tf 72 100 Td (HIDDEN) Tj ET";
    std::string page = "/MediaBox [0 0 300 200] /Resources << ";
    std::string content;
    if (where == Where::kPage) {
        page += fonts;
        content = text;
    } else if (where == Where::kForm) {
        const int form =
            b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources << " + fonts + " >>", text);
        page += "/XObject << /Fm0 " + std::to_string(form) + " 0 R >>";
        content = "/Fm0 Do";
    } else {
        const int glyph = b.AddStream("", "1000 0 d0 " + text);
        const int type3 = b.AddObject(
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
            "/CharProcs << /g " +
            std::to_string(glyph) +
            " 0 R >> /Encoding << /Type /Encoding /Differences [65 /g] >> "
            "/FirstChar 65 /LastChar 65 /Widths [1000] /Resources << " +
            fonts + " >> >>");
        page += "/Font << /T3 " + std::to_string(type3) + " 0 R >>";
        content = "BT /T3 1 Tf 0 0 Td (A) Tj ET";
    }
    b.AddPage(page + " >>", content);
    return b.Build();
}

// A page that draws a filled rectangle `levels` forms deep.
std::string NestedRectanglePdf(int levels) {
    PdfBuilder b;
    int next = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 300 200]", "0 0 0 1 k 20 20 100 100 re f");
    for (int level = levels - 1; level >= 1; --level)
        next = b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources << /XObject << /Fm0 " +
                               std::to_string(next) + " 0 R >> >>",
                           "/Fm0 Do");
    b.AddPage("/MediaBox [0 0 300 200] /Resources << /XObject << /Fm0 " + std::to_string(next) + " 0 R >> >>",
              "/Fm0 Do");
    return b.Build();
}

// Every file under the folder whose name ends so.
std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& ending) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(entry.path());
    }
    return found;
}

}  // namespace TARVEX_UNITY_ID
}  // namespace

using namespace TARVEX_UNITY_ID;

// Content the reader cannot parse, text drawn by Type 3 glyphs and forms nested deep: what the
// reader reads on is checked, what it cannot read makes the page "not checked completely" in
// the XML report as in the job's messages, and neither passes or is marked with a standard.
// Each has a twin without the damage that routes as before.
TEST(FailClosedJob, ContentThatCannotBeReadOrThatGlyphsAndDeepFormsDrawIsNotPassed) {
    ItemsJob::RegisterContentItems();
    const std::string huge = "99999999999999999999999999";
    struct Case {
        const char* file;
        std::string pdf;
        const char* fontsRoute;  // under the check of fonts that are not embedded
        bool notRead;            // the page is reported as not checked completely
        bool standards;          // also run under the PDF/X and PDF/A profiles (neither passes it)
    } cases[] = {
        {"twin.pdf", HiddenTextPdf("1 w", Where::kPage, true), "TarvexOK", false, false},
        {"twin-not-embedded.pdf", HiddenTextPdf("1 w", Where::kPage, false), "TarvexError", false, false},
        {"huge.pdf", HiddenTextPdf(huge + " w", Where::kPage, false), "TarvexError", false, true},
        {"huge-embedded.pdf", HiddenTextPdf(huge + " w", Where::kPage, true), "TarvexOK", false, false},
        {"negative.pdf", HiddenTextPdf("-" + huge + " w", Where::kPage, false), "TarvexError", false, true},
        {"property.pdf", HiddenTextPdf("/P << /x " + huge + " >> BDC EMC", Where::kPage, false), "TarvexError", false,
         true},
        {"form-twin.pdf", HiddenTextPdf("1 w", Where::kForm, true), "TarvexOK", false, false},
        {"form-huge.pdf", HiddenTextPdf(huge + " w", Where::kForm, false), "TarvexError", false, true},
        {"form-property.pdf", HiddenTextPdf("/P << /x " + huge + " >> BDC EMC", Where::kForm, false), "TarvexError",
         false, true},
        {"open.pdf", HiddenTextPdf("<< /a 1", Where::kPage, false), "TarvexError", true, true},
        {"open-embedded.pdf", HiddenTextPdf("<< /a 1", Where::kPage, true), "TarvexError", true, false},
        {"glyph-twin.pdf", HiddenTextPdf("1 w", Where::kGlyph, true), "TarvexOK", false, false},
        {"glyph.pdf", HiddenTextPdf("1 w", Where::kGlyph, false), "TarvexError", false, true},
        {"deep33.pdf", NestedRectanglePdf(33), "TarvexOK", false, false},
        {"deep300.pdf", NestedRectanglePdf(300), "TarvexError", true, true},
    };
    TestFolder folder;
    std::vector<std::string> all, standards;
    for (const Case& c : cases) {
        folder.Write(c.file, c.pdf);
        all.push_back(c.file);
        if (c.standards) standards.push_back(c.file);
    }
    // A viewer shows the hidden text of the files that are read on.
    const ProcessResult shown = RunProgram("/usr/bin/pdftotext", {(folder / "huge.pdf").string(), "-"});
    EXPECT_NE(shown.out.find("HIDDEN"), std::string::npos) << shown.out << shown.err;

    WriteItemsProfile(folder / "fonts.kfp", {{GpetFontNotEmbedded::kTypeID, {}}}, false);
    const RoutedJob fonts =
        RunRoutedJob(folder, all,
                     TicketParameter("TarvexTask.Profile", "<URL>" + (folder / "fonts.kfp").string() + "</URL>") +
                         TicketParameter("TarvexTask.GenerateReport", "<Bool>true</Bool>") +
                         TicketParameter("TarvexTask.Report.Type", "<String>XML</String>") +
                         TicketParameter("TarvexTask.Report", "<URL>reports/r</URL>"),
                     "<Output folder=\"fonts\"/>");
    ASSERT_EQ(fonts.process.exitCode, 0) << fonts.process.err;
    const std::vector<fs::path> reports = FilesEndingIn(folder / "reports", ".xml");
    for (const Case& c : cases) {
        EXPECT_EQ(fonts.routes.count(c.file) ? fonts.routes.at(c.file) : "(not placed)", c.fontsRoute)
            << c.file << "\n"
            << fonts.process.out;
        const std::string stem = fs::path(c.file).stem().string();
        std::string report;
        for (const fs::path& path : reports)
            if (path.filename() == "r-" + stem + ".xml") report = TestFolder::Read(path);
        ASSERT_FALSE(report.empty()) << c.file;
        EXPECT_EQ(report.find("not checked completely") != std::string::npos, c.notRead) << c.file << "\n" << report;
        EXPECT_EQ(report.find("Empty page"), std::string::npos) << c.file;
    }

    // Under the standards' profiles, a page that was not read is never passed or marked; where
    // the text was read, a document that passes or claims the standard has its fonts embedded
    // (the PDF/A fix embeds one in their place), as pdffonts and the file itself show.
    for (const char* profile : {"PDFX-4.kfp", "PDFA-2b-fix.kfp"}) {
        const fs::path path = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / profile;
        const std::string out = std::string("out-") + profile;
        const RoutedJob job =
            RunRoutedJob(folder, standards, TicketParameter("TarvexTask.Profile", "<URL>" + path.string() + "</URL>"),
                         "<Output folder=\"" + out + "\"/>");
        ASSERT_EQ(job.process.exitCode, 0) << profile << job.process.err;
        for (const Case& c : cases) {
            if (!c.standards) continue;
            ASSERT_EQ(job.routes.count(c.file), 1u) << profile << " " << c.file << "\n" << job.process.out;
            const std::vector<fs::path> saved = {folder / out / job.routes.at(c.file) / c.file};
            ASSERT_TRUE(fs::exists(saved[0])) << profile << " " << saved[0];
            const ProcessResult qdf =
                RunProgram("/usr/bin/qpdf", {"--qdf", "--object-streams=disable", saved[0].string(), "-"});
            const bool claimed = qdf.out.find("GTS_PDFXVersion") != std::string::npos ||
                                 qdf.out.find("pdfaid:part") != std::string::npos;
            if (c.notRead) {
                EXPECT_NE(job.routes.at(c.file), "TarvexOK") << profile << " " << c.file;
                EXPECT_FALSE(claimed) << profile << " " << c.file;
            }
            if (claimed || job.routes.at(c.file) == "TarvexOK") {
                const ProcessResult fontList = RunProgram("/usr/bin/pdffonts", {saved[0].string()});
                const std::regex row(R"((yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
                std::istringstream lines(fontList.out);
                size_t fontsSeen = 0;
                for (std::string line; std::getline(lines, line);) {
                    std::smatch m;
                    if (!std::regex_search(line, m, row)) continue;
                    ++fontsSeen;
                    EXPECT_EQ(m[1], "yes") << profile << " " << c.file << ": " << line;
                }
                EXPECT_GT(fontsSeen, 0u) << profile << " " << c.file << "\n" << fontList.out;
                // pdffonts does not look into Type 3 fonts' resources: the hidden font's program
                // is looked for in the file itself.
                EXPECT_NE(qdf.out.find("/FontFile"), std::string::npos) << profile << " " << c.file;
            }
        }
    }
}

TEST(FailClosedJob, WhatWasNotCheckedNeverRoutesOKAndTheOtherInputsAreProcessed) {
    ItemsJob::RegisterContentItems();
    TestFolder folder;
    WriteItemsProfile(folder / "check.kfp",
                      {{GpetFontNotEmbedded::kTypeID, {}},
                       {GpetInkCoverage::kTypeID,
                        {{GpetInkCoverage::kLimit, GValue(340L)}, {GpetInkCoverage::kCheckKind, GValue(0L)}}}},
                      false);
    struct Case {
        const char* file;
        std::string pdf;
        const char* route;  // the output the input goes to
    } cases[] = {
        {"before.pdf", FilledPagePdf(300, "0 0 0 1"), "TarvexOK"},
        // Text drawn 13 and 40 forms deep is read and its font reported; 300 forms deep it lies
        // deeper than the interpreter reads, so the page was not read.
        {"nested13.pdf", HostilePdfs::NestedTextForms(13), "TarvexError"},
        {"nested40.pdf", HostilePdfs::NestedTextForms(40), "TarvexError"},
        {"nested300.pdf", HostilePdfs::NestedTextForms(300), "TarvexError"},
        {"plate.pdf", UnknownFilterPdf(), "TarvexError"},
        // 200 × 200 inches of 400 % ink: rendered at a bounded size, still measured.
        {"ink14400.pdf", FilledPagePdf(14400, "1 1 1 1"), "TarvexError"},
        {"after.pdf", FilledPagePdf(300, "0 0 0 1"), "TarvexOK"},
    };
    std::vector<std::string> inputs;
    for (const Case& c : cases) {
        folder.Write(c.file, c.pdf);
        inputs.push_back(c.file);
    }
    // The outside judges see what the worker must not pass unchecked.
    const ProcessResult text = RunProgram("/usr/bin/pdftotext", {(folder / "nested40.pdf").string(), "-"});
    EXPECT_NE(text.out.find("Hidden deep"), std::string::npos) << text.out << text.err;

    const RoutedJob job = RunRoutedJob(
        folder, inputs, TicketParameter("TarvexTask.Profile", "<URL>" + (folder / "check.kfp").string() + "</URL>"),
        "<Output folder=\"out\"/>");
    ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
    EXPECT_NE(job.process.out.find("JOB finished result=2\n"), std::string::npos) << job.process.out;
    EXPECT_TRUE(fs::exists(folder / "out" / "JobResult.xml"));
    for (const Case& c : cases) {
        EXPECT_EQ(job.routes.count(c.file) ? job.routes.at(c.file) : "(not placed)", c.route) << c.file << "\n"
                                                                                              << job.process.out;
    }
    const std::string& out = job.process.out;
    EXPECT_NE(out.find("Page content could not be read"), std::string::npos) << out;
}

TEST(FailClosedJob, AStandardIsNotClaimedForAPageThatCannotBeRead) {
    TestFolder folder;
    folder.Write("plate.pdf", UnknownFilterPdf());
    const fs::path profile = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDFX-4.kfp";
    const RoutedJob job = RunRoutedJob(folder, {"plate.pdf"},
                                       TicketParameter("TarvexTask.Profile", "<URL>" + profile.string() + "</URL>"),
                                       "<Output folder=\"out\" name=\"p\"/>");
    ASSERT_EQ(job.process.exitCode, 0) << job.process.err;
    ASSERT_EQ(job.routes.count("plate.pdf") + job.routes.count("p.pdf"), 1u) << job.process.out;
    EXPECT_NE(job.process.out.find("Page content could not be read"), std::string::npos) << job.process.out;
    // Whatever was saved carries no PDF/X claim.
    for (const auto& entry : fs::recursive_directory_iterator(folder / "out")) {
        if (entry.path().extension() != ".pdf") continue;
        const ProcessResult qdf =
            RunProgram("/usr/bin/qpdf", {"--qdf", "--object-streams=disable", entry.path().string(), "-"});
        EXPECT_EQ(qdf.out.find("GTS_PDFXVersion"), std::string::npos) << entry.path();
        EXPECT_NE(entry.path().parent_path().filename(), "TarvexOK") << entry.path();
    }
}

TEST(FailClosedJob, ExitHooksActOnlyUnderTheTestSwitchAndFailOnlyTheirInput) {
    struct Case {
        const char* name;
        std::vector<std::string> inputs;  // copies of the sample poster (no findings)
        std::string output;
        std::string parameters;  // besides the profile
        bool switchOn;
        std::vector<std::string> failing;  // placed names of the inputs that fail
    } cases[] = {
        {"input name, no switch",
         {"a.pdf", "BrenmoorTestExit3.pdf", "b.pdf"},
         "<Output folder=\"out\"/>",
         "",
         false,
         {}},
        {"input name, switch on",
         {"a.pdf", "BrenmoorTestExit3.pdf", "b.pdf"},
         "<Output folder=\"out\"/>",
         "",
         true,
         {"BrenmoorTestExit3.pdf"}},
        {"output name, no switch",
         {"a.pdf"},
         "<Output folder=\"out\" name=\"BrenmoorSavePdfTestExit3\"/>",
         "",
         false,
         {}},
        {"output name, switch on",
         {"a.pdf"},
         "<Output folder=\"out\" name=\"BrenmoorSavePdfTestExit3\"/>",
         "",
         true,
         {"a.pdf"}},
        {"report name, no switch",
         {"a.pdf", "b.pdf"},
         "<Output folder=\"out\"/>",
         TicketParameter("TarvexTask.GenerateReport", "<Bool>true</Bool>") +
             TicketParameter("TarvexTask.Report.Type", "<String>XML</String>") +
             TicketParameter("TarvexTask.Report", "<URL>reports/BrenmoorSaveReportTestExit3</URL>"),
         false,
         {}},
        {"report name, switch on",
         {"a.pdf", "b.pdf"},
         "<Output folder=\"out\"/>",
         TicketParameter("TarvexTask.GenerateReport", "<Bool>true</Bool>") +
             TicketParameter("TarvexTask.Report.Type", "<String>XML</String>") +
             TicketParameter("TarvexTask.Report", "<URL>reports/BrenmoorSaveReportTestExit3</URL>"),
         true,
         {"a.pdf", "b.pdf"}},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        for (const std::string& input : c.inputs) fs::copy_file(kSampleNewPDF, folder / input);
        const RoutedJob job = RunRoutedJob(
            folder, c.inputs,
            TicketParameter("TarvexTask.Profile", "<URL>" + kSampleProfile.string() + "</URL>") + c.parameters,
            c.output,
            {{"TARVEX_TEST_NAME_HOOKS", c.switchOn ? std::optional<std::string>("1") : std::nullopt},
             {"TARVEX_OPEN_PROBE", std::nullopt}});
        const std::string& out = job.process.out;
        ASSERT_EQ(job.process.exitCode, 0) << c.name << "\n" << out << job.process.err;
        EXPECT_NE(out.find("JOB finished result="), std::string::npos) << c.name << "\n" << out;
        EXPECT_TRUE(fs::exists(folder / "out" / "JobResult.xml")) << c.name;
        size_t failures = 0;
        for (size_t at = out.find("MESSAGE ERROR TarvexTask.Message.Failure The processing ended with exit code 3");
             at != std::string::npos;
             at = out.find("MESSAGE ERROR TarvexTask.Message.Failure The processing ended with exit code 3", at + 1))
            ++failures;
        EXPECT_EQ(failures, c.failing.size()) << c.name << "\n" << out;
        // A failed input goes as received to the Failed output; the others are processed.
        for (const std::string& input : c.failing)
            EXPECT_EQ(TestFolder::Read(folder / "out" / "Error" / input), TestFolder::Read(kSampleNewPDF))
                << c.name << " " << input << "\n"
                << out;
        size_t ok = 0;
        for (const auto& [name, route] : job.routes) ok += route == "TarvexOK";
        EXPECT_EQ(ok, c.inputs.size() - c.failing.size()) << c.name << "\n" << out;
    }
}
