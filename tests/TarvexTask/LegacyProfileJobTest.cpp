// Jobs over profiles of the older key-value format (major version 2): the factory defaults
// run and report on a PDF made here, damaged profiles end the input with a reason.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "GmProfileFile.h"
#include "GpetLegacyMigration.h"
#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A PDF of the given number of empty pages.
std::string PagesPDF(int pages) {
    // The references rely on list order giving the object numbers from 1: the catalog is 1, the
    // page tree 2 and the pages start at 3. For three pages the kids are "3 0 R 4 0 R 5 0 R ", so
    // a new object must go after the pages or the numbers shift.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(i + 3) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
    return PDFOfObjects(objects);
}

// Saves the profile under the given name and returns its path. A null change keeps the defaults as
// they are. A failed save is recorded without stopping the test, so the path comes back either
// way.
fs::path WriteVersion2Profile(const TestFolder& folder, const std::string& name,
                              const std::function<void(GmProfile&)>& change) {
    const fs::path path = folder / name;
    GmProfileFile file(GPathName(path), true);
    GmProfile* profile = file.GetProfile();
    profile->SetVersion(2, 0);
    SetVersion2FactoryDefaults(*profile);
    // Runs after the version and the defaults are set, so a case's own SetVersion(2, 99) is what
    // gets saved.
    if (change) change(*profile);
    EXPECT_TRUE(file.Save());
    return path;
}

// Expects in.pdf to be in the folder already. The paths go into the XML unescaped, so names passed
// here must not hold characters such as & or <.
ProcessResult RunLegacyJob(const TestFolder& folder, const fs::path& profile, const std::string& report) {
    const fs::path ticket = folder / "ticket.xml";
    // The stream is a temporary that closes at the end of this statement, so the ticket is
    // complete on disk before the worker starts.
    std::ofstream(ticket) << "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Preflight\"/><Inputs><Input>"
                          << (folder / "in.pdf").string() << "</Input></Inputs><Output folder=\""
                          << (folder / "out").string() << "\" name=\"p\"/><Parameters>"
                          << "<Parameter key=\"TarvexTask.Profile\"><URL>" << profile.string() << "</URL></Parameter>"
                          << "<Parameter key=\"TarvexTask.GenerateReport\"><Bool>true</Bool></Parameter>"
                          << "<Parameter key=\"TarvexTask.Report.Type\"><String>XML</String></Parameter>"
                          << "<Parameter key=\"TarvexTask.Report\"><URL>" << (folder / report).string()
                          << "</URL></Parameter></Parameters></Ticket>";
    return RunProgram(WorkerPath(), {"--ticket", ticket.string()});
}

TEST(LegacyProfileJob, FactoryDefaultsRunAndReportThePages) {
    TestFolder folder;
    folder.Write("in.pdf", PagesPDF(3));
    const fs::path profile = WriteVersion2Profile(folder, "defaults.kfp", nullptr);
    ProcessResult r = RunLegacyJob(folder, profile, "report");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The exit code alone does not show success: a job whose input fails also exits with 0, so the
    // result line is checked too.
    EXPECT_NE(r.out.find("JOB finished result=0"), std::string::npos) << r.out << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("ReportXML file://(\\S+)"))) << r.out;
    // Copied out because the searches below reuse m.
    const std::string report = m[1].str();
    EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--valid", "--noout", report}).exitCode, 0);
    // The page-box inform reports one occurrence per page with the media box that pdfinfo
    // reads from the same file.
    ProcessResult info = RunProgram("/usr/bin/pdfinfo", {"-box", (folder / "in.pdf").string()});
    ASSERT_TRUE(std::regex_search(info.out, m, std::regex("Pages:\\s+(\\d+)")));
    const std::string pages = m[1].str();
    // The parentheses make [1] pick the first such entry in the whole report, so its occurrences
    // alone are counted: 3 for this file.
    ProcessResult count = RunProgram(
        "/usr/bin/xmllint", {"--xpath", "count((//PreflightResultEntry[@type='PageBoxInfo'])[1]//Occurence)", report});
    EXPECT_EQ(count.out, pages + "\n");
    ASSERT_TRUE(
        std::regex_search(info.out, m, std::regex("MediaBox:\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)")));
    ProcessResult media =
        RunProgram("/usr/bin/xmllint", {"--xpath", "string((//VarPair[VarName='MediaBox'])[1]/VarValue)", report});
    // pdfinfo prints decimals and the report whole numbers. stoi stops at the point, so 300.00
    // becomes 300 and the expected text is "0 0 300 400".
    EXPECT_EQ(media.out, std::to_string(std::stoi(m[1])) + " " + std::to_string(std::stoi(m[2])) + " " +
                             std::to_string(std::stoi(m[3])) + " " + std::to_string(std::stoi(m[4])) + "\n");
}

// Profiles that cannot be built end the input with a failure and a reason, never a crash.
TEST(LegacyProfileJob, DamagedProfilesFailWithAReason) {
    struct Case {
        const char* name;
        std::function<void(GmProfile&)> change;
    } cases[] = {
        {"minor version 99", [](GmProfile& p) { p.SetVersion(2, 99); }},
        {"minor version 16", [](GmProfile& p) { p.SetVersion(2, 16); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the output of one from satisfying the checks of the
        // next.
        TestFolder folder;
        folder.Write("in.pdf", PagesPDF(1));
        const std::string before = TestFolder::Read(folder / "in.pdf");
        const fs::path profile = WriteVersion2Profile(folder, "damaged.kfp", c.change);
        ProcessResult r = RunLegacyJob(folder, profile, "report");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("JOB finished result=0"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("MESSAGE ERROR TarvexTask.Message.Failure"), std::string::npos) << r.out;
        // Both streams are joined because the error number may appear in either.
        EXPECT_NE((r.out + r.err).find("Error 3604"), std::string::npos) << r.out << r.err;
        // The failed input is routed to the Error folder, while the original must stay in place
        // with the bytes read before the job.
        EXPECT_TRUE(fs::exists(folder / "out" / "Error" / "in.pdf")) << r.out;
        EXPECT_EQ(TestFolder::Read(folder / "in.pdf"), before);
    }
}

}  // namespace
