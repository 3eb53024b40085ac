#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GFSystemFonts.h"
#include "GFSystemFontsRecord.h"
#include "InstalledFontFile.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The questions a process is asked, one a line: "F0 <name>" / "F1 <name>" (Find, exactOnly),
// "A <name>" (FindFaces), "L" (ListPostScriptNames).
std::string Answer(const std::string& question) {
    auto text = [](const GFSystemFonts::Match& m) {
        return m.path + ":" + std::to_string(m.faceIndex) + "|" + m.postScriptName + "|" + m.family + "|" + m.style +
               "|" + (m.exact ? "exact" : "other");
    };
    const std::string kind = question.substr(0, question.find(' '));
    const std::string name = question.size() > kind.size() ? question.substr(kind.size() + 1) : "";
    std::string out = question + " -> ";
    if (kind == "F0" || kind == "F1") {
        GFSystemFonts::Match m;
        m.path = "untouched";
        const bool found = GFSystemFonts::Find(name, m, kind == "F1");
        out += (found ? "found " : "not found ") + text(m);
    } else if (kind == "A") {
        for (const GFSystemFonts::Match& m : GFSystemFonts::FindFaces(name)) out += text(m) + " ";
    } else if (kind == "L") {
        for (const std::string& n : GFSystemFonts::ListPostScriptNames()) out += n + " ";
    }
    return out;
}

struct Answers {
    std::vector<std::string> answers;
    bool loaded = true;  // the process loaded fontconfig's configuration
    bool ok = false;
    int status = -1;  // how the process ended
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Sets a path's modification time some seconds into the past: a test's files are otherwise
// as new as the clock, and a record is not made of files that may have changed while the
// configuration loaded.
void Age(const fs::path& p, int secondsAgo) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    utimensat(AT_FDCWD, p.c_str(), times, 0);
}
void AgeTree(const fs::path& root, int secondsAgo) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) Age(entry.path(), secondsAgo);
    Age(root, secondsAgo);
}

// A private fontconfig configuration: a configuration file with an include folder, a font
// folder with a subfolder, a cache folder and a home, all in a temporary folder; the fonts are
// copies of installed ones.
class FontRecordTest : public ::testing::Test {
public:
    void SetUp() override {
        base = fs::path(::testing::TempDir()) / ("fontrecord-" + std::to_string(getpid()));
        fs::remove_all(base);
        root = base / "config";
        records = base / "records";
        for (const fs::path& d : {root / "fonts" / "sub", root / "conf.d", root / "cache", root / "home", records})
            fs::create_directories(d);
        sans = InstalledFontData("DejaVuSans", ".ttf");
        bold = InstalledFontData("DejaVuSans-Bold", ".ttf");
        serif = InstalledFontData("DejaVuSerif", ".ttf");
        if (sans.empty() || bold.empty() || serif.empty()) GTEST_SKIP() << "DejaVu fonts are not installed";
        WriteAll(root / "fonts" / "DejaVuSans.ttf", sans);
        WriteAll(root / "fonts" / "sub" / "DejaVuSans-Bold.ttf", bold);
        WriteAll(root / "fonts.conf", Configuration(""));
        AgeTree(root, 1000);
        // Fontconfig makes its caches of the font folders; then a process can make the record.
        Ask({"L"}, "");
        AgeTree(root / "cache", 900);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    std::string Configuration(const std::string& extra) const {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
               "  <dir>" + (root / "fonts").string() + "</dir>\n"
               "  <cachedir>" + (root / "cache").string() + "</cachedir>\n"
               "  <include ignore_missing=\"yes\">" + (root / "conf.d").string() + "</include>\n"
               "  <alias><family>Helvetica</family><prefer><family>DejaVu Sans</family></prefer></alias>\n" +
               extra + "</fontconfig>\n";
    }

    // Asks a new process the questions, with the record folder (or none: "").
    Answers Ask(const std::vector<std::string>& questions, const std::string& folder,
            const std::map<std::string, std::string>& environment = {}) {
        static std::atomic<int> n{0};
        const int id = ++n;
        const fs::path questionFile = base / ("questions" + std::to_string(id));
        const fs::path answerFile = base / ("answers" + std::to_string(id));
        std::string text;
        for (const std::string& q : questions) text += q + "\n";
        WriteAll(questionFile, text);
        std::map<std::string, std::string> env = {{"FONTCONFIG_FILE", (root / "fonts.conf").string()},
                                                  {"HOME", (root / "home").string()},
                                                  {"TARVEX_FONT_RECORD_QUESTIONS", questionFile.string()},
                                                  {"TARVEX_FONT_RECORD_ANSWERS", answerFile.string()},
                                                  {"TARVEX_FONT_RECORD_FOLDER", folder}};
        for (const auto& e : environment) env[e.first] = e.second;
        std::vector<std::string> strings;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            const std::string name = s.substr(0, s.find('='));
            if (!env.count(name) && name.compare(0, 4, "XDG_") != 0 && name != "FONTCONFIG_PATH") strings.push_back(s);
        }
        for (const auto& e : env) strings.push_back(e.first + "=" + e.second);
        std::vector<char*> envp;
        for (std::string& s : strings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe", filter = "--gtest_filter=FontRecordChild.DISABLED_Answer",
                    disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
        pid_t pid = 0;
        Answers run;
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) return run;
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = status;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
        std::istringstream in(ReadAll(answerFile));
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, 7, "loaded ") == 0) {
                run.loaded = line == "loaded 1";
                run.ok = true;
            } else {
                run.answers.push_back(line);
            }
        }
        return run;
    }

    std::string Record() const { return GFSystemFontsRecord::FileIn(records.string()); }

    // Makes the record of the questions and checks that a later process answers them from it.
    void MakeRecord(const std::vector<std::string>& questions) {
        const Answers made = Ask(questions, records.string());
        ASSERT_TRUE(made.ok);
        ASSERT_TRUE(fs::exists(Record()));
        const Answers used = Ask(questions, records.string());
        ASSERT_TRUE(used.ok);
        ASSERT_FALSE(used.loaded);
        ASSERT_EQ(used.answers, made.answers);
    }

    fs::path base, root, records;
    std::string sans, bold, serif;
};

