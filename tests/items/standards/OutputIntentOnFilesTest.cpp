// Output intents and default colour spaces written into real files: what the fixes write is
// read back by qpdf (--json, --check) and the destination profile opened with lcms2; the
// check finds each problem of a damaged or missing output intent and nothing once fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <lcms2.h>

#include "GODocument.h"
#include "GOVCheckfixStrings.h"
#include "GOVDocModelAccess.h"
#include "GOVOutputIntentIDs.h"
#include "GOVTable.h"
#include "GpetOutputIntentItems.h"
#include "GpetProfileItemManager.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "IccTestSupport.h"
#include "OutputIntentTestSupport.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"
#include "../document/DocumentItemRun.h"

namespace {
namespace TARVEX_UNITY_ID {
namespace fs = std::filesystem;
using Ids = std::vector<int32_t>;

// Paints one rectangle in each device colour: CMYK (k), RGB (rg) and gray (g). They span x 10-60,
// 70-120 and 130-180, so they lie apart inside the 200 by 100 page. The counts in the default
// colour space test depend on each colour being painted once.
const char* const kPage = "0.2 0.3 0.4 0.1 k 10 10 50 50 re f 1 0 0 rg 70 10 50 50 re f 0.5 g 130 10 50 50 re f\n";

std::string DefaultCMYKBytes() {
    return PdfBuilder::ReadFile(TARVEX_BINARY_DIR "/dat/Resources/ICC/default_cmyk.icc");
}

// A one-page file painting CMYK, RGB and gray, with the output intents given as object
// bodies (profile streams as "PROFILE:<N>:<bytes>" entries of the intent: see Intent).
struct IntentSpec {
    // Written as a PDF name right after "/S /", so it is given without the slash.
    std::string subtype;     // "GTS_PDFX", "GTS_PDFA1"
    std::string identifier;  // empty: none
    std::string profile;     // profile stream data; empty: no /DestOutputProfile
    // Goes into /N as given and is not taken from the profile data, which lets a case pair a CMYK
    // profile with /N 3.
    int components = 4;
    // Copied as it is into the stream dictionary. "/Filter /FlateDecode" here declares a
    // compression that the given bytes do not have.
    std::string streamEntries = std::string();  // more entries of the profile stream
    std::string intentEntries = std::string();  // more entries of the intent
};
// Builds the objects from the inside out, because each refers to the number of the one before:
// first the profile stream, then the intent that names it, last the catalog array that lists the
// intents. Each spec with a profile gets a stream of its own, even when two specs hold the same
// bytes.
std::string WritePdf(const std::string& path, const std::vector<IntentSpec>& intents) {
    PdfBuilder pdf;
    pdf.SetVersion("1.6");
    pdf.AddPage("/MediaBox [0 0 200 100]", kPage);
    std::string refs;
    for (const IntentSpec& spec : intents) {
        std::string body = "<< /Type /OutputIntent /S /" + spec.subtype;
        // The identifier is put between the parentheses without escaping, so it must not hold a
        // backslash or an unbalanced parenthesis.
        if (!spec.identifier.empty()) body += " /OutputConditionIdentifier (" + spec.identifier + ")";
        if (!spec.intentEntries.empty()) body += " " + spec.intentEntries;
        if (!spec.profile.empty()) {
            const int stream =
                pdf.AddStream("/N " + std::to_string(spec.components) + " " + spec.streamEntries, spec.profile);
            body += " /DestOutputProfile " + std::to_string(stream) + " 0 R";
        }
        // Collects the references for the array: intents that became objects 5 and 7 give " 5 0 R
        // 7 0 R".
        refs += " " + std::to_string(pdf.AddObject(body + " >>")) + " 0 R";
    }
    // With no intents the key is left out altogether, so the file lacks /OutputIntents instead of
    // holding an empty array.
    if (!refs.empty()) pdf.SetCatalogEntries("/OutputIntents [" + refs + " ]");
    return WrittenPdf(pdf, path);
}

// The findings of the output-intent check of the version over a file.
Ids CheckIntent(const std::string& path, long version, bool conditions = false, bool icc = false,
                const GString& identifier = GString()) {
    GpetVisitorList list;
    // The version chooses the standard to check against. In the tests 0, 1 and 4 go with GTS_PDFX
    // intents, while 6 and 7 look for GTS_PDFA1.
    VisitorListAppendCheck(list, std::make_unique<GOVCheckPDFXOutputIntent>(version, conditions, icc, identifier));
    // No output path is given here, unlike in the runs of the fixes.
    return RunVisitorList(list, path);
}

// What qpdf reads of a file's output intents.
struct ReadIntents {
    // The three lists are filled by separate searches and are not parallel: an intent without an
    // identifier or profile adds nothing to that list, so the same index can belong to different
    // intents.
    std::vector<std::string> subtypes;
    std::vector<std::string> identifiers;
    std::vector<int> profileObjects;  // object numbers of /DestOutputProfile
};
// The first group of every match of the pattern in the text.
std::vector<std::string> AllMatches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> out;
    // The pattern needs at least one group, since group 1 is what gets collected. The regex has to
    // be a named object because the iterators below keep a pointer to it.
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

ReadIntents QpdfIntents(const std::string& path) {
    ReadIntents out;
    // The JSON is searched as text, not parsed, so the patterns rely on the way qpdf writes a key,
    // a colon, one space and the value.
    const std::string json = RunTestCommand("qpdf --json " + ShellQuote(path)).output;
    // The group leaves out the slash of the name, so the results compare directly with the subtype
    // of an IntentSpec.
    out.subtypes = AllMatches(json, "\"/S\": \"/(GTS_PDF[XA]1?)\"");
    // qpdf puts "u:" before a text string in its JSON. The group starts after it, so "u:Custom" is
    // collected as "Custom".
    out.identifiers = AllMatches(json, "\"/OutputConditionIdentifier\": \"u:([^\"]*)\"");
    // The quote right after the key keeps /DestOutputProfileRef from matching. Two intents that
    // share a profile give its number twice, which the PDF/A test uses to compare them.
    for (const std::string& number : AllMatches(json, "\"/DestOutputProfile\": \"(\\d+) 0 R\""))
        out.profileObjects.push_back(std::stoi(number));
    return out;
}

// lcms2's reading of a stream of the file: its colour space signature and version (0 when
// lcms2 cannot open it).
struct LcmsReading {
    cmsColorSpaceSignature space = cmsColorSpaceSignature(0);
    double version = 0;
};
LcmsReading LcmsOpen(const std::string& path, int object) {
    // qpdf undoes the stream's filters here, so lcms2 gets the bytes of the profile itself and not
    // their compressed form.
    const std::string data =
        RunTestCommand("qpdf --show-object=" + std::to_string(object) + " --filtered-stream-data " + ShellQuote(path))
            .output;
    LcmsReading r;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
    // Data that is no profile gives a null handle. The zeros of the default reading are then
    // returned, and they fail the colour space and version expectations of the callers.
    if (!profile) return r;
    r.space = cmsGetColorSpace(profile);
    r.version = cmsGetProfileVersion(profile);
    cmsCloseProfile(profile);
    return r;
}

// Gives each test a scratch folder for its files and the bytes of the default CMYK profile, loaded
// before the test body runs.
class OutputIntentOnFiles : public OutputIntentTest {
protected:
    void SetUp() override {
        OutputIntentTest::SetUp();
        RequireTools("qpdf", "gs");
        fCMYK = DefaultCMYKBytes();
        // WritePdf takes an empty profile to mean no /DestOutputProfile, so without this stop a
        // missing resource would quietly turn the cases with a profile into cases without one.
        ASSERT_FALSE(fCMYK.empty()) << "the resources folder holds the default CMYK profile";
    }
    std::string Path(const std::string& leaf) const { return (fFolder.Path() / leaf).string(); }
    // The file of a case named "<name>.pdf" with its intents, "PROFILE" standing for the default
    // CMYK profile.
    std::string WriteCasePdf(const char* name, std::vector<IntentSpec> intents) const {
        // The intents are taken by value, so the bytes replace the placeholder in a copy and the
        // case table of the caller keeps the word "PROFILE".
        for (IntentSpec& spec : intents)
            if (spec.profile == "PROFILE") spec.profile = fCMYK;
        return WritePdf(Path(std::string(name) + ".pdf"), intents);
    }

