// Verification jobs over real files: a document certified by an earlier preflight job
// passes; documents that do not pass go to the Error output with the message that says
// why; verifying nothing passes every input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <regex>

#include "GADocFileDigest.h"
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

using JobEnvironment = std::map<std::string, std::optional<std::string>>;

ProcessResult RunJob(TestFolder& folder, const std::string& taskType, const std::string& input,
                     const std::string& parameters, const std::string& outputFolder, const JobEnvironment& env = {}) {
    const fs::path ticket = folder.Write(
        outputFolder + ".xml", "<Ticket taskType=\"" + taskType + "\"><Routing text=\"Verify\"/><Inputs><Input>" +
                                   input + "</Input></Inputs><Output folder=\"" + outputFolder + "\"/><Parameters>" +
                                   parameters + "</Parameters></Ticket>");
    return RunProgram(WorkerPath(), {"--ticket", ticket.string()}, env);
}

// Preflights the file with the sample profile, certifying the result; returns the path of
// the processed document (in the output folder of its routing).
fs::path CertifyByPreflight(TestFolder& folder, const fs::path& source, const char* routedTo,
                            const JobEnvironment& env = {}) {
    fs::remove_all(folder / "preflighted");
    fs::remove(folder / "source.pdf");
    fs::copy_file(source, folder / "source.pdf");
    ProcessResult r =
        RunJob(folder, "TARVEXTASK", "source.pdf",
               VerificationParameter("TarvexTask.Profile", "<URL>" + kVerificationProfile.string() + "</URL>") +
                   VerificationParameter("TarvexTask.Certified.Certify", "<String>MAKE_CERTIFIED</String>"),
               "preflighted", env);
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

namespace {
// A certified document changed afterwards: its header made "%PDF-1.4" and its page's
// MediaBox 100 × 100, by an update appended to the file or by rewriting the file whole.
enum class Change { kNone, kAppended, kRewritten };

std::string Captured(const std::string& text, const std::string& pattern) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, std::regex(pattern))) << pattern << " in " << text;
    return m.size() > 1 ? m[1].str() : std::string();
}

std::string SmallMediaBox(const std::string& dict) {
    return std::regex_replace(dict, std::regex("/MediaBox *\\[[^\\]]*\\]"), "/MediaBox [ 0 0 100 100 ]");
}

fs::path ChangedAfterCertification(TestFolder& folder, const fs::path& certified, Change change) {
    const fs::path changed = folder / "changed.pdf";
    fs::remove(changed);
    std::string bytes;
    if (change == Change::kRewritten) {
        const fs::path qdf = folder / "changed.qdf";
        EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--qdf", "--object-streams=disable", certified.string(), qdf.string()})
                      .exitCode,
                  0);
        std::string text = SmallMediaBox(TestFolder::Read(qdf));
        text.replace(0, 8, "%PDF-1.4");
        folder.Write("changed.qdf", text);
        bytes = RunProgram("/usr/bin/fix-qdf", {qdf.string()}).out;
    } else {
        bytes = TestFolder::Read(certified);
        if (change == Change::kAppended) {
            bytes.replace(0, 8, "%PDF-1.4");
            const std::string page =
                Captured(RunProgram("/usr/bin/qpdf", {"--show-pages", certified.string()}).out, "page 1: (\\d+) 0 R");
            std::string dict =
                RunProgram("/usr/bin/qpdf", {"--show-object=" + page, certified.string()}).out;
            while (!dict.empty() && (dict.back() == '\n' || dict.back() == '\r')) dict.pop_back();
            const std::string trailer =
                RunProgram("/usr/bin/qpdf", {"--show-object=trailer", certified.string()}).out;
            const std::string previous = Captured(bytes.substr(bytes.rfind("startxref")), "startxref\\s+(\\d+)");
            char offset[32];
            std::snprintf(offset, sizeof offset, "%010zu", bytes.size() + 1);
            std::string update = "\n" + page + " 0 obj\n" + SmallMediaBox(dict) + "\nendobj\n";
            const size_t xref = bytes.size() + update.size();
            update += "xref\n0 1\n0000000000 65535 f \n" + page + " 1\n" + offset + " 00000 n \ntrailer\n<< /Size " +
                      Captured(trailer, "/Size (\\d+)") + " /Root " + Captured(trailer, "/Root (\\d+ \\d+ R)") +
                      " /Prev " + previous + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
            bytes += update;
        }
    }
    folder.Write("changed.pdf", bytes);
    return changed;
}
}  // namespace

