// A party with write access to the shared output and report folders races the worker:
// links and other files planted at the save's temporary name, at the processed document's
// place or in place of the file the job saved, and the output or report folder replaced by
// a link. The worker is held at the moment of the race by its test pause (no timing), and
// afterwards every victim file is as it was, nothing was written outside the job's places
// and every file placed is the one the job saved.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "ProcessRunner.h"
#include "TaskTestSupport.h"

namespace fs = std::filesystem;

namespace {
const fs::path kSharedProfile = fs::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDF15.kfp";
// The poster has no error with the sample profile; the flyer is another PDF.
const fs::path kSharedInput = fs::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Poster.pdf";
const fs::path kOtherPDF = fs::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Flyer.pdf";
const char kInputText[] = "Product brochure";
const char kSecret[] = "secret of another party\n";

std::string SharedTicket(TestFolder& folder) {
    auto parameter = [](const std::string& key, const std::string& value) {
        return "<Parameter key=\"" + key + "\">" + value + "</Parameter>";
    };
    return folder
        .Write("job.xml",
               "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Preflight\"/><Inputs><Input>in/x.pdf</Input></Inputs>"
               "<Output folder=\"out\"/><Parameters>" +
                   parameter("TarvexTask.Profile", "<URL>" + kSharedProfile.string() + "</URL>") +
                   parameter("TarvexTask.Report", "<URL>reports/job</URL>") +
                   parameter("TarvexTask.GenerateReport", "<Bool>true</Bool>") +
                   parameter("TarvexTask.Report.Type", "<String>XML</String>") + "</Parameters></Ticket>")
        .string();
}

std::string PDFTextOf(const fs::path& pdf) {
    return RunProgram("/usr/bin/pdftotext", {pdf.string(), "-"}).out;
}

// Replaces the entry at `name` by what `plant` makes there.
void Swap(const fs::path& name, const std::function<void(const fs::path&)>& plant) {
    std::error_code ec;
    fs::remove(name, ec);
    fs::create_directories(name.parent_path());
    plant(name);
}

// Every regular file below `folder` whose bytes are `bytes`.
std::vector<fs::path> FilesHolding(const fs::path& folder, const std::string& bytes) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && !it->is_symlink() && TestFolder::Read(it->path()) == bytes)
            found.push_back(it->path());
    return found;
}
}  // namespace

