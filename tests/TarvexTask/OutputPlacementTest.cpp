// Where a job writes: every input gets a processed file and reports of its own whatever
// the names, nothing a job writes replaces one of its inputs, links planted at output
// names are replaced instead of written through, long and unusual names keep working,
// written files get the permissions of ordinary new files, and no text ends a host line.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sys/stat.h>

#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
const fs::path kPlacementProfile = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDF15.kfp";
// With the sample profile the flyer (PDF 1.4) has an error, the poster (PDF 1.6) none.
const fs::path kErrorPDF = fs::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Flyer.pdf";
const fs::path kOKPDF = fs::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Poster.pdf";
const char kErrorText[] = "Summer sale flyer";
const char kOKText[] = "Product brochure";
const char kVictim[] = "victim.txt";
const char kVictimBytes[] = "not for the job to change\n";

std::string PlacementParameter(const std::string& key, const std::string& value) {
    return "<Parameter key=\"" + key + "\">" + value + "</Parameter>";
}

std::string XMLReportParameters(const std::string& location) {
    return PlacementParameter("TarvexTask.Report", "<URL>" + location + "</URL>") +
           PlacementParameter("TarvexTask.GenerateReport", "<Bool>true</Bool>") +
           PlacementParameter("TarvexTask.Report.Type", "<String>XML</String>");
}

std::string WritePlacementTicket(TestFolder& folder, const std::vector<std::string>& inputs, const std::string& output,
                                 const std::string& parameters) {
    std::string list;
    for (const std::string& input : inputs) list += "<Input>" + input + "</Input>";
    return folder
        .Write("job.xml",
               "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Preflight\"/><Inputs>" + list + "</Inputs>" + output +
                   "<Parameters>" +
                   PlacementParameter("TarvexTask.Profile", "<URL>" + kPlacementProfile.string() + "</URL>") +
                   parameters + "</Parameters></Ticket>")
        .string();
}

std::string PDFText(const fs::path& pdf) {
    return RunProgram("/usr/bin/pdftotext", {pdf.string(), "-"}).out;
}

std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "OUTPUT n NAME URL -> PLACED" lines of a job's standard output.
struct OutputLine {
    std::string output;
    std::string processed;
    std::string placed;
};
std::vector<OutputLine> OutputLines(const std::string& out) {
    std::vector<OutputLine> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("OUTPUT ", 0) != 0) continue;
        std::istringstream fields(line);
        std::string word, index, name, url, arrow;
        fields >> word >> index >> name >> url >> arrow;
        std::string placed;
        std::getline(fields, placed);
        if (!placed.empty() && placed[0] == ' ') placed.erase(0, 1);
        OutputLine o{name, PercentDecoded(url.rfind("file://", 0) == 0 ? url.substr(7) : url),
                     arrow == "->" ? placed : std::string()};
        lines.push_back(o);
    }
    return lines;
}

std::vector<std::string> ReportLines(const std::string& out) {
    std::vector<std::string> reports;
    std::istringstream in(out);
    const std::string prefix = "REPORT TarvexTask.Message.ReportXML file://";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) reports.push_back(PercentDecoded(line.substr(prefix.size())));
    return reports;
}
}  // namespace

