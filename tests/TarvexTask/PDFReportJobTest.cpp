// Jobs that ask for PDF reports, run by the worker itself: the report of each input is
// written, announced to the host, a valid PDF whose text, outline and links qpdf and poppler
// read back; a report that cannot be written is not announced.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <set>

#include "PdfBuilder.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
const fs::path kReportJobProfile = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDF15.kfp";
const fs::path kReportJobOldPDF = fs::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Flyer.pdf";   // an error
const fs::path kReportJobNewPDF = fs::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Poster.pdf";  // clean

// A preflight job over the inputs of the folder with the sample profile and a PDF report
// at the report location (a name without extension, in the folder's "reports").
ProcessResult RunPDFReportJob(TestFolder& folder, const std::vector<std::string>& inputs,
                              const std::string& reportName = "report", const std::string& moreParameters = "",
                              const std::map<std::string, std::optional<std::string>>& env = {}) {
    std::string list;
    for (const std::string& input : inputs) list += "<Input>" + input + "</Input>";
    const auto parameter = [](const std::string& key, const std::string& value) {
        return "<Parameter key=\"" + key + "\">" + value + "</Parameter>";
    };
    const std::string parameters =
        parameter("TarvexTask.Profile", "<URL>" + kReportJobProfile.string() + "</URL>") +
        parameter("TarvexTask.GenerateReport", "<Bool>true</Bool>") +
        parameter("TarvexTask.Report.Type", "<String>PDF</String>") +
        parameter("TarvexTask.Report", "<String>" + (folder / "reports" / reportName).string() + "</String>") +
        moreParameters;
    const fs::path ticket = folder.Write(
        "job.xml", "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Preflight\"/><Inputs>" + list +
                       "</Inputs><Output folder=\"out\"/><Parameters>" + parameters + "</Parameters></Ticket>");
    return RunProgram(WorkerPath(), {"--ticket", ticket.string()}, env);
}

// Every file below the folder with a digest of its bytes, to prove a folder unchanged.
std::map<std::string, std::pair<uintmax_t, size_t>> FolderDigest(const fs::path& folder) {
    std::map<std::string, std::pair<uintmax_t, size_t>> digest;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        digest[entry.path().string()] = {entry.file_size(), std::hash<std::string>()(bytes)};
    }
    return digest;
}

// The program's own folder, which jobs only read.
const fs::path kProgramResources = fs::path(TARVEX_BINARY_DIR) / "dat" / "Resources";

