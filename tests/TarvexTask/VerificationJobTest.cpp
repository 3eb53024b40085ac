// Verification jobs over real files: a document certified by an earlier preflight job
// passes; documents that do not pass go to the Error output with the message that says
// why; verifying nothing passes every input.
#include <gtest/gtest.h>

#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
const fs::path kVerificationProfile = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDF15.kfp";
const fs::path kCleanPDF = fs::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Poster.pdf";  // no findings
const fs::path kFlawedPDF = fs::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Flyer.pdf";  // an error

std::string VerificationParameter(const std::string& key, const std::string& value) {
    return "<Parameter key=\"" + key + "\">" + value + "</Parameter>";
}

ProcessResult RunJob(TestFolder& folder, const std::string& taskType, const std::string& input,
                     const std::string& parameters, const std::string& outputFolder) {
    const fs::path ticket = folder.Write(
        outputFolder + ".xml", "<Ticket taskType=\"" + taskType + "\"><Routing text=\"Verify\"/><Inputs><Input>" +
                                   input + "</Input></Inputs><Output folder=\"" + outputFolder + "\"/><Parameters>" +
                                   parameters + "</Parameters></Ticket>");
    return RunProgram(WorkerPath(), {"--ticket", ticket.string()});
}

// Preflights the file with the sample profile, certifying the result; returns the path of
// the processed document (in the output folder of its routing).
fs::path CertifyByPreflight(TestFolder& folder, const fs::path& source, const char* routedTo) {
    fs::remove_all(folder / "preflighted");
    fs::remove(folder / "source.pdf");
    fs::copy_file(source, folder / "source.pdf");
    ProcessResult r =
        RunJob(folder, "TARVEXTASK", "source.pdf",
               VerificationParameter("TarvexTask.Profile", "<URL>" + kVerificationProfile.string() + "</URL>") +
                   VerificationParameter("TarvexTask.Certified.Certify", "<String>MAKE_CERTIFIED</String>"),
               "preflighted");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const fs::path processed = folder / "preflighted" / routedTo / "source.pdf";
    EXPECT_TRUE(fs::exists(processed)) << r.out << r.err;
    return processed;
}

const std::string kVerifyCertified =
    VerificationParameter("TarvexTask.Certified.Verify", "<String>VERIFY_CERTIFIED</String>");
}  // namespace

TEST(VerificationJob, ACertifiedDocumentWithAPassedPreflightGoesToTheOKOutput) {
    TestFolder folder;
    const fs::path certified = CertifyByPreflight(folder, kCleanPDF, "TarvexOK");
    ASSERT_EQ(RunProgram("/usr/bin/qpdf", {"--check", certified.string()}).exitCode, 0);
    fs::copy_file(certified, folder / "certified.pdf");
    ProcessResult r = RunJob(folder, "TARVEXTASK_VERIFY", "certified.pdf", kVerifyCertified, "verified");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("JOB finished result=0\n"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("MESSAGE ERROR"), std::string::npos) << r.out;
    EXPECT_EQ(TestFolder::Read(folder / "verified" / "TarvexOK" / "certified.pdf"), TestFolder::Read(certified))
        << r.out;
    EXPECT_EQ(TestFolder::Read(folder / "certified.pdf"), TestFolder::Read(certified)) << "the input is not changed";
}

TEST(VerificationJob, DocumentsThatDoNotPassGoToTheErrorOutputWithStatusZero) {
    TestFolder folder;
    fs::copy_file(kCleanPDF, folder / "plain.pdf");
    fs::copy_file(CertifyByPreflight(folder, kFlawedPDF, "TarvexError"), folder / "failed.pdf");
    struct Case {
        const char* name;
        std::string input;
        const char* message;
    } cases[] = {
        {"not certified", "plain.pdf", "TarvexTask.Message.NotCertified"},
        {"certified after a preflight that found an error", "failed.pdf", "TarvexTask.Message.NotPreflightedOK"},
    };
    for (const Case& c : cases) {
        ProcessResult r = RunJob(folder, "TARVEXTASK_VERIFY", c.input, kVerifyCertified, "verified");
        EXPECT_EQ(r.exitCode, 0) << c.name << r.err;
        EXPECT_NE(r.out.find(std::string("MESSAGE ERROR ") + c.message + "\n"), std::string::npos) << c.name << r.out;
        EXPECT_NE(r.out.find("JOB finished result=0\n"), std::string::npos) << c.name << r.out;
        EXPECT_EQ(TestFolder::Read(folder / "verified" / "TarvexError" / c.input), TestFolder::Read(folder / c.input))
            << c.name << r.out;
        fs::remove_all(folder / "verified");
    }
}

TEST(VerificationJob, VerifyingNothingSendsEveryInputToTheOKOutput) {
    TestFolder folder;
    fs::copy_file(kCleanPDF, folder / "plain.pdf");
    ProcessResult r = RunJob(folder, "TARVEXTASK_VERIFY", "plain.pdf", "", "verified");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("JOB finished result=0\n"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(folder / "verified" / "TarvexOK" / "plain.pdf")) << r.out;
}