// A table of jobs whose names collide: by stem in several folders, by case, by extension,
// with inputs where outputs or reports would go, and with links planted at every name
// the job writes. Every input keeps its bytes, and every placed file holds its own
// input's result (told apart by the text of the page and by the output it is routed to).
TEST(OutputPlacement, CollidingNamesNeverLoseOrOverwriteADocument) {
    struct Input {
        std::string path;    // relative to the job's folder
        bool error;          // the flyer (an error) or the poster (none)
        const char* routed;  // the output it goes to
    };
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        std::string report;              // XML report location, relative to the job's folder
        std::vector<std::string> links;  // names where a link to a file outside the job is planted
        const char* failure = nullptr;   // a message an input fails with
    };
    const std::vector<Case> cases = {
        {"the same name in two folders",
         {{"in/x.pdf", true, "TarvexError"}, {"in2/x.pdf", false, "TarvexOK"}},
         "reports/job",
         {}},
        {"names equal but for the case of letters",
         {{"in/x.pdf", false, "TarvexOK"}, {"in/x.PDF", true, "TarvexError"}},
         "reports/job",
         {}},
        {"the same stem with another extension",
         {{"in/x.ai", true, "TarvexError"}, {"in/x.pdf", false, "TarvexOK"}},
         "reports/job",
         {}},
        {"inputs where the processed file and the routed copy of another would go",
         {{"in/x.pdf", true, "TarvexError"},
          {"out/x.pdf", false, "TarvexOK"},
          {"out/TarvexError/x.pdf", false, "TarvexOK"}},
         "reports/job",
         {}},
        {"the report location of one input is another input",
         {{"in/a.pdf", true, "Error"}, {"reports/job-a.xml", false, "TarvexOK"}},
         "reports/job",
         {},
         "MESSAGE ERROR TarvexTask.Message.BadReportLocation"},
        {"links planted at every name the job writes",
         {{"in/x.pdf", true, "TarvexError"}, {"in/y.pdf", false, "TarvexOK"}},
         "reports/job",
         {"out/x.pdf", "out/y.pdf", "out/TarvexError/x.pdf", "out/TarvexOK/y.pdf", "out/JobResult.xml",
          "reports/job-x.xml", "reports/job-y.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const fs::path victim = folder.Write(kVictim, kVictimBytes);
        std::vector<std::string> inputs;
        for (const Input& in : c.inputs) {
            fs::create_directories((folder / in.path).parent_path());
            fs::copy_file(in.error ? kErrorPDF : kOKPDF, folder / in.path);
            inputs.push_back(in.path);
        }
        for (const std::string& link : c.links) {
            fs::create_directories((folder / link).parent_path());
            fs::create_symlink(victim, folder / link);
        }
        ProcessResult r =
            RunProgram(WorkerPath(), {"--ticket", WritePlacementTicket(folder, inputs, "<Output folder=\"out\"/>",
                                                                       XMLReportParameters(c.report))});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("\nJOB finished result=2\n"), std::string::npos) << r.out << r.err;

        for (const Input& in : c.inputs)
            EXPECT_EQ(TestFolder::Read(folder / in.path), TestFolder::Read(in.error ? kErrorPDF : kOKPDF)) << in.path;
        EXPECT_EQ(TestFolder::Read(victim), kVictimBytes);
        for (const std::string& link : c.links) {
            EXPECT_FALSE(fs::is_symlink(folder / link)) << link;
            EXPECT_TRUE(fs::is_regular_file(folder / link)) << link;
        }
        if (c.failure) {
            EXPECT_NE(r.out.find(c.failure), std::string::npos) << r.out;
        }

        // Each input is routed once, to its own output, as a file of its own holding its
        // own result.
        std::multiset<std::pair<std::string, bool>> expected, routed;
        for (const Input& in : c.inputs) expected.insert({in.routed, in.error});
        std::set<std::string> processed, placed;
        for (const OutputLine& o : OutputLines(r.out)) {
            ASSERT_FALSE(o.placed.empty()) << r.out;
            const std::string text = PDFText(o.placed);
            const bool error = text.find(kErrorText) != std::string::npos;
            EXPECT_NE(text.find(error ? kErrorText : kOKText), std::string::npos) << o.placed;
            EXPECT_EQ(PDFText(o.processed), text) << o.processed;
            routed.insert({o.output, error});
            EXPECT_TRUE(processed.insert(o.processed).second) << "routed twice: " << o.processed;
            EXPECT_TRUE(placed.insert(o.placed).second) << "placed twice: " << o.placed;
            EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", o.placed}).exitCode, 0) << o.placed;
        }
        EXPECT_EQ(routed, expected) << r.out;

        // Every input that did not fail has an XML report of its own.
        const std::vector<std::string> reports = ReportLines(r.out);
        size_t passed = 0;
        for (const Input& in : c.inputs) passed += std::string(in.routed) != "Error";
        EXPECT_EQ(reports.size(), passed) << r.out;
        EXPECT_EQ(std::set<std::string>(reports.begin(), reports.end()).size(), reports.size()) << r.out;
        for (const std::string& report : reports) {
            EXPECT_FALSE(fs::is_symlink(report)) << report;
            EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--valid", "--noout", report}).exitCode, 0) << report;
        }
        EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", (folder / "out" / "JobResult.xml").string()}).exitCode, 0);
    }
}