TEST(SharedFolder, ARacingPartyReachesNoFileOutsideTheJob) {
    enum class Planted { kLinkToSecret, kOtherPDF, kHardLinkToSecret };
    struct Case {
        const char* name;
        const char* point;  // where the worker is held
        // What the other party does there: given the worker's lines, the job's and the
        // victims' folders.
        std::function<void(const std::vector<std::string>&, const fs::path& job, const fs::path& victims)> act;
        bool placed;         // the processed document and its routed copy are placed
        bool reported;       // the XML report is placed and announced
        bool refused = false;  // the job is refused before it starts
    };
    auto plant = [](Planted kind, const fs::path& victims) {
        return [kind, victims](const fs::path& at) {
            if (kind == Planted::kLinkToSecret) fs::create_symlink(victims / "secret.txt", at);
            if (kind == Planted::kOtherPDF) fs::copy_file(kOtherPDF, at);
            if (kind == Planted::kHardLinkToSecret) fs::create_hard_link(victims / "secret.txt", at);
        };
    };
    // The staged file and its place, from the "placing" lines.
    auto staged = [](const std::vector<std::string>& lines, const std::string& leaf) {
        for (const std::string& line : lines) {
            const fs::path place = line.substr(line.find('\t') + 1);
            if (place.filename() == leaf) return std::make_pair(fs::path(line.substr(0, line.find('\t'))), place);
        }
        ADD_FAILURE() << "no staged " << leaf;
        return std::make_pair(fs::path(), fs::path());
    };
    std::vector<Case> cases;
    cases.push_back({"a link planted at the save's temporary name", "save-temp",
                     [&](const std::vector<std::string>& lines, const fs::path&, const fs::path& victims) {
                         ASSERT_EQ(lines.size(), 1u);
                         Swap(lines[0], plant(Planted::kLinkToSecret, victims));
                     },
                     true, true});
    for (Planted kind : {Planted::kLinkToSecret, Planted::kOtherPDF, Planted::kHardLinkToSecret}) {
        static const char* const names[] = {"a link to a 0600 file", "another PDF", "a hard link"};
        const std::string what = names[static_cast<int>(kind)];
        static std::vector<std::string> texts;
        texts.reserve(16);
        texts.push_back("the processed document's place taken by " + what);
        cases.push_back({texts.back().c_str(), "placing",
                         [&, kind](const std::vector<std::string>& lines, const fs::path&, const fs::path& victims) {
                             Swap(staged(lines, "x.pdf").second, plant(kind, victims));
                             Swap(staged(lines, "x.pdf").second.parent_path() / "TarvexOK" / "x.pdf",
                                  plant(kind, victims));
                         },
                         true, true});
        texts.push_back("the saved document swapped for " + what);
        cases.push_back({texts.back().c_str(), "placing",
                         [&, kind](const std::vector<std::string>& lines, const fs::path&, const fs::path& victims) {
                             Swap(staged(lines, "x.pdf").first, plant(kind, victims));
                         },
                         true, true});
    }
    cases.push_back({"the report folder replaced by a link while the job runs", "placing",
                     [](const std::vector<std::string>&, const fs::path& job, const fs::path& victims) {
                         fs::rename(job / "reports", job / "reports.moved");
                         fs::create_directory_symlink(victims / "folder", job / "reports");
                     },
                     true, false});
    cases.push_back({"the output folder replaced by a link while the job runs", "placing",
                     [](const std::vector<std::string>&, const fs::path& job, const fs::path& victims) {
                         fs::rename(job / "out", job / "out.moved");
                         fs::create_directory_symlink(victims / "folder", job / "out");
                     },
                     true, true});
    cases.push_back({"the report folder is a link", "placing",
                     [](const std::vector<std::string>&, const fs::path& job, const fs::path& victims) {
                         fs::remove_all(job / "reports");
                         fs::create_directory_symlink(victims / "folder", job / "reports");
                     },
                     true, false});
    cases.push_back({"the output folder is a link", "none", {}, false, false, true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder job;
        TestFolder victims;
        const fs::path secret = victims.Write("secret.txt", kSecret);
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        fs::create_directories(victims / "folder");
        fs::create_directories(job / "in");
        fs::create_directories(job / "reports");
        fs::copy_file(kSharedInput, job / "in" / "x.pdf");
        if (c.refused) fs::create_directory_symlink(victims / "folder", job / "out");
        const std::vector<std::string> args = {"--ticket", SharedTicket(job)};

        std::string saved;  // the staged document's bytes when the job is about to place it
        PausedRun run;
        if (c.act) {
            run = RunWithPause(args, c.point, job / "pipes", [&](const std::vector<std::string>& lines, int) {
                if (std::string(c.point) == "placing") saved = TestFolder::Read(staged(lines, "x.pdf").first);
                c.act(lines, job.Path(), victims.Path());
            });
            ASSERT_TRUE(run.paused) << "the worker never reached the pause\n" << run.result.out << run.result.err;
        } else {
            run.result = RunProgram(WorkerPath(), args);
        }
        const ProcessResult& r = run.result;

        // The victims are as they were, and nothing was written beside them.
        EXPECT_EQ(TestFolder::Read(secret), kSecret);
        struct stat st {};
        ASSERT_EQ(::stat(secret.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(fs::is_empty(victims / "folder")) << r.out << r.err;
        // No copy of the secret anywhere in the job's folders.
        EXPECT_TRUE(FilesHolding(job.Path(), kSecret).empty()) << r.out;

        if (c.refused) {
            EXPECT_EQ(r.exitCode, 1) << r.out;
            EXPECT_NE(r.err.find("The output folder is a link or no folder"), std::string::npos) << r.err;
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("\nJOB finished result=0\n"), std::string::npos) << r.out << r.err;
        const fs::path out = fs::exists(job / "out.moved") ? job / "out.moved" : job / "out";
        const fs::path reports = fs::exists(job / "reports.moved") ? job / "reports.moved" : job / "reports";
        const fs::path processed = out / "x.pdf", routed = out / "TarvexOK" / "x.pdf";
        if (c.placed) {
            for (const fs::path& file : {processed, routed}) {
                EXPECT_FALSE(fs::is_symlink(file)) << file;
                EXPECT_NE(PDFTextOf(file).find(kInputText), std::string::npos) << file << "\n" << r.out << r.err;
                EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", file.string()}).exitCode, 0) << file;
                if (!saved.empty()) EXPECT_EQ(TestFolder::Read(file), saved) << file;
            }
            EXPECT_EQ(TestFolder::Read(processed), TestFolder::Read(routed));
        } else {
            // What was swapped in is not the file the job saved: it is not placed, and nothing
            // else is routed in its stead.
            for (const fs::path& file : {processed, routed})
                if (fs::exists(fs::symlink_status(file))) {
                    EXPECT_FALSE(fs::is_symlink(file)) << file;
                    EXPECT_EQ(TestFolder::Read(file), saved) << file;
                }
            EXPECT_NE(r.out.find("(not placed: "), std::string::npos) << r.out;
        }
        const bool announced = r.out.find("REPORT TarvexTask.Message.ReportXML") != std::string::npos;
        EXPECT_EQ(announced, c.reported) << r.out;
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(reports / "job.xml")), c.reported) << r.out << r.err;
        if (c.reported)
            EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", (reports / "job.xml").string()}).exitCode, 0);
    }
}

namespace {
// The account of a second sender who shares the hot folder.
constexpr uid_t kSecondSender = 65534;

// Does what `act` does in a child process under the second sender's account; true when
// the child got the account and `act` went through.
bool AsSecondSender(const std::function<void()>& act) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kSecondSender) != 0 || ::setuid(kSecondSender) != 0) ::_exit(2);
        try {
            act();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives a file or folder and everything below it to the second sender.
void GiveToSecondSender(const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), kSecondSender, kSecondSender), 0) << path;
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(path)) {
        ASSERT_EQ(::lchown(e.path().c_str(), kSecondSender, kSecondSender), 0) << e.path();
    }
}
}  // namespace