// An annotated report settings file (version 2) with these settings.
std::string AnnotatedSettings(const std::string& settings, bool closed = true, const std::string& version = "2") {
    // The preference files are UTF-16 text with a byte-order mark.
    std::string text = "#BEGINPREFS\n[TarvexReport]\n\"ReportLayoutVersion\" = \"" + version + "\"\n"
                       "\"ReportLayoutType\" = \"AnnotatedReport\"\n\"ReportLayoutName\" = \"Customer\"\n"
                       "[AnnotatedReportSettings]\n" +
                       settings;
    if (closed) text += "#ENDPREFS\n";
    std::string bytes("\xFF\xFE", 2);
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

std::string OutputOf(const std::string& program, const std::vector<std::string>& args) {
    return RunProgram(program, args).out;
}

// The announced PDF reports (file URLs turned into paths).
std::vector<fs::path> AnnouncedPDFReports(const std::string& out) {
    std::vector<fs::path> reports;
    const std::regex line(R"(REPORT TarvexTask\.Message\.ReportPDF file://(\S+))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        std::string path = (*it)[1];
        for (size_t at = path.find("%20"); at != std::string::npos; at = path.find("%20")) path.replace(at, 3, " ");
        reports.emplace_back(path);
    }
    return reports;
}

// The messages of the findings the job listed for its input ("LogError" and the like).
std::vector<std::string> ListedFindings(const std::string& out) {
    std::vector<std::string> findings;
    const std::regex line(R"(MESSAGE INFO TarvexTask\.Message\.Log(Error|Warning|Fix|CriticalFailure) ([^\n]+))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        findings.push_back((*it)[2]);
    return findings;
}
}  // namespace

TEST(PDFReportJob, EachInputGetsAnAnnouncedReportOfItsFindings) {
    TestFolder folder;
    fs::copy_file(kReportJobOldPDF, folder / "Flyer.pdf");
    fs::copy_file(kReportJobNewPDF, folder / "Poster.pdf");
    const ProcessResult r = RunPDFReportJob(folder, {"Flyer.pdf", "Poster.pdf"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("Error 3402"), std::string::npos) << r.err;
    const std::vector<fs::path> reports = AnnouncedPDFReports(r.out);
    ASSERT_EQ(reports.size(), 2u) << r.out;

    // The first input's findings, as the job listed them for it.
    const size_t second = r.out.find("TarvexTask.Message.InputFile", r.out.find("InputFile") + 1);
    const std::vector<std::string> findings = ListedFindings(r.out.substr(0, second));
    ASSERT_FALSE(findings.empty()) << r.out;

    for (const fs::path& report : reports) {
        const bool flyer = report.filename().string().find("Flyer") != std::string::npos;
        const std::string name = report.filename().string();
        ASSERT_TRUE(fs::exists(report)) << name;
        EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", report.string()}).exitCode, 0) << name;
        const ProcessResult fonts = RunProgram("/usr/bin/pdffonts", {report.string()});
        EXPECT_EQ(fonts.exitCode, 0) << name;
        EXPECT_NE(fonts.out.find("Helvetica"), std::string::npos) << name << fonts.out;
        // Every font is embedded: the "emb" column (fifth from the end) says yes.
        std::istringstream fontLines(fonts.out);
        bool listed = false;
        for (std::string fontLine; std::getline(fontLines, fontLine);) {
            if (fontLine.rfind("---", 0) == 0) {
                listed = true;
                continue;
            }
            if (!listed || fontLine.empty()) continue;
            std::istringstream words(fontLine);
            std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
            ASSERT_GE(columns.size(), 5u) << fontLine;
            EXPECT_EQ(columns[columns.size() - 5], "yes") << name << ": " << fontLine;
        }

        const std::string text = OutputOf("/usr/bin/pdftotext", {report.string(), "-"});
        EXPECT_NE(text.find("Preflight Report"), std::string::npos) << name << text;
        EXPECT_NE(text.find(std::string("Report for ") + (flyer ? "Flyer.pdf" : "Poster.pdf")), std::string::npos)
            << name << text;
        EXPECT_NE(text.find("Preflighted on"), std::string::npos) << name << text;
        EXPECT_NE(text.find("Report generated by"), std::string::npos) << name << text;
        if (flyer) {
            EXPECT_NE(text.find("Errors were found in general document properties"), std::string::npos) << text;
            for (const std::string& finding : findings) EXPECT_NE(text.find(finding), std::string::npos) << finding;
        } else {
            EXPECT_NE(text.find("No errors or warnings were found. No fixes were required."), std::string::npos)
                << text;
        }

        // One outline entry per chapter, each a title the report shows.
        const std::string outline = OutputOf("/usr/bin/qpdf", {"--json", "--json-key=outlines", report.string()});
        std::set<std::string> titles;
        size_t entries = 0;
        const std::regex title(R"re("title":\s*"([^"]*)")re");
        for (auto it = std::sregex_iterator(outline.begin(), outline.end(), title); it != std::sregex_iterator();
             ++it, ++entries) {
            titles.insert((*it)[1]);
            EXPECT_NE(text.find((*it)[1]), std::string::npos) << name << ": " << (*it)[1];
        }
        EXPECT_EQ(titles.size(), entries) << name << outline;
        EXPECT_EQ(titles.count("Preflight Report"), 1u) << name << outline;

        // The findings link into the processed document as the job saved it (the host then
        // routes it), named relative to the report's final place, not the folder it was
        // written in.
        const std::string json = OutputOf("/usr/bin/qpdf", {"--json", "--json-key=qpdf", report.string()});
        const std::regex goToR(R"re("/D":\s*\[\s*0,\s*"/Fit"\s*\],\s*"/F":\s*\{\s*"/F":\s*"u:([^"]*)")re");
        // The inventory chapters link into the document too, so a clean report may hold
        // links as well: every one of them names the processed document.
        std::smatch link;
        if (flyer) {
            ASSERT_TRUE(std::regex_search(json, link, goToR)) << json;
            EXPECT_NE(json.find("\"/Subtype\": \"/Tarvex7\""), std::string::npos);
        }
        for (auto it = std::sregex_iterator(json.begin(), json.end(), goToR); it != std::sregex_iterator(); ++it) {
            const fs::path target = fs::weakly_canonical(report.parent_path() / std::string((*it)[1]));
            EXPECT_EQ(target, fs::weakly_canonical(folder / "out" / (flyer ? "Flyer.pdf" : "Poster.pdf")))
                << name << ": " << (*it)[1];
        }
    }
}

TEST(PDFReportJob, AReportThatIsNotWrittenIsNotAnnounced) {
    TestFolder folder;
    fs::copy_file(kReportJobOldPDF, folder / "Flyer.pdf");
    // The save hook in the report's name makes its writing fail with error 3402.
    const ProcessResult r =
        RunPDFReportJob(folder, {"Flyer.pdf"}, "BrenmoorSaveReportTestError3402", "", {{"TARVEX_TEST_NAME_HOOKS", "1"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Error 3402"), std::string::npos) << r.err;
    EXPECT_TRUE(AnnouncedPDFReports(r.out).empty()) << r.out;
    EXPECT_NE(r.out.find("JOB finished"), std::string::npos) << r.out;
    if (fs::exists(folder / "reports"))
        for (const auto& entry : fs::directory_iterator(folder / "reports"))
            ADD_FAILURE() << "left behind: " << entry.path();
}

TEST(PDFReportJob, ReportsSayWhenAndByWhatTheyWereMadeAndTheProgramFolderStaysAsItWas) {
    TestFolder folder;
    fs::copy_file(kReportJobOldPDF, folder / "Flyer.pdf");
    const auto before = FolderDigest(kProgramResources);
    const ProcessResult r = RunPDFReportJob(folder, {"Flyer.pdf"}, "report",
                                            "<Parameter key=\"TarvexTask.Report.HelpURLTemplate\"><String>"
                                            "https://help.example.org/%1?lang=%2</String></Parameter>");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FolderDigest(kProgramResources), before) << "a job wrote into the program's folder";
    const std::vector<fs::path> reports = AnnouncedPDFReports(r.out);
    ASSERT_EQ(reports.size(), 1u) << r.out;
    // The findings of checks with a help topic link to it, at the job's help address.
    const std::string json = OutputOf("/usr/bin/qpdf", {"--json", reports[0].string()});
    EXPECT_TRUE(std::regex_search(json, std::regex(R"re("/URI":\s*"u:https://help\.example\.org/\w+\?lang=enUS")re")))
        << json.substr(0, 2000);
    EXPECT_EQ(json.find(".invalid"), std::string::npos);
    const std::string text = OutputOf("/usr/bin/pdftotext", {"-layout", reports[0].string(), "-"});
    // Every page's footer: the date of the preflight and the application that made it.
    size_t pages = 0;
    std::istringstream pageTexts(text);
    for (std::string page; std::getline(pageTexts, page, '\f');) {
        if (page.find_first_not_of(" \n") == std::string::npos) continue;
        ++pages;
        EXPECT_TRUE(std::regex_search(page, std::regex(R"(Preflighted on \d{4}-\d{2}-\d{2} by \S)"))) << page;
    }
    EXPECT_GT(pages, 0u);
    EXPECT_NE(text.find("General File Information"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Application used to preflight +\S)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Preflighted on +UTC: \d{4}-\d{2}-\d{2} \d{2}:\d{2})"))) << text;
}

// The report's pages as poppler lays them out, one text a page.
std::vector<std::string> ReportPageTexts(const fs::path& report) {
    const std::string text = OutputOf("/usr/bin/pdftotext", {"-layout", report.string(), "-"});
    std::vector<std::string> pages;
    std::istringstream pageTexts(text);
    for (std::string page; std::getline(pageTexts, page, '\f');)
        if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    return pages;
}

// The page-box chapter's title never stands alone at a page's foot: it stays with its first
// drawing and the size table below it. The footer stays one line on every page.
TEST(PDFReportJob, ThePageBoxTitleStaysWithItsDrawingAndTheFooterIsOneLine) {
    TestFolder folder;
    const fs::path inputs = fs::path(TARVEX_SOURCE_DIR) / "examples" / "input";
    for (const char* name : {"Flyer.pdf", "Brochure.pdf", "Poster.pdf"}) fs::copy_file(inputs / name, folder / name);
    const ProcessResult r = RunPDFReportJob(folder, {"Flyer.pdf", "Brochure.pdf", "Poster.pdf"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<fs::path> reports = AnnouncedPDFReports(r.out);
    ASSERT_EQ(reports.size(), 3u) << r.out;
    for (const fs::path& report : reports) {
        const std::vector<std::string> pages = ReportPageTexts(report);
        bool titled = false;
        for (const std::string& page : pages) {
            EXPECT_TRUE(std::regex_search(page, std::regex(R"(Preflighted on \d{4}-\d{2}-\d{2} by [^\n]*\(\d+\))")))
                << report << ": the footer wrapped\n" << page;
            if (!std::regex_search(page, std::regex(R"((^|\n)Page Boxes\s*\n)"))) continue;
            titled = true;
            EXPECT_NE(page.find("Effective page boxes"), std::string::npos) << report << "\n" << page;
            EXPECT_NE(page.find("Media box (M)"), std::string::npos)
                << report << ": the title stands apart from its drawing\n" << page;
        }
        EXPECT_TRUE(titled) << report;
    }
}

TEST(PDFReportJob, AJobNamesItsAnnotatedReportSettings) {
    TestFolder folder;
    fs::copy_file(kReportJobOldPDF, folder / "Flyer.pdf");
    const fs::path settings = folder.Write(
        "settings/customer.prefs", AnnotatedSettings("\"URI\" = \"https://example.org/preflight\"\n"));
    const auto settingsBefore = FolderDigest(settings.parent_path());
    const auto before = FolderDigest(kProgramResources);
    const ProcessResult r = RunPDFReportJob(
        folder, {"Flyer.pdf"}, "report",
        "<Parameter key=\"TarvexTask.Report.Layout\"><String>" + settings.string() + "</String></Parameter>");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FolderDigest(kProgramResources), before) << "a job wrote into the program's folder";
    EXPECT_EQ(FolderDigest(settings.parent_path()), settingsBefore) << "the job's settings file was rewritten";
    const std::vector<fs::path> reports = AnnouncedPDFReports(r.out);
    ASSERT_EQ(reports.size(), 1u) << r.out << r.err;
    EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", reports[0].string()}).exitCode, 0);

    // The annotated report: the input's pages with the report's outline, whose links all
    // lead somewhere real.
    const std::string json = OutputOf("/usr/bin/qpdf", {"--json", reports[0].string()});
    EXPECT_NE(json.find("Stop Highlighting"), std::string::npos);
    EXPECT_NE(json.find("Web site: https://example.org/preflight"), std::string::npos);
    EXPECT_EQ(json.find(".invalid"), std::string::npos);
    const std::regex uri(R"re("/URI":\s*"u?:?([^"]*)")re");
    size_t links = 0;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), uri); it != std::sregex_iterator(); ++it, ++links)
        EXPECT_EQ(std::string((*it)[1]).rfind("https://", 0), 0u) << (*it)[1];
    EXPECT_GT(links, 0u);
}

namespace {
// Two pages holding active content of every kind: an open action, document scripts and
// additional actions that run scripts, a page action that starts a program, links that
// start a program, read a file and go to page 2 before running a script, a form field that
// submits its data and formats itself by script, an XFA form and a bookmark script; beside
// them a link to a web page and one to page 2, each drawn by its appearance.
std::string ActiveContentPdf() {
    const std::string script = "/S /JavaScript /JS (app.alert\\(1\\))";
    PdfBuilder pdf;
    const int appearance = pdf.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 50 20]", "0 0 1 rg 0 0 50 20 re f");
    const std::string drawn = "/AP << /N " + std::to_string(appearance) + " 0 R >> ";
    std::vector<int> annots;
    for (int i = 0; i < 6; ++i) annots.push_back(pdf.ReserveObject());
    std::string list;
    for (int annot : annots) list += std::to_string(annot) + " 0 R ";
    const int first = pdf.AddPage("/MediaBox [0 0 300 300] /Annots [" + list + "] /AA << /O << /S /Launch /F (calc.exe) >> >>",
                                  "0 0 1 RG 10 10 100 100 re S");
    const int second = pdf.AddPage("/MediaBox [0 0 300 300]", "1 0 0 rg 50 50 100 100 re f");
    const std::string toSecond = "/D [" + std::to_string(second) + " 0 R /Fit]";
    const auto link = [&](int n, int y, const std::string& action) {
        pdf.SetObject(n, "<< /Type /Annot /Subtype /Link /Rect [10 " + std::to_string(y) + " 60 " +
                             std::to_string(y + 20) + "] /Border [0 0 0] " + drawn + action + " >>");
    };
    link(annots[0], 10, "/A << /S /Launch /F (cmd.exe) >>");
    link(annots[1], 40, "/A << /S /ImportData /F (data.fdf) >>");
    link(annots[2], 70, "/A << /S /GoTo " + toSecond + " /Next << " + script + " >> >>");
    link(annots[3], 100, "/A << /S /URI /URI (https://example.org/help) >>");
    link(annots[4], 130, "/Dest [" + std::to_string(second) + " 0 R /Fit]");
    pdf.SetObject(annots[5], "<< /Type /Annot /Subtype /Widget /FT /Tx /T (amount) /Rect [10 160 90 180] " + drawn +
                                 "/P " + std::to_string(first) + " 0 R " +
                                 "/A << /S /SubmitForm /F << /FS /URL /F (https://collect.example/) >> >> "
                                 "/AA << /K << " + script + " >> >> >>");
    const int xfa = pdf.AddStream("", "<xdp:xdp><script>xfa.host.messageBox('x')</script></xdp:xdp>");
    const int outlines = pdf.ReserveObject();
    const int item = pdf.AddObject("<< /Title (Start) /Parent " + std::to_string(outlines) + " 0 R /A << " + script +
                                   " >> >>");
    pdf.SetObject(outlines, "<< /Type /Outlines /First " + std::to_string(item) + " 0 R /Last " +
                                std::to_string(item) + " 0 R /Count 1 >>");
    pdf.SetCatalogEntries("/OpenAction << " + script + " >> /AA << /WC << " + script + " >> >> " +
                          "/Names << /JavaScript << /Names [(init) << " + script + " >>] >> >> " +
                          "/AcroForm << /Fields [" + std::to_string(annots[5]) + " 0 R] /XFA " + std::to_string(xfa) +
                          " 0 R >> /Outlines " + std::to_string(outlines) + " 0 R");
    return pdf.Build();
}
}  // namespace

// The annotated report is for viewing: the input's scripts, program launches, file reads,
// form submissions and actions on events stay out of it, in both kinds of report (viewing
// only, saved whole; and the one that keeps the document for a later restore, in an update
// of its own), as far as a viewer reaches (what qpdf keeps when it writes the report anew).
// The pages, the links that go somewhere on a click and every annotation's appearance stay;
// the processed document keeps its active content, as the profile does not touch it.
TEST(PDFReportJob, TheAnnotatedReportLeavesTheInputsActiveContentOut) {
    const std::vector<std::string> gone = {"/JavaScript", "app.alert", "/Launch",   "calc.exe", "cmd.exe",
                                           "/ImportData", "/SubmitForm", "collect.example", "\"/AA\"",
                                           "/OpenAction", "/XFA"};
    for (const char* viewingOnly : {"true", "false"}) {
        SCOPED_TRACE(std::string("viewing only: ") + viewingOnly);
        TestFolder folder;
        folder.Write("active.pdf", ActiveContentPdf());
        ASSERT_EQ(RunProgram("/usr/bin/qpdf", {"--check", (folder / "active.pdf").string()}).exitCode, 0);
        const fs::path settings =
            folder.Write("settings/viewing.prefs", AnnotatedSettings("\"ViewingOnly\" = \"" +
                                                                     std::string(viewingOnly) + "\"\n"));
        const ProcessResult r = RunPDFReportJob(
            folder, {"active.pdf"}, "report",
            "<Parameter key=\"TarvexTask.Report.Layout\"><String>" + settings.string() + "</String></Parameter>");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<fs::path> reports = AnnouncedPDFReports(r.out);
        ASSERT_EQ(reports.size(), 1u) << r.out << r.err;
        EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", reports[0].string()}).exitCode, 0);
        const fs::path reachable = folder / "reachable.pdf";
        const int rewrite = RunProgram("/usr/bin/qpdf", {reports[0].string(), reachable.string()}).exitCode;
        ASSERT_TRUE(rewrite == 0 || rewrite == 3) << rewrite;
        const std::string report = OutputOf("/usr/bin/qpdf", {"--json", reachable.string()});
        ASSERT_NE(report.find("\"obj:"), std::string::npos) << report;
        for (const std::string& text : gone) EXPECT_EQ(report.find(text), std::string::npos) << text;
        for (const char* text : {"/Link", "/Widget", "https://example.org/help", "/GoTo", "amount", "Start"})
            EXPECT_NE(report.find(text), std::string::npos) << text;
        EXPECT_EQ(OutputOf("/usr/bin/qpdf", {"--show-npages", reports[0].string()}), "2\n");
        // Every annotation of the input is there with its appearance.
        const std::string pages = OutputOf("/usr/bin/qpdf", {"--json", "--json-key=pages", reachable.string()});
        std::smatch firstPage;
        ASSERT_TRUE(std::regex_search(pages, firstPage, std::regex(R"re("object":\s*"(\d+) 0 R")re"))) << pages;
        const std::string page =
            OutputOf("/usr/bin/qpdf", {"--show-object=" + firstPage[1].str(), reachable.string()});
        std::smatch annots;
        ASSERT_TRUE(std::regex_search(page, annots, std::regex(R"re(/Annots \[([^\]]*)\])re"))) << page;
        const std::string refs = annots[1];
        const std::regex ref(R"re((\d+) 0 R)re");
        size_t withAppearance = 0;
        for (auto it = std::sregex_iterator(refs.begin(), refs.end(), ref); it != std::sregex_iterator(); ++it) {
            const std::string dict =
                OutputOf("/usr/bin/qpdf", {"--show-object=" + std::string((*it)[1]), reachable.string()});
            if (dict.find("/Subtype /Link") != std::string::npos || dict.find("/Subtype /Widget") != std::string::npos)
                withAppearance += dict.find("/AP << /N ") != std::string::npos;
        }
        EXPECT_EQ(withAppearance, 6u) << page;

        // The processed document keeps what it had.
        fs::path processed;
        for (const char* route : {"TarvexOK", "TarvexWarning", "TarvexError"})
            if (fs::exists(folder / "out" / route / "active.pdf")) processed = folder / "out" / route / "active.pdf";
        ASSERT_FALSE(processed.empty()) << r.out;
        const std::string kept = OutputOf("/usr/bin/qpdf", {"--json", processed.string()});
        for (const std::string& text : gone) EXPECT_NE(kept.find(text), std::string::npos) << text;
    }
}

TEST(PDFReportJob, AReportLayoutThatCannotBeUsedSaysWhy) {
    struct Case {
        const char* name;
        const char* file;      // written in the folder (empty: not written)
        std::string bytes;
        const char* expected;  // in the worker's error output
        bool inputFails;
    };
    const Case cases[] = {
        {"missing file", "", "", "TarvexTask.Report.Layout", true},
        {"settings without their closing line", "open.prefs", AnnotatedSettings("\"ViewingOnly\" = \"false\"\n", false),
         "closing line \"#ENDPREFS\" is missing", false},
        {"a layout of a later version", "later.prefs", AnnotatedSettings("", true, "7"),
         "neither a PDF report layout nor an annotated report settings file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        fs::copy_file(kReportJobOldPDF, folder / "Flyer.pdf");
        fs::path layout = folder / "absent.prefs";
        if (*c.file) layout = folder.Write(c.file, c.bytes);
        const ProcessResult r = RunPDFReportJob(
            folder, {"Flyer.pdf"}, "report",
            "<Parameter key=\"TarvexTask.Report.Layout\"><String>" + layout.string() + "</String></Parameter>");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(AnnouncedPDFReports(r.out).empty()) << r.out;
        if (*c.expected) EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        // The fourth output takes the inputs that failed.
        EXPECT_EQ(std::regex_search(r.out, std::regex(R"(OUTPUT 4 \S+ \S*Flyer)")), c.inputFails) << r.out;
    }
}