// The findings a certification record holds stand for the document only while the record
// is bound to the file's bytes: a certified clean document changed afterwards (header
// "%PDF-1.4", MediaBox 100 × 100), by an appended update or a rewrite, is preflighted
// again and routes to the Error output, and a verification job does not take it as
// certified. The document as certified still reuses its findings and verifies.
TEST(VerificationJob, ACertificationRecordStandsOnlyForTheBytesItWasSavedWith) {
    TestFolder folder;
    const fs::path certified = CertifyByPreflight(folder, kCleanPDF, "TarvexOK");
    const std::string preflight =
        VerificationParameter("TarvexTask.Profile", "<URL>" + kVerificationProfile.string() + "</URL>");
    struct Case {
        const char* name;
        Change change;
        bool passes;
    } cases[] = {
        {"the document as certified", Change::kNone, true},
        {"changed by an appended update", Change::kAppended, false},
        {"changed by a rewrite", Change::kRewritten, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path changed = ChangedAfterCertification(folder, certified, c.change);
        ASSERT_EQ(RunProgram("/usr/bin/qpdf", {"--check", changed.string()}).exitCode == 0 ||
                      RunProgram("/usr/bin/qpdf", {"--check", changed.string()}).exitCode == 3,
                  true);
        if (c.change != Change::kNone) {
            EXPECT_NE(RunProgram("/usr/bin/pdfinfo", {changed.string()}).out.find("100 x 100 pts"), std::string::npos);
        }
        ProcessResult job = RunJob(folder, "TARVEXTASK", "changed.pdf", preflight, "job");
        EXPECT_EQ(job.exitCode, 0) << job.err;
        EXPECT_NE(job.out.find(c.passes ? "JOB finished result=0\n" : "JOB finished result=2\n"), std::string::npos)
            << job.out << job.err;
        EXPECT_TRUE(fs::exists(folder / "job" / (c.passes ? "TarvexOK" : "TarvexError") / "changed.pdf")) << job.out;

        ProcessResult verify = RunJob(folder, "TARVEXTASK_VERIFY", "changed.pdf", kVerifyCertified, "verified");
        EXPECT_EQ(verify.exitCode, 0) << verify.err;
        EXPECT_EQ(verify.out.find("MESSAGE ERROR TarvexTask.Message.NotCertified\n") == std::string::npos, c.passes)
            << verify.out;
        EXPECT_TRUE(fs::exists(folder / "verified" / (c.passes ? "TarvexOK" : "TarvexError") / "changed.pdf"))
            << verify.out;
        fs::remove_all(folder / "job");
        fs::remove_all(folder / "verified");
    }
}

namespace {
// The binding's three names as a file holds them ("" when missing).
std::string BindingName(const std::string& bytes, const char* key, const char* pattern) {
    std::smatch m;
    return std::regex_search(bytes, m, std::regex(std::string("/") + key + " /(" + pattern + ")")) ? m[1].str() : "";
}

// What a sender can do with a certified file it changed: compute the length and the SHA-256
// of the file anew (by sha256sum, over every byte but the digest's and the code's digits, or
// the digest's alone in a record without a code), as the record's binding keeps them, and
// write them in. The code stays as it was.
void RecomputeLengthAndDigest(TestFolder& folder, const fs::path& file) {
    std::string bytes = TestFolder::Read(file);
    const std::string length = BindingName(bytes, "FileLength", "L[0-9]{20}");
    const std::string digest = BindingName(bytes, "FileDigest", "D[0-9a-f]{64}");
    const std::string code = BindingName(bytes, "FileCode", "M[0-9a-f]{64}");
    ASSERT_FALSE(length.empty() || digest.empty()) << "no binding";
    const std::string size = std::to_string(bytes.size());
    bytes.replace(bytes.find(length) + 1, 20, std::string(20 - size.size(), '0') + size);
    std::string rest = bytes;
    rest.erase(rest.find(digest) + 1, 64);
    if (!code.empty()) rest.erase(rest.find(code) + 1, 64);
    const fs::path scratch = folder.Write("rest.bin", rest);
    const std::string sum = RunProgram("/usr/bin/sha256sum", {scratch.string()}).out.substr(0, 64);
    bytes.replace(bytes.find(digest) + 1, 64, sum);
    folder.Write(file.filename().string(), bytes);
}

// A record written as a worker of another site would: placeholders in place of the three
// names, filled in under that site's key.
void RebindUnderKey(TestFolder& folder, const fs::path& file, const std::string& key) {
    std::string bytes = TestFolder::Read(file);
    const struct {
        const char* key;
        const char* pattern;
        std::string placeholder;
    } names[] = {{"FileLength", "L[0-9]{20}", GAFileDigest::LengthPlaceholder()},
                 {"FileDigest", "D[0-9a-f]{64}", GAFileDigest::DigestPlaceholder()},
                 {"FileCode", "M[0-9a-f]{64}", GAFileDigest::CodePlaceholder()}};
    for (const auto& n : names) {
        const std::string name = BindingName(bytes, n.key, n.pattern);
        ASSERT_FALSE(name.empty()) << n.key;
        bytes.replace(bytes.find("/" + name) + 1, name.size(), n.placeholder);
    }
    folder.Write(file.filename().string(), bytes);
    ASSERT_TRUE(GAFileDigest::Fill(file.string(), key));
}

// A preferences folder whose user preferences name the site's key file (none: no setting).
JobEnvironment ConfigNaming(TestFolder& folder, const std::string& name, const fs::path& keyFile) {
    const fs::path config = folder / name;
    fs::create_directories(config / "TarvexTask");
    if (!keyFile.empty())
        folder.Write(name + "/TarvexTask/TarvexTask 2.prefs",
                     "#BEGINPREFS\n[Sealmark]\n\"SiteKeyFile\" = \"" + keyFile.string() + "\"\n#ENDPREFS\n");
    return {{"XDG_CONFIG_HOME", config.string()}};
}

fs::path WriteKeyFile(TestFolder& folder, const std::string& name, const std::string& key, mode_t mode) {
    const fs::path file = folder.Write(name, key);
    EXPECT_EQ(::chmod(file.c_str(), mode), 0);
    return file;
}
}  // namespace

// A certification record counts only when a worker of the site made it: the binding's code
// is made under the site's key (a file of the worker's preferences folder, made on first
// use, or one the preferences name so that the workers of a site share it). A clean
// document certified by one worker and changed afterwards (MediaBox 100 × 100, header
// "%PDF-1.4", which the profile reports) is preflighted again and routes to the Error
// output, and a verification job does not take it as certified, when the sender computed
// the record's length and digest anew, when the record comes from a worker of another site
// (its own key), and when the record has no code (as records written before codes had
// none). The unchanged document under a worker of another site is preflighted again (its
// certification stops) and does not verify. The document as certified still reuses its
// findings and verifies, also with another worker that shares the key file.
TEST(VerificationJob, ACertificationRecordCountsOnlyWhenAWorkerOfTheSiteMadeIt) {
    TestFolder folder;
    const JobEnvironment ownKey = ConfigNaming(folder, "own", {});
    const fs::path certified = CertifyByPreflight(folder, kCleanPDF, "TarvexOK", ownKey);
    const fs::path ownKeyFile = folder / "own" / "TarvexTask" / "Sealmark Site Key";
    struct stat st {};
    ASSERT_EQ(::lstat(ownKeyFile.c_str(), &st), 0) << "the first certification makes the key";
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    const std::string key = TestFolder::Read(ownKeyFile);
    // A second worker of the site: its preferences name a copy of the key.
    const fs::path shared = WriteKeyFile(folder, "shared.key", key, 0600);
    const JobEnvironment sharedKey = ConfigNaming(folder, "shared", shared);
    const JobEnvironment otherSite = ConfigNaming(folder, "other", {});

    const std::string preflight =
        VerificationParameter("TarvexTask.Profile", "<URL>" + kVerificationProfile.string() + "</URL>");
    struct Case {
        const char* name;
        Change change;
        std::function<void(const fs::path&)> record;  // what is done to the record afterwards
        const JobEnvironment* worker;
        bool passes;
    } cases[] = {
        {"the document as certified", Change::kNone, nullptr, &ownKey, true},
        {"the document as certified, another worker sharing the key file", Change::kNone, nullptr, &sharedKey, true},
        {"the document as certified, a worker of another site", Change::kNone, nullptr, &otherSite, false},
        {"changed, length and digest computed anew", Change::kRewritten,
         [&](const fs::path& f) { RecomputeLengthAndDigest(folder, f); }, &ownKey, false},
        {"changed by an update, length and digest computed anew", Change::kAppended,
         [&](const fs::path& f) { RecomputeLengthAndDigest(folder, f); }, &sharedKey, false},
        {"changed, recorded under another site's key", Change::kRewritten,
         [&](const fs::path& f) { RebindUnderKey(folder, f, std::string(32, 'x')); }, &ownKey, false},
        {"changed, a record without a code", Change::kRewritten,
         [&](const fs::path& f) {
             std::string bytes = TestFolder::Read(f);
             const std::string code = BindingName(bytes, "FileCode", "M[0-9a-f]{64}");
             const size_t at = bytes.find("/FileCode /" + code);
             ASSERT_NE(at, std::string::npos);
             bytes.replace(at, 11 + code.size(), std::string(11 + code.size(), ' '));
             folder.Write(f.filename().string(), bytes);
             RecomputeLengthAndDigest(folder, f);
         },
         &ownKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path changed = ChangedAfterCertification(folder, certified, c.change);
        if (c.record) c.record(changed);
        ASSERT_FALSE(HasFatalFailure());
        ProcessResult job = RunJob(folder, "TARVEXTASK", "changed.pdf", preflight, "job", *c.worker);
        EXPECT_EQ(job.exitCode, 0) << job.err;
        if (c.change != Change::kNone) {
            EXPECT_NE(job.out.find("JOB finished result=2\n"), std::string::npos) << job.out << job.err;
            EXPECT_TRUE(fs::exists(folder / "job" / "TarvexError" / "changed.pdf")) << job.out;
        } else if (c.passes) {
            EXPECT_NE(job.out.find("JOB finished result=0\n"), std::string::npos) << job.out << job.err;
        } else {
            // The clean document is preflighted again, and its certification does not go on.
            EXPECT_NE(job.out.find("MESSAGE INFO TarvexTask.Message.LogWarning Certification stopped\n"),
                      std::string::npos)
                << job.out << job.err;
        }

        ProcessResult verify =
            RunJob(folder, "TARVEXTASK_VERIFY", "changed.pdf", kVerifyCertified, "verified", *c.worker);
        EXPECT_EQ(verify.exitCode, 0) << verify.err;
        EXPECT_EQ(verify.out.find("MESSAGE ERROR TarvexTask.Message.NotCertified\n") == std::string::npos, c.passes)
            << verify.out << verify.err;
        EXPECT_TRUE(fs::exists(folder / "verified" / (c.passes ? "TarvexOK" : "TarvexError") / "changed.pdf"))
            << verify.out;
        fs::remove_all(folder / "job");
        fs::remove_all(folder / "verified");
    }
    // The key never shows in what the jobs write.
    EXPECT_EQ(TestFolder::Read(folder / "preflighted" / "TaskLog.txt").find(key), std::string::npos);
}

// A key file the preferences name that other accounts may read (or that is no plain file)
// is refused with a message naming the file and why: the input fails and nothing is taken
// as certified or certified anew.
TEST(VerificationJob, AKeyFileOthersMayReadIsRefusedWithItsReason) {
    TestFolder folder;
    const std::string key(32, 'k');
    const JobEnvironment good = ConfigNaming(folder, "good", WriteKeyFile(folder, "good.key", key, 0600));
    const fs::path certified = CertifyByPreflight(folder, kCleanPDF, "TarvexOK", good);
    fs::copy_file(certified, folder / "certified.pdf");
    fs::create_symlink(folder / "good.key", folder / "link.key");
    struct Case {
        const char* name;
        fs::path keyFile;
        const char* reason;
    } cases[] = {
        {"readable by the group", WriteKeyFile(folder, "group.key", key, 0640), "may be used by other accounts"},
        {"readable by everyone", WriteKeyFile(folder, "world.key", key, 0644), "may be used by other accounts"},
        {"a link", folder / "link.key", "is a link"},
        {"missing", folder / "missing.key", "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JobEnvironment worker = ConfigNaming(folder, "worker", c.keyFile);
        for (const char* task : {"TARVEXTASK_VERIFY", "TARVEXTASK"}) {
            const std::string parameters =
                std::string(task) == "TARVEXTASK"
                    ? VerificationParameter("TarvexTask.Profile", "<URL>" + kVerificationProfile.string() + "</URL>") +
                          VerificationParameter("TarvexTask.Certified.Certify", "<String>MAKE_CERTIFIED</String>")
                    : kVerifyCertified;
            ProcessResult r = RunJob(folder, task, "certified.pdf", parameters, "out", worker);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            const std::string expected = "The certification key file " + c.keyFile.string() + " " + c.reason;
            EXPECT_NE(r.out.find("MESSAGE ERROR TarvexTask.Message.Failure"), std::string::npos) << task << r.out;
            EXPECT_NE((r.out + r.err).find(expected), std::string::npos) << task << r.out << r.err;
            EXPECT_EQ((r.out + r.err).find(key), std::string::npos);
            EXPECT_FALSE(fs::exists(folder / "out" / "TarvexOK" / "certified.pdf")) << task << r.out;
            fs::remove_all(folder / "out");
        }
    }
}