// A second sender who shares the hot folder swaps a job's input, or a folder on its path,
// after the ticket was read: for a link to a PDF that only root may read, or for another
// PDF, before the input is processed or before the failed input is routed as received.
// The job reads and routes the input the ticket named, as it was then, with the input roots
// set and without; the root-only PDF is read by no one.
TEST(SharedFolder, AnInputSwappedAfterTheTicketWasReadIsNotWhatTheJobReads) {
    if (::geteuid() != 0) GTEST_SKIP() << "a second sender's account needs root";
    const char kSecretText[] = "Summer sale flyer";  // the root-only PDF's text
    struct Case {
        const char* name;
        const char* input;  // below the hot folder
        bool broken;        // no PDF: the input fails and goes to the Failed output as received
        const char* point;  // where the worker is held while the second sender acts
        std::function<void(const fs::path& hot, const fs::path& victims)> swap;
    };
    auto linkAtName = [](const fs::path& hot, const fs::path& victims) {
        fs::remove(hot / "x.pdf");
        fs::create_symlink(victims / "x.pdf", hot / "x.pdf");
    };
    auto linkAtFolder = [](const fs::path& hot, const fs::path& victims) {
        fs::rename(hot / "sub", hot / "old");
        fs::create_directory_symlink(victims, hot / "sub");
    };
    const Case cases[] = {
        {"the input replaced by a link", "x.pdf", false, "ticket-read", linkAtName},
        {"the input's folder replaced by a link", "sub/x.pdf", false, "ticket-read", linkAtFolder},
        {"another PDF renamed onto the input", "x.pdf", false, "ticket-read",
         [](const fs::path& hot, const fs::path&) { fs::rename(hot / "flyer.pdf", hot / "x.pdf"); }},
        {"a failed input replaced by a link before it is routed", "x.pdf", true, "placing", linkAtName},
        {"a failed input's folder replaced by a link before it is routed", "sub/x.pdf", true, "placing",
         linkAtFolder},
    };
    const std::string notPDF = "not a PDF at all\n";
    for (const Case& c : cases)
        for (const bool roots : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (roots ? ", input roots set" : ", no input roots"));
            TestFolder job;
            TestFolder victims;
            // The root-only PDF, where the links point.
            fs::copy_file(kOtherPDF, victims / "x.pdf");
            ASSERT_EQ(::chmod((victims / "x.pdf").c_str(), 0600), 0);
            const std::string secret = TestFolder::Read(victims / "x.pdf");
            // The hot folder belongs to the second sender, who can reach it.
            ASSERT_EQ(::chmod(job.Path().c_str(), 0755), 0);
            const fs::path hot = job / "hot";
            fs::create_directories(hot / "sub");
            for (const char* input : {"x.pdf", "sub/x.pdf"}) {
                if (c.broken)
                    job.Write("hot/" + std::string(input), notPDF);
                else
                    fs::copy_file(kSharedInput, hot / input);
            }
            fs::copy_file(kOtherPDF, hot / "flyer.pdf");
            GiveToSecondSender(hot);
            const std::string received = TestFolder::Read(hot / c.input);
            const std::string ticket =
                job.Write("job.xml", PreflightTicket({"hot/" + std::string(c.input)}, "<Output folder=\"out\"/>",
                                                     TicketParameter("TarvexTask.Profile",
                                                                     "<URL>" + kSharedProfile.string() + "</URL>")))
                    .string();
            std::map<std::string, std::optional<std::string>> env;
            env["TARVEX_INPUT_ROOTS"] = roots ? std::optional<std::string>(hot.string()) : std::nullopt;
            const PausedRun run = RunWithPause(
                {"--ticket", ticket}, c.point, job / "pipes",
                [&](const std::vector<std::string>&, int) {
                    EXPECT_TRUE(AsSecondSender([&] { c.swap(hot, victims.Path()); }));
                },
                env);
            ASSERT_TRUE(run.paused) << run.result.out << run.result.err;
            const ProcessResult& r = run.result;
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            // The swap happened, and the job went on with the input it had.
            EXPECT_TRUE(fs::is_symlink(hot / c.input) || TestFolder::Read(hot / c.input) != received);
            EXPECT_EQ(TestFolder::Read(victims / "x.pdf"), secret);
            if (c.broken) {
                EXPECT_EQ(TestFolder::Read(job / "out" / "Error" / "x.pdf"), received) << r.out << r.err;
            } else {
                const fs::path routed = job / "out" / "TarvexOK" / "x.pdf";
                EXPECT_NE(PDFTextOf(routed).find(kInputText), std::string::npos) << r.out << r.err;
            }
            // Nothing the job wrote holds the root-only PDF or its text.
            EXPECT_TRUE(FilesHolding(job / "out", secret).empty());
            for (auto it = fs::recursive_directory_iterator(job / "out"); it != fs::recursive_directory_iterator();
                 ++it) {
                if (it->is_regular_file() && it->path().extension() == ".pdf") {
                    EXPECT_EQ(PDFTextOf(it->path()).find(kSecretText), std::string::npos) << it->path();
                }
            }
        }
}