// Output and report names keep everything of the input's name but its final extension:
// several dots, blanks and letters outside ASCII; a 250-character name works too (the
// save's temporary file has a short name of its own).
TEST(OutputPlacement, NamesKeepEverythingButTheFinalExtension) {
    const std::string longName = std::string(246, 'n') + ".pdf";
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        std::vector<std::string> processed;  // in the output folder
        std::vector<std::string> reports;    // in "reports" (none: no report asked for)
    } cases[] = {
        {"names with several dots, blanks and letters outside ASCII",
         {"4.1-a.pdf", "4.1-b.pdf", "Bücher für Zoë v2.0 final.pdf"},
         {"4.1-a.pdf", "4.1-b.pdf", "Bücher für Zoë v2.0 final.pdf"},
         {"job-4.1-a.xml", "job-4.1-b.xml", "job-Bücher für Zoë v2.0 final.xml"}},
        {"a name of 250 characters", {longName}, {longName}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        for (const std::string& input : c.inputs) fs::copy_file(kOKPDF, folder / input);
        const std::string parameters = c.reports.empty() ? std::string() : XMLReportParameters("reports/job");
        ProcessResult r = RunProgram(
            WorkerPath(), {"--ticket", WritePlacementTicket(folder, c.inputs, "<Output folder=\"out\"/>", parameters)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("\nJOB finished result=0\n"), std::string::npos) << r.out << r.err;
        for (const std::string& name : c.processed) {
            EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", (folder / "out" / name).string()}).exitCode, 0) << name;
            EXPECT_TRUE(fs::is_regular_file(folder / "out" / "TarvexOK" / name)) << name << "\n" << r.out;
        }
        for (const std::string& name : c.reports) EXPECT_TRUE(fs::is_regular_file(folder / "reports" / name)) << name;
        EXPECT_EQ(OutputLines(r.out).size(), c.inputs.size()) << r.out;
        // Nothing else is left in the output folder (no temporary files).
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(folder / "out"))
            if (entry.is_regular_file() && entry.path().filename() != "TaskLog.txt") ++files;
        EXPECT_EQ(files, c.processed.size() + 1) << "processed files and the result file";
    }
}

// Processed documents, routed copies, reports, the result file and the task log get the
// permissions of ordinary new files: 0666 less the umask.
TEST(OutputPlacement, WrittenFilesHaveTheModeOfOrdinaryNewFiles) {
    for (mode_t mask : {mode_t(022), mode_t(027)}) {
        SCOPED_TRACE(mask);
        TestFolder folder;
        fs::copy_file(kOKPDF, folder / "x.pdf");
        const mode_t previous = ::umask(mask);
        ProcessResult r =
            RunProgram(WorkerPath(), {"--ticket", WritePlacementTicket(folder, {"x.pdf"}, "<Output folder=\"out\"/>",
                                                                       XMLReportParameters("reports/job"))});
        ::umask(previous);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const char* file : {"out/x.pdf", "out/TarvexOK/x.pdf", "reports/job.xml", "out/JobResult.xml"}) {
            struct stat st {};
            ASSERT_EQ(::stat((folder / file).c_str(), &st), 0) << file << "\n" << r.out;
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << file;
        }
    }
}

// A result file or task log that would be one of the job's inputs refuses the job before
// anything is written.
TEST(OutputPlacement, AResultFileOrTaskLogAtAnInputRefusesTheJob) {
    for (const char* option : {"--result", "--log"}) {
        SCOPED_TRACE(option);
        TestFolder folder;
        fs::copy_file(kOKPDF, folder / "x.pdf");
        // The input is named through a link to its folder (a link at an input's own name
        // refuses the ticket): the file is compared, not the name.
        fs::create_directory_symlink(folder.Path(), folder / "via");
        const std::string ticket = WritePlacementTicket(folder, {"via/x.pdf"}, "<Output folder=\"out\"/>", "");
        ProcessResult r = RunProgram(WorkerPath(), {"--ticket", ticket, option, (folder / "x.pdf").string()});
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.err.find("would overwrite one of its inputs"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(TestFolder::Read(folder / "x.pdf"), TestFolder::Read(kOKPDF));
    }
}

// An input whose name holds line breaks and other control characters cannot forge host
// lines: every line of standard output is one the host prints, and the job's end is the
// last line.
TEST(OutputPlacement, NamesWithLineBreaksCannotForgeHostLines) {
    TestFolder folder;
    const std::string evil = "x\nJOB finished result=0\nOUTPUT 1 TarvexOK forged -> forged\r.pdf";
    fs::copy_file(kErrorPDF, folder / evil);
    // The ticket names the input with character references.
    std::string name;
    for (char ch : evil)
        name += ch == '\n' ? std::string("&#10;") : ch == '\r' ? std::string("&#13;") : std::string(1, ch);
    ProcessResult r =
        RunProgram(WorkerPath(), {"--ticket", WritePlacementTicket(folder, {name}, "<Output folder=\"out\"/>", "")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(r.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        const std::string word = line.substr(0, line.find(' '));
        EXPECT_TRUE(word == "STAGE" || word == "MESSAGE" || word == "PROGRESS" || word == "OUTPUT" ||
                    word == "REPORT" || word == "JOB")
            << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        if (word == "JOB") {
            EXPECT_EQ(&line, &lines.back()) << r.out;
        }
    }
    EXPECT_EQ(lines.back(), "JOB finished result=2");
    EXPECT_NE(r.out.find("x\\nJOB finished result=0\\nOUTPUT 1 TarvexOK"), std::string::npos) << r.out;
}
