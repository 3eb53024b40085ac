// Every fuzz target over its seeds, the saved crash inputs (regressions) and a bounded,
// seeded run of mutations of the seeds, in the ordinary test run. The same seeds start
// the libFuzzer runs of scripts/fuzz (TARVEX_FUZZ_SEED_DIR writes them out).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FuzzTargets.h"
#include "GmActionListFile.h"
#include "GmProfileFile.h"
#include "GrRDBStorage.h"
#include "GrReportDatabase.h"
#include "GPreferences.h"
#include "GvVariableSet.h"
#include "HostilePdfs.h"
#include "PdfBuilder.h"
#include "ProfileBuilder.h"

namespace fs = std::filesystem;

namespace {
// Binary mode keeps every byte as stored. A file that can't be opened gives an empty string, not
// an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The folder is made on the first call and shared by all later ones in the process. mkdtemp writes
// the final name over the X characters, so it needs a writable string; if it fails, the general
// temporary folder is used.
fs::path Scratch() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-seeds-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return fs::temp_directory_path();
        return fs::path(pattern);
    }();
    return folder;
}

// Gives the starting inputs of one target, either as literal text or by running the program's own
// writers. An unknown name, or a writer that fails to save, gives an empty list, which the test
// below reports as a failure, so a new target needs a branch here.
std::vector<std::string> BuiltInSeeds(const std::string& target) {
    if (target == "ticket")
        return {
            "<?xml version=\"1.0\"?><Ticket taskType=\"TARVEXTASK\" debug=\"0\"><Routing text=\"Preflight\" alternate=\"\"/>"
            "<Inputs><Input>in/a.pdf</Input></Inputs><Output folder=\"out\" name=\"processed\"/><Parameters>"
            "<Parameter key=\"TarvexTask.WarnError\"><Int32>2</Int32></Parameter>"
            "<Parameter key=\"TarvexTask.Actions\"><Array><Dict><Entry key=\"URL\"><URL>a.kfa</URL></Entry></Dict></Array></Parameter>"
            "<Parameter key=\"L\"><List><String>t</String><Bool>true</Bool></List></Parameter></Parameters>"
            "<Runenames><Runename name=\"Customer\">ACME</Runename></Runenames>"
            "<TemplateNames task=\"TARVEXTASK\"><Name name=\"Customer\" label=\"C\"/></TemplateNames></Ticket>"};
    if (target == "prefs") {
        std::map<GBuffer, std::map<GBuffer, GBuffer>> values;
        values[GBuffer("Section")][GBuffer("Key")] = GBuffer("Value");
        values[GBuffer("Other")][GBuffer("Number")] = GBuffer("42");
        return {GPrefFileModule::Format(values).Str()};
    }
    // The names /F1, /Fm0, /G0 and /CS0 match the resources of the page that the Content target
    // builds around these bytes. The inline image is consistent: 2 x 2 pixels of one 8-bit gray
    // component need 4 bytes, and 4 stand between ID and EI.
    if (target == "content")
        return {
            "q 1 0 0 1 10 10 cm BT /F1 12 Tf 0 0 Td (Hello) Tj [(A) -20 (B)] TJ ET /Fm0 Do Q\n"
            "/G0 gs /CS0 cs 1 sc 0 0 50 50 re f 0.5 g 10 10 m 20 20 l S /OC /P0 BDC EMC\n"
            "BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\xfe\x01\xfe EI [1 2] 0 d 2 w W n"};
    // The first seed is well formed. The second has stray closing brackets, a bad hex string and
    // an unclosed string, because the target compares two readers that must also agree on damage.
    if (target == "content-stream")
        return {
            "q 1 0 0 1 10 10 cm BT /F1 12 Tf 0 0 Td (He\\(llo\\)\\101) Tj [(A) -20 <42> 1.5] TJ ET Q\n"
            "/OC << /MCID 3 /A [1 /N (s)] >> BDC EMC % comment\n"
            "BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\xfe\x01\xfe EI [1 2] 0 d -.5 +3 5. w /N#20x n",
            "[ ) ) 1 ] TJ << /K >> DP { } >> ] /A#00 <4x> (open"};
    if (target == "pdf-open")
        return {HostilePdfs::GoodDocument(), HostilePdfs::XRefStreamInObjectStream(0), HostilePdfs::LoopingPageTree()};
    // The seed is a profile saved by the real writer and read back, so it follows the file format
    // when that changes.
    if (target == "profile") {
        const fs::path path = Scratch() / "seed.kfp";
        GmProfileFile file(GPathName(path), true);
        ProfileBuilder::FillSampleProfile(*file.GetProfile());
        if (!file.Save()) return {};
        return {ReadAll(path)};
    }
    if (target == "action-list") {
        const fs::path path = Scratch() / "seed.kfa";
        GmActionListFile file(GPathName(path), true);
        ProfileBuilder::FillActionList(*file.GetActionList(), GString("Fixes"), {1302});
        if (!file.Save()) return {};
        return {ReadAll(path)};
    }
    // A database with nothing added still gives the complete outer form that the reader expects,
    // which the mutations then damage.
    if (target == "findings") {
        GrReportDatabase database;
        return {GrRDBStorage::Write(database).Str()};
    }
    if (target == "variable-set") {
        std::vector<std::string> seeds;
        // One plain and one encrypted file, so that the mutations start from both forms the reader
        // accepts.
        for (bool encrypted : {false, true}) {
            GvVariableSet set;
            set.SetName(GString("Fuzz"));
            GString name("Width");
            set.AddVariable(name, GName("Constant"), 1);
            if (encrypted) {
                set.SetPassword(GString("secret"));
                set.SetEncrypted(true);
            }
            const fs::path path = Scratch() / (encrypted ? "encrypted.xml" : "plain.xml");
            set.WriteToFile(GPathName(path));
            seeds.push_back(ReadAll(path));
        }
        return seeds;
    }
    if (target == "xml-source")
        return {
            "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">T</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF>"
            "</x:xmpmeta><?xpacket end=\"w\"?>"};
    return {};
}