const std::vector<std::string> kQuestions = {
    "F1 DejaVuSans",       "F1 DejaVuSans-Bold",  "F1 dejavu sans bold", "F1 DejaVu_Sans,Bold",
    "F0 DejaVuSans-Bold",  "F0 DejaVu Sans,Bold", "F0 Helvetica",        "F0 Helvetica-BoldOblique",
    "F0 Arial,Italic",     "F0 NoSuchFontAnywhere", "F1 NoSuchFontAnywhere", "F1 DejaVuSerif",
    "F0 DejaVuSerif",      "F0 ",                 "F1 -",                "A DejaVuSans",
    "A DejaVuSans-Bold",   "A NoSuchFontAnywhere", "A DejaVuSerif",      "L"};

}  // namespace

// The process the tests start: answers the questions of its environment and tells whether it
// loaded fontconfig's configuration. Run only when asked for by name.
TEST(FontRecordChild, DISABLED_Answer) {
    const char* questions = std::getenv("TARVEX_FONT_RECORD_QUESTIONS");
    const char* answers = std::getenv("TARVEX_FONT_RECORD_ANSWERS");
    const char* folder = std::getenv("TARVEX_FONT_RECORD_FOLDER");
    if (!questions || !answers) GTEST_SKIP();
    if (folder && *folder) GFSystemFonts::SetRecordFolder(folder);
    std::istringstream in(ReadAll(questions));
    std::string out, line;
    while (std::getline(in, line)) out += Answer(line) + "\n";
    out += std::string("loaded ") + (GFSystemFonts::IsConfigurationLoaded() ? "1" : "0") + "\n";
    WriteAll(answers, out);
}