    ScratchFolder fFolder{"outintent"};
    std::string fCMYK;
};

// Runs every input through every fix, 6 times 3 or 18 runs, and puts each result through the same
// outside readings. Whatever was missing or damaged before, the output must hold one good intent
// of the subtype the fix writes.
TEST_F(OutputIntentOnFiles, FixesWriteAnOutputIntentThatLcmsReads) {
    std::string ghostscript = Path("gs.pdf");
    ASSERT_TRUE(PdfBuilder::PostScriptToPDF(
        "%!PS\n0.1 0.2 0.3 0.4 setcmykcolor 72 72 200 200 rectfill 1 0 0 setrgbcolor 300 72 100 100 rectfill "
        "showpage\n",
        ghostscript));
    struct Input {
        const char* name;
        std::string path;
    };
    // The damage differs by case. 300 times 'x' is a readable stream that is no ICC profile. 64
    // times 'z' is no zlib data either: the low four bits of 0x7A are 10, where deflate needs 8.
    // The wrong-N case has a good CMYK profile declared with three components.
    const std::vector<Input> inputs = {
        {"Plain", WritePdf(Path("plain.pdf"), {})},
        {"BrokenProfile", WritePdf(Path("broken.pdf"), {{"GTS_PDFX", "CGATS TR 001", std::string(300, 'x'), 4}})},
        {"UndecodableProfile", WritePdf(Path("undecodable.pdf"), {{"GTS_PDFX", "CGATS TR 001", std::string(64, 'z'), 4,
                                                                   "/Filter /FlateDecode"}})},
        {"ProfileWithWrongN", WritePdf(Path("wrongn.pdf"), {{"GTS_PDFX", "CGATS TR 001", fCMYK, 3}})},
        {"OtherSubtypeKept", WritePdf(Path("pdfa.pdf"), {{"GTS_PDFA1", "sRGB", "", 4}})},
        {"Ghostscript", ghostscript},
    };
    struct Fix {
        const char* name;
        long kind;  // -1: the output intent item
        // The number passed to the fix. It need not equal checkVersion below: the PDF/A fix is
        // created with 1 and its result is checked with 6.
        long version;
        bool pdfx;
        const char* subtype;
        long checkVersion;
    } fixes[] = {
        {"Item", -1, 4, true, "GTS_PDFX", 4},
        {"KindICCProfile", 3, 4, true, "GTS_PDFX", 4},
        {"KindPDFAOutputIntent", 14, 1, false, "GTS_PDFA1", 6},
    };
    for (const Input& input : inputs)
        for (const Fix& fix : fixes) {
            SCOPED_TRACE(std::string(input.name) + "/" + fix.name);
            GpetVisitorList list;
            if (fix.kind < 0) {
                auto item = std::make_unique<GpetOutputIntent>();
                // The defaults come first, so that the three values set after them are the ones in
                // force.
                item->SetDefaults();
                item->SetParameter(GpetOutputIntent::kVersion, GValue(fix.version));
                item->SetParameter(GpetOutputIntent::kFixWriteICC, GValue(true));
                item->SetParameter(GpetOutputIntent::kFixWriteConditions, GValue(true));
                item->CreateFixVisitors(nullptr, true, list);
            } else {
                // CreateFix returns a plain pointer that the caller owns, hence the unique_ptr.
                std::unique_ptr<GpetPDFStandardsFixesItem> item(
                    GetProfileItemManager()->CreateFix(fix.kind, fix.version, fix.pdfx));
                item->CreateFixVisitors(nullptr, true, list);
            }
            // Input and fix are both part of the name, for example "Plain-Item-out.pdf", so no run
            // overwrites the result of another or the input that the next fix reads.
            const std::string out = Path(std::string(input.name) + "-" + fix.name + "-out.pdf");
            const Ids ids = RunVisitorList(list, input.path, out);
            ExpectFindingCounts(ids, {{kStrOutputIntentWritten, 1}, {kStrNoDestOutputProfileWritten, 0}});
            EXPECT_TRUE(QpdfCheck(out));
            EXPECT_EQ(PdfInfoValue(out, "Pages"), "1");

            const ReadIntents read = QpdfIntents(out);
            // Exactly one, so a damaged intent of the same subtype has to be replaced and not
            // joined by a second one.
            EXPECT_EQ(std::count(read.subtypes.begin(), read.subtypes.end(), fix.subtype), 1);
            // Asks just for presence, because an intent of another subtype may stay in the file
            // with its own identifier, such as "sRGB".
            EXPECT_NE(std::find(read.identifiers.begin(), read.identifiers.end(), "CGATS TR 001"),
                      read.identifiers.end());
            // Has to stop the test, since front() on an empty list is undefined.
            ASSERT_FALSE(read.profileObjects.empty());
            const LcmsReading lcms = LcmsOpen(out, read.profileObjects.front());
            EXPECT_EQ(lcms.space, cmsSigCmykData) << "the condition is a CMYK one";
            EXPECT_GE(lcms.version, 2.0);
            EXPECT_EQ(CheckIntent(out, fix.checkVersion, true, true, GString("CGATS TR 001")), Ids{})
                << "the fixed file passes its own check";
            // The PDF/A fix writes GTS_PDFA1 itself, so the count above already covers it. For the
            // two PDF/X fixes this shows that the foreign intent was left in the file.
            if (std::string(input.name) == "OtherSubtypeKept" && fix.kind != 14) {
                EXPECT_EQ(std::count(read.subtypes.begin(), read.subtypes.end(), "GTS_PDFA1"), 1);
            }
        }
}

// ISO 19005: every output intent that has a destination profile has the same profile object,
// and under PDF/A-2 a PDF/X output intent has no /DestOutputProfileRef. The PDF/A output
// intent fix (kind 14) gives the other intents the profile it writes and drops the
// reference; qpdf reads one profile object in what it wrote, and the PDF/A check of the part
// passes it while it reports the input.
TEST_F(OutputIntentOnFiles, PDFAFixGivesEveryIntentTheOneProfile) {
    struct Case {
        const char* name;
        long pdfaVersion;  // of the fix: 1 (PDF/A-1b), 3 (PDF/A-2b)
        long checkVersion;
        std::vector<IntentSpec> intents;
    };
    const std::string ref = "/DestOutputProfileRef << /URLs [(http://example.org/p.icc)] >>";
    // Both intents of a case hold the same profile bytes, yet WritePdf stores them as two streams
    // with two object numbers. That alone breaks the rule, which is about the object and not its
    // content.
    const std::vector<Case> cases = {
        {"PDFXOwnProfilePart1", 1, 6, {{"GTS_PDFX", "CGATS TR 001", "PROFILE", 4}, {"GTS_PDFA1", "Custom", "PROFILE", 4}}},
        {"PDFXOwnProfilePart2", 3, 7, {{"GTS_PDFX", "CGATS TR 001", "PROFILE", 4}, {"GTS_PDFA1", "Custom", "PROFILE", 4}}},
        {"PDFXProfileRefPart2",
         3,
         7,
         {{"GTS_PDFX", "CGATS TR 001", "PROFILE", 4, "", ref}, {"GTS_PDFA1", "Custom", "PROFILE", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = WriteCasePdf(c.name, c.intents);
        // Without this a check that never reports anything would also pass the last expectation of
        // the loop.
        EXPECT_NE(CheckIntent(in, c.checkVersion), Ids{}) << "the input breaks the rule";
        std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(14, c.pdfaVersion, false));
        GpetVisitorList list;
        fix->CreateFixVisitors(nullptr, true, list);
        const std::string out = Path(std::string(c.name) + "-out.pdf");
        RunVisitorList(list, in, out);
        EXPECT_TRUE(QpdfCheck(out));
        const ReadIntents read = QpdfIntents(out);
        // Both intents must survive. Dropping one of them would also leave a single profile
        // object, but is not the repair wanted here.
        EXPECT_EQ(read.subtypes.size(), 2u);
        ASSERT_FALSE(read.profileObjects.empty());
        for (int object : read.profileObjects) EXPECT_EQ(object, read.profileObjects.front());
        // Searches the JSON of the whole file, so the key must be gone from every object and not
        // just from the intents.
        EXPECT_EQ(RunTestCommand("qpdf --json " + ShellQuote(out)).output.find("DestOutputProfileRef"),
                  std::string::npos);
        EXPECT_EQ(CheckIntent(out, c.checkVersion), Ids{}) << "the fixed file passes the check";
    }
}

// Each case is compared with its complete list of findings, so an extra finding fails it as much
// as a missing one. Together the cases show when a profile is needed: with "CGATS TR 001" version
// 0 accepts an intent without one and version 4 does not, while "Custom" needs one under version
// 1. A profile that is present but unusable is reported even under version 0.
TEST_F(OutputIntentOnFiles, CheckFindsEachProblem) {
    struct Case {
        const char* name;
        std::vector<IntentSpec> intents;
        long version;
        // In these cases the identifier is filled in just where conditions is true; that is the
        // case where the file says FOGRA39 and CGATS TR 001 is asked for.
        bool conditions, icc;
        const char* identifier;
        Ids findings;
    } cases[] = {
        {"None", {}, 0, false, false, "", {kStrNoOutputIntent}},
        {"RegisteredWithoutProfileX1a", {{"GTS_PDFX", "CGATS TR 001", "", 4}}, 0, false, false, "", {}},
        {"RegisteredWithoutProfileX4",
         {{"GTS_PDFX", "CGATS TR 001", "", 4}},
         4,
         false,
         false,
         "",
         {kStrNoDestOutputProfile}},
        {"CustomWithoutProfile", {{"GTS_PDFX", "Custom", "", 4}}, 1, false, false, "", {kStrNoDestOutputProfile}},
        {"NoIdentifier", {{"GTS_PDFX", "", "PROFILE", 4}}, 4, false, false, "", {kStrNoConditionIdentifier}},
        {"BrokenProfile",
         {{"GTS_PDFX", "CGATS TR 001", std::string(300, 'x'), 4}},
         0,
         false,
         false,
         "",
         {kStrUnusableDestOutputProfile}},
        {"UndecodableProfile",
         {{"GTS_PDFX", "CGATS TR 001", std::string(64, 'z'), 4, "/Filter /FlateDecode"}},
         4,
         false,
         false,
         "",
         {kStrUnusableDestOutputProfile}},
        {"Several",
         {{"GTS_PDFX", "CGATS TR 001", "PROFILE", 4}, {"GTS_PDFX", "Other", "PROFILE", 4}},
         4,
         false,
         false,
         "",
         {kStrSeveralOutputIntents}},
        {"ConditionDiffers",
         {{"GTS_PDFX", "FOGRA39", "PROFILE", 4}},
         4,
         true,
         false,
         "CGATS TR 001",
         {kStrConditionDiffers}},
        {"PDFAIntentForPDFA", {{"GTS_PDFA1", "Custom", "PROFILE", 4}}, 6, false, true, "", {}},
        {"PDFXIntentIsNoPDFAIntent", {{"GTS_PDFX", "Custom", "PROFILE", 4}}, 7, false, false, "", {kStrNoOutputIntent}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteCasePdf(c.name, c.intents);
        EXPECT_EQ(CheckIntent(path, c.version, c.conditions, c.icc, GString(c.identifier)), c.findings);
    }
}

TEST_F(OutputIntentOnFiles, ProfileAskedButNoneGiven) {
    // No profile to write: the condition texts are written, an existing usable profile is
    // kept, and where the standard needs a profile a failure says none was written.
    struct Case {
        const char* name;
        std::vector<IntentSpec> intents;
        long version;
        const char* identifier;
        // Whether the run must report that no destination profile was written. The same identifier
        // gives false under version 0 and true under version 4, and an unregistered one gives true
        // under version 1.
        bool failure;
        // Whether the profile of the input must still be there. A broken one is dropped, so that
        // case expects a failure and no profile object.
        bool profileKept;
    } cases[] = {
        {"RegisteredConditionX1a", {}, 0, "CGATS TR 001", false, false},
        {"RegisteredConditionX4", {}, 4, "CGATS TR 001", true, false},
        {"UnregisteredCondition", {}, 1, "My press", true, false},
        {"ExistingProfileKept", {{"GTS_PDFX", "FOGRA39", "PROFILE", 4}}, 4, "CGATS TR 001", false, true},
        {"BrokenProfileDropped", {{"GTS_PDFX", "FOGRA39", std::string(200, 'y'), 4}}, 4, "CGATS TR 001", true, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = WriteCasePdf(c.name, c.intents);
        const std::string out = Path(std::string(c.name) + "-out.pdf");
        GpetVisitorList list;
        VisitorListAppendChange(list, std::make_unique<GOVChangePDFXOutputIntent>(
                                          c.version, true, true, GString(c.identifier), GString(), GString("CMYK")));
        const Ids ids = RunVisitorList(list, in, out);
        EXPECT_EQ(CountFindings(ids, kStrNoDestOutputProfileWritten), c.failure ? 1u : 0u);
        EXPECT_TRUE(QpdfCheck(out));
        const ReadIntents read = QpdfIntents(out);
        // Compares the whole list, so the requested identifier must have replaced FOGRA39 and not
        // been added in a second intent.
        EXPECT_EQ(read.identifiers, std::vector<std::string>{c.identifier});
        EXPECT_EQ(read.profileObjects.size(), c.profileKept ? 1u : 0u);
        if (c.profileKept) {
            EXPECT_EQ(LcmsOpen(out, read.profileObjects.front()).space, cmsSigCmykData);
        }
    }

    // Neither a condition nor a profile: nothing is written, and the failure says so.
    const std::string in = WritePdf(Path("nothing.pdf"), {});
    GpetVisitorList list;
    // The same change without an identifier, so there is nothing to fall back on when the profile
    // is missing too.
    VisitorListAppendChange(list, std::make_unique<GOVChangePDFXOutputIntent>(4, false, true));
    const std::string out = Path("nothing-out.pdf");
    EXPECT_EQ(RunVisitorList(list, in, out), Ids{kStrOutputIntentNotWritten});
    EXPECT_TRUE(QpdfIntents(out).subtypes.empty());
}

// A fix of kind 3 writes "CGATS TR 001" where it acts, as the first test shows. No finding and an
// unchanged "FOGRA39" therefore prove that its selection passed over this intent.
TEST_F(OutputIntentOnFiles, SelectionLeavesAConformingIntentAlone) {
    const std::string in = WritePdf(Path("fogra.pdf"), {{"GTS_PDFX", "FOGRA39", fCMYK, 4}});
    std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(3, 3, true));
    GpetVisitorList list;
    fix->CreateFixVisitors(nullptr, true, list);
    const std::string out = Path("fogra-out.pdf");
    EXPECT_EQ(RunVisitorList(list, in, out), Ids{});
    EXPECT_EQ(QpdfIntents(out).identifiers, std::vector<std::string>{"FOGRA39"});
}

TEST_F(OutputIntentOnFiles, DeviceColoursBecomeICCBasedWhereTheIntentDoesNotCoverThem) {
    struct Case {
        const char* name;
        std::vector<IntentSpec> intents;
        // Keys that must and must not appear in the output. A CMYK intent covers CMYK and gray and
        // leaves RGB, so one default space is set; without an intent all three are. A registered
        // CMYK condition counts the same as an embedded profile.
        std::vector<std::string> set, notSet;
    } cases[] = {
        {"NoIntent", {}, {"/DefaultGray", "/DefaultRGB", "/DefaultCMYK"}, {}},
        {"CMYKIntent", {{"GTS_PDFX", "CGATS TR 001", "PROFILE", 4}}, {"/DefaultRGB"}, {"/DefaultGray", "/DefaultCMYK"}},
        {"RegisteredCMYKConditionWithoutProfile",
         {{"GTS_PDFX", "CGATS TR 001", "", 4}},
         {"/DefaultRGB"},
         {"/DefaultGray", "/DefaultCMYK"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = WriteCasePdf(c.name, c.intents);
        const std::string out = Path(std::string(c.name) + "-out.pdf");
        std::unique_ptr<GpetPDFStandardsFixesItem> fix(GetProfileItemManager()->CreateFix(2, 3, true));
        GpetVisitorList list;
        fix->CreateFixVisitors(nullptr, true, list);
        // One finding per default space set (the page paints each device colour once).
        EXPECT_EQ(CountFindings(RunVisitorList(list, in, out), kStrDeviceColorsMadeICCBased), c.set.size());
        EXPECT_TRUE(QpdfCheck(out));
        const std::string json = RunTestCommand("qpdf --json " + ShellQuote(out)).output;
        // The key is searched with its quotes, so a longer name that merely contains it does not
        // count.
        for (const std::string& key : c.set) EXPECT_NE(json.find("\"" + key + "\""), std::string::npos) << key;
        for (const std::string& key : c.notSet) EXPECT_EQ(json.find("\"" + key + "\""), std::string::npos) << key;

        // The default-colour check of the item now finds the objects painted through them.
        auto item = ItemWithValues<GpetDefaultColorSpace>();
        GpetVisitorList check;
        // The selection has to come before the visitors of the item, which are appended behind it
        // and work on what it selected.
        VisitorListAppendSelect(check, new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
        item.CreateCheckVisitors(nullptr, check);
        // Each default space set is used by the one rectangle in that colour, so the number of
        // objects found equals the number of keys: 3, 1 and 1.
        EXPECT_EQ(CountFindings(RunVisitorList(check, out), kStrDefaultColorsUsed), c.set.size());
    }
}

// Runs two items together in one profile, fixes and check included, instead of building the
// visitor lists by hand as the other tests do.
TEST_F(OutputIntentOnFiles, ItemsRunThroughTheCompiler) {
    const std::string in = WritePdf(Path("plain.pdf"), {});
    ItemTestProfile profile(true);
    // Asks for the profile but sets no kFixWriteConditions, which is why the identifier read back
    // below is "Custom" and not a registered condition. The check is switched on in the same item,
    // so its findings tell whether it ran before or after the fix.
    auto intent = ItemWithValues<GpetOutputIntent>(
        {{GpetOutputIntent::kFixWriteICC, GValue(true)}, {GpetOutputIntent::kCheckICC, GValue(true)}});
    profile.Add(intent);
    profile.Add(ItemWithValues<GpetDefaultColorSpace>({{GpetDefaultColorSpace::kFixOn, GValue(true)}}));
    const std::string out = Path("plain-out.pdf");
    const Ids ids = RunItemProfile(profile, in, out);
    EXPECT_EQ(CountFindings(ids, kStrOutputIntentWritten), 1u);
    EXPECT_EQ(CountFindings(ids, kStrNoOutputIntent), 0u) << "the check runs after the fix";
    EXPECT_TRUE(QpdfCheck(out));
    const ReadIntents read = QpdfIntents(out);
    EXPECT_EQ(read.identifiers, std::vector<std::string>{"Custom"}) << "the profile alone, as the item asks";
    ASSERT_EQ(read.profileObjects.size(), 1u);
    EXPECT_EQ(LcmsOpen(out, read.profileObjects.front()).space, cmsSigCmykData);
    const std::string json = RunTestCommand("qpdf --json " + ShellQuote(out)).output;
    // All three keys are expected here although the intent written is a CMYK one, unlike in the
    // CMYKIntent case of the fix of kind 2.
    for (const char* key : {"/DefaultGray", "/DefaultRGB", "/DefaultCMYK"})
        EXPECT_NE(json.find(std::string("\"") + key + "\""), std::string::npos) << key;
    EXPECT_FALSE(PdfInfoValue(out, "Pages").empty());

    // The saved file passes the item's own check.
    ItemTestProfile checkOnly(false, intent);
    const Ids again = RunItemProfile(checkOnly, out);
    // Looks at the output intent findings one by one, so a finding of another kind would not fail
    // the test.
    for (int32_t id : {kStrNoOutputIntent, kStrSeveralOutputIntents, kStrNoConditionIdentifier, kStrConditionDiffers,
                       kStrNoDestOutputProfile, kStrUnusableDestOutputProfile, kStrDestOutputProfileDiffers})
        EXPECT_EQ(CountFindings(again, id), 0u) << id;
    // The counterpart to the zero counts above: the same profile run on the unfixed input must
    // report the missing intent, or those zeros could just mean that the check did not run.
    const Ids before = RunItemProfile(checkOnly, in);
    EXPECT_EQ(CountFindings(before, kStrNoOutputIntent), 1u) << "the check does see a missing output intent";
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