// Gives the contents of the regular files directly in the folder. A missing folder gives an empty
// list, so a target needs no corpus or crash folder.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    // Directory order is unspecified. The sort keeps each seed at the same index, and the index
    // decides which mutation it receives.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) out.push_back(ReadAll(p));
    return out;
}

// One mutation of the kinds a fuzzer starts with: flipped, inserted, removed, repeated
// bytes and interesting numbers.
std::string Mutate(std::string s, std::mt19937& rng) {
    // Gives a number from 0 to n - 1. For n = 0 it gives 0 without drawing, as the distribution
    // would otherwise get an upper bound that wraps around.
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int i = 0; i < steps; ++i) {
        switch (pick(6)) {
            case 0:
                // Flips one bit: a draw of 3 gives the mask 8, which turns 'A' (0x41) into 'I'
                // (0x49).
                if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
                break;
            case 1:
                // The + 1 allows the position after the last byte, so the insertion also works on
                // an empty string and can append.
                s.insert(pick(s.size() + 1), 1, static_cast<char>(pick(256)));
                break;
            case 2:
                // Asks for 1 to 16 bytes; erase stops at the end of the string, so 16 bytes from
                // position 8 of 10 removes 2.
                if (!s.empty()) s.erase(pick(s.size()), 1 + pick(16));
                break;
            case 3:
                // Repeating stops at 1 MiB, so this step can't keep growing a large input.
                if (!s.empty() && s.size() < (1u << 20)) {
                    // The length is cut to what follows the start: with 10 bytes and a start at 7,
                    // at most 3 are copied.
                    const size_t at = pick(s.size()), len = std::min<size_t>(1 + pick(64), s.size() - at);
                    s.insert(pick(s.size() + 1), s.substr(at, len));
                }
                break;
            case 4: {
                static const char* numbers[] = {"-1",       "0",    "2147483648", "99999999999", "1e308", "-0.0",
                                                "[[[[[[[[", "<<<<", "%"};
                // The 9 must equal the number of entries in the table above; a larger value would
                // read past its end.
                s.insert(pick(s.size() + 1), numbers[pick(9)]);
                break;
            }
            default:
                // The new length is below the old one, so this truncates by at least one byte and
                // may leave nothing.
                if (!s.empty()) s.resize(pick(s.size()));
                break;
        }
    }
    return s;
}

// The parameter is a target name. The shared setup runs before the first case, since the targets
// rely on layers being initialised.
class FuzzReplay : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { StartFuzzTargets(); }
};
}  // namespace

// Runs the saved crash inputs first, then the seeds, then the mutations. There is nothing to check
// after a run: returning normally is the pass, and an exception that escapes the target is
// reported by the test framework.
TEST_P(FuzzReplay, SeedsCrashesAndMutations) {
    const FuzzTarget* target = FindFuzzTarget(GetParam());
    ASSERT_NE(target, nullptr);
    std::vector<std::string> seeds = BuiltInSeeds(GetParam());
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << GetParam();
    // Written before the corpus files are added, so the folder receives just the built-in seeds,
    // as seed-0, seed-1 and so on.
    if (const char* out = std::getenv("TARVEX_FUZZ_SEED_DIR")) {
        const fs::path folder = fs::path(out) / GetParam();
        fs::create_directories(folder);
        for (size_t i = 0; i < seeds.size(); ++i)
            std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary) << seeds[i];
    }
    const fs::path data = fs::path(TARVEX_SOURCE_DIR) / "tests" / "fuzz";
    // Corpus files join the seeds and are therefore mutated as well, while the crash inputs below
    // are replayed unchanged.
    for (const std::string& s : FilesIn(data / "corpus" / GetParam())) seeds.push_back(s);
    // Inputs that once crashed a target stay here as regressions.
    for (const std::string& s : FilesIn(data / "crashes" / GetParam()))
        target->run(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    for (const std::string& s : seeds) target->run(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    const char* count = std::getenv("TARVEX_FUZZ_ITERATIONS");
    // Text that is not a number becomes 0 in atoi, which skips the mutations but still runs the
    // seeds.
    const int iterations = count ? std::atoi(count) : 150;
    // The fixed seed makes each run of the same build try the same inputs, so a failure can be
    // repeated.
    std::mt19937 rng(20261212);
    for (int i = 0; i < iterations; ++i) {
        // Seeds take turns: with 3 of them, iteration 4 uses seed 1. Each mutation starts from the
        // unmodified seed, not from the previous result.
        const std::string input = Mutate(seeds[static_cast<size_t>(i) % seeds.size()], rng);
        target->run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

// These names must match both the table of FuzzTargets and the branches of BuiltInSeeds. A target
// left out of the list is not replayed here.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         ::testing::Values("ticket", "prefs", "content", "content-stream", "pdf-open", "profile",
                                           "action-list", "findings", "variable-set", "xml-source"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "pdf-open" becomes "pdf_open".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