// Answers from the record are fontconfig's: exact PostScript and full names, fallbacks to a
// family (an alias, a style, an unknown name), names of no installed font, exact look-ups only,
// every face of a name, the list. Without a folder nothing is kept and every process loads
// the configuration; a question the record lacks is asked of fontconfig and added.
TEST_F(FontRecordTest, AnswersFromTheRecordAreFontconfigs) {
    const Answers direct = Ask(kQuestions, "");
    ASSERT_TRUE(direct.ok);
    EXPECT_TRUE(direct.loaded);
    EXPECT_TRUE(fs::is_empty(records));
    ASSERT_EQ(direct.answers.size(), kQuestions.size());
    // Fontconfig answers the table as the configuration says (the alias gives DejaVu Sans).
    EXPECT_NE(direct.answers[0].find("found " + (root / "fonts" / "DejaVuSans.ttf").string()), std::string::npos);
    EXPECT_NE(direct.answers[6].find("DejaVu Sans"), std::string::npos);
    EXPECT_NE(direct.answers[10].find("not found untouched"), std::string::npos);

    const std::vector<std::string> first(kQuestions.begin(), kQuestions.begin() + 10);
    ASSERT_NO_FATAL_FAILURE(MakeRecord(first));
    // More questions: the record answers its own, fontconfig the rest, which are added.
    const Answers more = Ask(kQuestions, records.string());
    ASSERT_TRUE(more.ok);
    EXPECT_TRUE(more.loaded);
    EXPECT_EQ(more.answers, direct.answers);
    const Answers all = Ask(kQuestions, records.string());
    ASSERT_TRUE(all.ok);
    EXPECT_FALSE(all.loaded);
    EXPECT_EQ(all.answers, direct.answers);
    // Asked in another order, once more each.
    std::vector<std::string> twice(kQuestions.rbegin(), kQuestions.rend());
    twice.insert(twice.end(), kQuestions.begin(), kQuestions.end());
    const Answers again = Ask(twice, records.string());
    EXPECT_FALSE(again.loaded);
    std::vector<std::string> expected(direct.answers.rbegin(), direct.answers.rend());
    expected.insert(expected.end(), direct.answers.begin(), direct.answers.end());
    EXPECT_EQ(again.answers, expected);
}

// A change to anything the answers come from leaves the record unused: the answers are those
// of fontconfig after the change.
TEST_F(FontRecordTest, ChangesLeaveTheRecordUnused) {
    struct Change {
        const char* what;
        std::function<void(FontRecordTest&)> make;
        std::map<std::string, std::string> environment;
    };
    const std::vector<Change> changes = {
        {"configuration file edited",
         [](FontRecordTest& t) {
             WriteAll(t.root / "fonts.conf",
                      t.Configuration("  <alias><family>Arial</family><prefer><family>DejaVu Serif</family>"
                                      "</prefer></alias>\n"));
         }},
        {"configuration file added to the include folder",
         [](FontRecordTest& t) {
             WriteAll(t.root / "conf.d" / "10-rules.conf",
                      "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (t.root / "more").string() + "</dir></fontconfig>\n");
             fs::create_directories(t.root / "more");
             WriteAll(t.root / "more" / "DejaVuSerif.ttf", t.serif);
         }},
        {"include folder removed", [](FontRecordTest& t) { fs::remove_all(t.root / "conf.d"); }},
        {"font added", [](FontRecordTest& t) { WriteAll(t.root / "fonts" / "DejaVuSerif.ttf", t.serif); }},
        {"font added to a subfolder",
         [](FontRecordTest& t) { WriteAll(t.root / "fonts" / "sub" / "DejaVuSerif.ttf", t.serif); }},
        {"font removed from a subfolder",
         [](FontRecordTest& t) { fs::remove(t.root / "fonts" / "sub" / "DejaVuSans-Bold.ttf"); }},
        {"font replaced by another",
         [](FontRecordTest& t) {
             fs::remove(t.root / "fonts" / "DejaVuSans.ttf");
             WriteAll(t.root / "fonts" / "DejaVuSans.ttf", t.serif);
         }},
        {"user configuration made",
         [](FontRecordTest& t) {
             fs::create_directories(t.root / "home" / ".config" / "fontconfig");
             WriteAll(t.root / "home" / ".config" / "fontconfig" / "fonts.conf",
                      "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
         }},
        {"other language", [](FontRecordTest&) {}, {{"FC_LANG", "el"}}},
        {"other configuration file", [](FontRecordTest& t) {
             WriteAll(t.root / "other.conf", t.Configuration(""));
         }, {{"FONTCONFIG_FILE", ""}}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TearDown();
        SetUp();
        if (IsSkipped()) return;
        std::vector<std::string> questions = kQuestions;
        ASSERT_NO_FATAL_FAILURE(MakeRecord(questions));
        change.make(*this);
        std::map<std::string, std::string> environment = change.environment;
        if (environment.count("FONTCONFIG_FILE")) environment["FONTCONFIG_FILE"] = (root / "other.conf").string();
        // Asked with the record first, before another process has seen the change.
        const Answers after = Ask(questions, records.string(), environment);
        const Answers direct = Ask(questions, "", environment);
        ASSERT_TRUE(after.ok);
        ASSERT_TRUE(direct.ok);
        EXPECT_TRUE(after.loaded);
        EXPECT_EQ(after.answers, direct.answers);
    }
}

// A record cut short, damaged or too large is not used: the answers come from fontconfig, and
// the record is made again.
TEST_F(FontRecordTest, DamagedRecordIsNotUsed) {
    ASSERT_NO_FATAL_FAILURE(MakeRecord(kQuestions));
    const std::string good = ReadAll(Record());
    const Answers direct = Ask(kQuestions, "");
    struct Damage {
        const char* what;
        std::function<std::string(const std::string&)> make;
    };
    const std::vector<Damage> damages = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"cut in half", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
        {"last line cut", [](const std::string& s) { return s.substr(0, s.size() - 2); }},
        {"end left off", [](const std::string& s) { return s.substr(0, s.rfind("end\t")); }},
        {"other header", [](const std::string& s) { return "x" + s; }},
        {"bad number",
         [](const std::string& s) {
             std::string d = s;
             d.replace(d.find("\nV\t") + 3, 1, "z");
             return d;
         }},
        {"bad escape",
         [](const std::string& s) {
             std::string d = s;
             d.insert(d.find("\nF\t") + 3, "\\q");
             return d;
         }},
        {"fields missing",
         [](const std::string& s) {
             std::string d = s;
             const size_t at = d.find("\nA\t") + 1;
             d.erase(d.rfind('\t', d.find('\n', at)), d.find('\n', at) - d.rfind('\t', d.find('\n', at)));
             return d;
         }},
        {"key missing",
         [](const std::string& s) {
             std::string d;
             std::istringstream in(s);
             std::string line;
             while (std::getline(in, line))
                 if (line.compare(0, 2, "K\t") != 0) d += line + "\n";
             return d;
         }},
        {"too large", [](const std::string& s) { return s + std::string(5 << 20, 'x'); }},
        {"binary noise", [](const std::string& s) {
             std::string d = s;
             for (size_t i = 40; i < d.size(); i += 97) d[i] = char(0x80 + i % 100);
             return d;
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        WriteAll(Record(), damage.make(good));
        const Answers run = Ask(kQuestions, records.string());
        ASSERT_TRUE(run.ok);
        EXPECT_TRUE(run.loaded);
        EXPECT_EQ(run.answers, direct.answers);
        // Made again whole.
        EXPECT_EQ(ReadAll(Record()), good);
    }
}

// Processes that add answers at the same time leave a record that is whole and holds; what
// one of them added may be lost, never the file.
TEST_F(FontRecordTest, ProcessesWritingAtOnceLeaveAUsableRecord) {
    const Answers direct = Ask(kQuestions, "");
    for (int round = 0; round < 3; ++round) {
        fs::remove(Record());
        std::vector<std::thread> threads;
        std::vector<Answers> runs(4);
        for (size_t i = 0; i < runs.size(); ++i)
            threads.emplace_back([&, i] {
                std::vector<std::string> part;
                for (size_t q = i; q < kQuestions.size(); q += runs.size()) part.push_back(kQuestions[q]);
                runs[i] = Ask(part, records.string());
            });
        for (std::thread& t : threads) t.join();
        for (const Answers& r : runs) EXPECT_TRUE(r.ok) << r.status;
        GFSystemFontsRecord::Record record;
        // Whole (the test's own environment is not the record's: it is read as it is).
        ASSERT_TRUE(GFSystemFontsRecord::Read(Record(), record));
        EXPECT_FALSE(record.finds.empty() && record.faces.empty() && !record.listed);
        for (const auto& entry : fs::directory_iterator(records))
            EXPECT_EQ(entry.path().filename(), fs::path(Record()).filename());
        const Answers all = Ask(kQuestions, records.string());
        EXPECT_EQ(all.answers, direct.answers);
        EXPECT_TRUE(all.ok);
    }
}
