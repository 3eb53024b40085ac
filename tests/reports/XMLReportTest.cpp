/*
 * Tests the two XML preflight report writers: each test fills a report database in memory, writes
 * a report into the test's folder and mostly lets xmllint, an outside reader, say whether the file
 * fits its own type definition and what its nodes hold. The fixture carries the common path: the
 * Fill helpers log findings, Write runs a generator and returns the file's path, and Valid and
 * XPath read the file back. Variable names and values have to be in the database before Generate
 * runs. A separate suite compares the number formatting with printf, and one test changes the
 * process locale and puts it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "GrReportNumbers.h"
#include "GrValueFileInfo.h"
#include "GrValueInkCoverage.h"
#include "GrXMLReportGeneratorV1.h"
#include "GrXMLReportGeneratorV2.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ReportTestSupport.h"
#include "OutsideJudges.h"
#include "XmllintXPath.h"

namespace {

class XMLReportTest : public PdfBuilderTestDir {
protected:
    void SetUp() override {
        PdfBuilderTestDir::SetUp();
        AddReportStrings();
        RequireTools("xmllint");
    }

    // xmllint's verdict on the file against its inline type definition.
    static bool Valid(const std::string& path, std::string* output = nullptr) {
        // Standard error is folded into the captured output, since xmllint reports validity errors
        // and warnings there. The verdict asks for exit code 0 and for silence, so a mere warning
        // also counts as not valid. A caller that passes output can print the reason.
        const auto r = RunTestCommand("xmllint --valid --noout " + ShellQuote(path) + " 2>&1");
        if (output) *output = r.output;
        return r.exitCode == 0 && r.output.empty();
    }
    static std::string XPath(const std::string& path, const std::string& expression) {
        return XmllintXPath(path, expression);
    }
    // Checks each expression of a table against its expected xmllint result.
    static void ExpectXPaths(const std::string& path,
                             std::initializer_list<std::pair<const char*, const char*>> expectations) {
        for (const auto& e : expectations) {
            SCOPED_TRACE(e.first);
            EXPECT_EQ(XPath(path, e.first), e.second);
        }
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs one generator of the chosen class over the database and returns the path for Valid,
    // XPath and Read. The limit has to be set before Generate. The default of -1 sets no limit,
    // while 0 is a real limit: the version two test gets no Instance with it.
    template <class Writer = GrXMLReportGeneratorV1>
    std::string Write(GrReportDatabase& db, const std::string& leaf = "report.xml", int32_t maxOccurrences = -1) {
        const std::string path = Path(leaf);
        Writer writer(&db, GADoc(), GPathName(path));
        writer.SetMaxNumOccurrences(maxOccurrences);
        writer.Generate();
        return path;
    }

    // A configuration that names the logged values its occurrences carry.
    static GrRecordConfiguration* NamingConfig(FindingsBuilder& b, int32_t category, GrWarningLevel::Type level,
                                               const char* message, std::initializer_list<const char*> names) {
        auto* config = b.Config(category, level, message);
        for (const char* name : names) config->AddVariableName(GName(name));
        return config;
    }

    // Each configuration lists the names of the values its occurrences carry, as the
    // visitors' logging does.
    static void NameLoggedVariables(GrReportDatabase& db) {
        // Has to run after the values are set, since it takes the names from what each log entry
        // holds. It adds them once per entry, so a configuration with two occurrences, or one that
        // was named by hand, is offered the same name again.
        for (size_t l = 0; l < db.GetNumLogs(); ++l)
            for (const auto& v : db.GetLog(l).values->GetValues()) db.GetLog(l).configuration->AddVariableName(v.name);
    }

    // Findings of every kind the type definition must admit, with the cases that would
    // break it when written naively.
    void FillEverything(GrReportDatabase& db) {
        FindingsBuilder::FillSample(db);
        FindingsBuilder::FillInformation(db);
        FindingsBuilder b(db);
        auto* sparse = NamingConfig(b, Cat::eCheck, Lvl::eError, "Sparse values", {"Present", "Missing"});
        b.Content(sparse, 0, 4).SetValue(GName("Present"), GrValue(1L));
        b.Content(b.Config(Cat::eSignOff, Lvl::eError, "Signed off"), 1, 3);
        b.Content(b.Config(Cat::eLayerInfo, Lvl::eInfo, "Layer"), 0, 2);
        b.Content(b.Config(Cat::eCheck, Lvl::eNone, "Unweighted"), 0, 2);
        b.DocObject(b.Config(Cat::eColorInfo, Lvl::eInfo, "Colour item without spaces"), 3);

        // One of the three colorants is None, which the report counts apart: the expected rows are
        // Separations 2 and None Channels 1, and the two remaining names, Cyan and Spot 1, take
        // one Separation Names row each.
        GrValueColorSpace deviceN;
        deviceN.family = GName("DeviceN");
        deviceN.familyCode = 64;
        deviceN.colorants = {GString("Cyan"), GString("None"), GString("Spot 1")};
        deviceN.alternateFamily = GName("DeviceCMYK");
        GrValueColorSpace icc;
        icc.family = GName("ICCBased");
        icc.familyCode = 1152;
        icc.range = {0, 1, 0, 1, 0, 1};
        auto* colours = b.Config(Cat::eColorInfo, Lvl::eInfo, "Colour spaces of pages");
        colours->AddVariableName(GName("ColorSpace"));
        b.Content(colours, 0, 9).SetValue(GName("ColorSpace"), GrValue(std::vector<GrValueColorSpace>{deviceN, icc}));
        b.Content(colours, 2, 1).SetValue(GName("ColorSpace"), GrValue(icc));
        NameLoggedVariables(db);
    }
};

TEST_F(XMLReportTest, EmptyDatabaseGivesAnEmptyValidReport) {
    GrReportDatabase db;
    const std::string path = Write(db);
    std::string out;
    EXPECT_TRUE(Valid(path, &out)) << out;
    const std::string xml = Read(path);
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << xml;
    EXPECT_NE(xml.find("<!DOCTYPE XMLReport ["), std::string::npos);
    EXPECT_NE(xml.find("<!ELEMENT Occurences (Occurence*)>"), std::string::npos);
    // XPath's string() of an attribute that isn't there is empty, so comparing with "0" proves
    // that the attribute is written even when nothing was found.
    for (const char* a : {"errors", "criticalfailures", "noncriticalfailures", "signoffs", "fixes", "warnings"})
        EXPECT_EQ(XPath(path, std::string("string(/XMLReport/Report/PreflightResult/@") + a + ")"), "0") << a;
    EXPECT_EQ(XPath(path, "count(//PreflightResultEntry)"), "0");
}

TEST_F(XMLReportTest, EveryKindOfFindingValidatesAndCountsMatchTheStatistics) {
    GrReportDatabase db;
    FillEverything(db);
    const std::string path = Write(db);
    std::string out;
    EXPECT_TRUE(Valid(path, &out)) << out << Read(path);

    // A second generator counts the same database on its own, so the expected numbers follow the
    // sample data when findings are added. The getters have to be read after Generate.
    CountingGenerator stats(&db);
    stats.Generate();
    const std::pair<const char*, int32_t> counts[] = {
        {"errors", stats.GetNumErrors()},
        {"criticalfailures", stats.GetNumCriticalFailures()},
        {"noncriticalfailures", stats.GetNumNonCriticalFailures()},
        {"signoffs", stats.GetNumSignOffs()},
        {"fixes", stats.GetNumFixes()},
        {"warnings", stats.GetNumWarnings()},
    };
    for (const auto& c : counts)
        EXPECT_EQ(XPath(path, std::string("string(//PreflightResult/@") + c.first + ")"), std::to_string(c.second))
            << c.first;
    EXPECT_EQ(XPath(path, "count(//PreflightResultEntry[@type='Check'][@level='error'])"),
              std::to_string(stats.GetNumErrors()));
    // The colour-space page ranges are support data, never an entry.
    EXPECT_EQ(XPath(path, "count(//PreflightResultEntry)"), std::to_string(stats.GetSortedItems().size() - 1));
    ExpectXPaths(path, {
                           {"count(//PreflightResultEntry[@type='ColorSpacePageRange'])", "0"},
                           // An unweighted check has a type and no level.
                           {"count(//PreflightResultEntry[@type='Check'][not(@level)])", "1"},
                           // A variable without a value keeps its name and an empty value.
                           {"count(//VarPair[VarName='Missing']/VarValue)", "1"},
                           // The DeviceN rows: two separations, the second name row labelled as well, one None channel.
                           {"string(//ConstantPair[ConstantName='Separations']/ConstantValue)", "2"},
                           {"count(//ConstantPair[ConstantName='Separation Names'])", "2"},
                           {"string(//ConstantPair[ConstantName='None Channels']/ConstantValue)", "1"},
                       });
    // The ICC space without a readable profile: a label row.
    EXPECT_GE(std::stoi(XPath(path, "count(//ConstantPair[ConstantName='Invalid ICC Space'])")), 1);
    // The colour entry with two objects: three colour-space messages, then its Locations.
    EXPECT_EQ(XPath(path,
                    "count(//PreflightResultEntry[PreflightResultEntryMessage/Message='DeviceN']"
                    "/PreflightResultEntryMessage)"),
              "3");
    // A Separation listed by the inventory takes the inventory's page text.
    EXPECT_EQ(XPath(path,
                    "string(//PreflightResultEntry[PreflightResultEntryMessage/Message='Separation']"
                    "/Location/@page)"),
              "0");
}

TEST_F(XMLReportTest, DocumentInformationAndInkCoverageExpand) {
    GrReportDatabase db;
    FindingsBuilder::FillInformation(db);
    NameLoggedVariables(db);
    const std::string path = Write(db);
    std::string out;
    EXPECT_TRUE(Valid(path, &out)) << out;
    ExpectXPaths(path, {
                           {"count(//VarPair[VarName='FileInfo']/VarPairs/VarPair)", "21"},
                           {"string(//VarPair[VarName='DIPath']/VarValue)", "/jobs/in/sample.pdf"},
                           {"string(//VarPair[VarName='IsLinearized']/VarValue)", "0"},
                           {"string(//VarPair[VarName='NumPages']/VarValue)", "2"},
                           {"count(//VarPair[VarName='Coverage'])", "2"},
                           {"count(//VarPair[VarName='Inks']/VarPairs/VarPair[VarName='Black'])", "2"},
                           {"string(//VarPair[VarName='IsCompressed']/VarValue)", "true"},
                       });

    // With a DI path base, DIPath names the base.
    const std::string based = Path("based.xml");
    // Write can't be used here, because SetDIPathBase has to be called between making the
    // generator and Generate. Without a base, the same database gave /jobs/in/sample.pdf above.
    GrXMLReportGeneratorV1 writer(&db, GADoc(), GPathName(based));
    writer.SetDIPathBase(GPathName("/out/processed.pdf"));
    writer.Generate();
    EXPECT_EQ(XPath(based, "string(//VarPair[VarName='DIPath']/VarValue)"), "/out/processed.pdf");
}

TEST_F(XMLReportTest, OccurrenceLimitAndTrailingPages) {
    GrReportDatabase db;
    FindingsBuilder b(db);
    auto* c = b.Config(Cat::eCheck, Lvl::eWarning, "Four objects");
    // Pages 4, 2, 4 and one object off the pages make four occurrences, which the report orders as
    // -1, 2, 4, 4. The entry's own trailing Locations name each page once and leave out -1, so
    // there are two of them, first 2 and then 4.
    for (int32_t page : {4, 2, 4}) b.Content(c, page, 0);
    b.DocObject(c, 9);
    std::string path = Write(db);
    EXPECT_TRUE(Valid(path));
    ExpectXPaths(path, {
                           {"count(//Occurence)", "4"},
                           {"count(/XMLReport/Report/PreflightResult/PreflightResultEntry/Location)", "2"},
                           {"string(/XMLReport/Report/PreflightResult/PreflightResultEntry/Location[1]/@page)", "2"},
                           // Objects in reading order: off the pages first, then by page.
                           {"string(//Occurence[1]/Location/@page)", "-1"},
                           {"string(//Occurence[4]/Location/@page)", "4"},
                       });

    // Two occurrences: the trailing pages are theirs only.
    path = Write(db, "limited.xml", 2);
    EXPECT_TRUE(Valid(path));
    // The first two in reading order are kept, the one at -1 and the one on page 2. Page 4 drops
    // out with its occurrences, and -1 gives no trailing Location, so one is left.
    EXPECT_EQ(XPath(path, "count(//Occurence)"), "2");
    EXPECT_EQ(XPath(path, "count(/XMLReport/Report/PreflightResult/PreflightResultEntry/Location)"), "1");
}

TEST_F(XMLReportTest, ObjectInfoRectangleGivesTheLocation) {
    GrReportDatabase db;
    FindingsBuilder b(db);
    auto* c = b.Config(Cat::eCheck, Lvl::eError, "Boxes");
    c->AddVariableName(GName("ObjectInfo"));
    b.Content(c, 0, 0).SetValue(GName("ObjectInfo"), GrValue(GRect(10.5, 20, 110.25, 70)));
    b.Content(c, 1, 0).SetValue(GName("ObjectInfo"), GrValue(GRect(0, 0, 1, 1)));
    const std::string path = Write(db);
    EXPECT_TRUE(Valid(path));
    ExpectXPaths(path, {
                           {"string(//Occurence[1]/Location/@minX)", "10.5"},
                           {"string(//Occurence[1]/Location/@maxX)", "110.25"},
                           {"string(//Occurence[1]/Location/@maxY)", "70"},
                           // The unit square is no location: without a document only the page remains.
                           {"count(//Occurence[2]/Location/@minX)", "0"},
                           {"string(//Occurence[2]/Location/@page)", "1"},
                       });
}

TEST_F(XMLReportTest, ControlCharactersFromDocumentsKeepTheFileWellFormed) {
    GrReportDatabase db;
    FindingsBuilder b(db);
    // U+0001 and U+001F aren't allowed in XML 1.0 even as character references, so escaping can't
    // save them and the writer has to drop or replace them. The markup characters, in contrast,
    // need escaping and must come back unchanged.
    auto* c = b.Config(Cat::eCheck, Lvl::eError, "Title \x01\x1f <&> \"quoted\"");
    c->AddVariableName(GName("Title"));
    // The same goes for U+0007, and a high surrogate without its partner has no valid UTF-8 form,
    // so it can't be passed on as it stands.
    GString title(u"bad\x0007 \xD800 lone surrogate");
    b.Content(c, 0, 0).SetValue(GName("Title"), GrValue(title));
    const std::string path = Write(db);
    std::string out;
    EXPECT_TRUE(Valid(path, &out)) << out;
    EXPECT_NE(XPath(path, "string(//Message)").find("<&> \"quoted\""), std::string::npos);
}

TEST_F(XMLReportTest, CountsAreWrittenWithEveryDigit) {
    // Six significant digits aren't enough for counts: "%g" would write 1500001 as 1.5e+06, in the
    // way General writes 1e7 below.
    EXPECT_EQ(GrReportNumbers::Integer(1500001).GetUTF8(), "1500001");
    EXPECT_EQ(GrReportNumbers::Integer(-1).GetUTF8(), "-1");
    EXPECT_EQ(GrReportNumbers::General(595.276).GetUTF8(), "595.276");
    EXPECT_EQ(GrReportNumbers::General(1e7).GetUTF8(), "1e+07");
    // 0.125 is exact in binary and so a true tie between 0.12 and 0.13; it goes to the even digit,
    // as printf rounds.
    EXPECT_EQ(GrReportNumbers::Fixed(0.125, 2).GetUTF8(), "0.12");
}

// Coordinates and measurements are written as printf's "%g" writes them, also where the
// seventh digit is a half or within a hair of one, where the rounding reaches the next power
// of ten and on either side of the range written without an exponent.
TEST(ReportNumbers, GeneralNumbersAreThoseOfPrintf) {
    // The reference follows LC_NUMERIC, so this suite needs a locale with a decimal point in
    // force, one more reason for the locale test below to restore what it changes.
    auto printfG = [](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    // Some of the edges: 123456.5 and 123457.5 are exact ties that go to the even neighbours
    // 123456 and 123458. 999999.5 rounds up to 1000000, which has seven digits and so becomes
    // 1e+06. The double just below 1e-4 rounds to 0.0001 and stays without an exponent. -0.0 keeps
    // its sign.
    std::vector<double> values = {0,        -0.0,      1,          -1,         72,         595.276,   476.96,
                                  715.83,   0.5,       1e-4,       9.99999e-5, 9.999995e-5, 0.000123456,
                                  1.234565, 1.2345650000000001, 12345.65, 99999.95, 99999.949999999, 999999.4,
                                  999999.5, 999999.6,  1e6,        123456.5,   123457.5,  2.5e-4,    0.1,
                                  0.3,      1.0 / 3,   2.0 / 3,    1e-5,       1e7,        -842.3949, 1e300,
                                  5e-324,   std::nextafter(1e-4, 0.0), std::nextafter(1e6, 0.0)};
    // Values with few decimals (what pages hold) and values of any digits, over the range and
    // past its ends, both signs; and sixth-digit halves nudged a step either way.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    // A small xorshift generator with a fixed seed: each run tests the same values, so a failure
    // can be repeated. The state must not start at zero, because shifts and exclusive ors of zero
    // stay zero.
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 200000; ++i) {
        // The remainder 0 to 13 less 6 gives powers from 1e-6 to 1e7. With a factor below 10,
        // magnitudes end just under 1e8, so they pass both 1e-4 and 1e6, where "%g" changes its
        // form.
        const double scale = std::pow(10.0, double(int(next() % 14)) - 6);
        const double any = double(next() % 10000000) / 1e6 * scale;
        const double cents = double(next() % 100000000) / 100.0;
        values.push_back(i % 2 ? any : -any);
        values.push_back(i % 2 ? cents : cents / 1000);
        // Builds a number whose seventh digit is a 5: 123456 gives 123456.5 / 1e6 = 0.1234565,
        // times the scale. Such a decimal seldom has an exact double, so the result may lie
        // slightly to one side of the half; the neighbours pushed below take one step down and one
        // up, where the sixth digit may round differently.
        const double half = (double(next() % 900000 + 100000) + 0.5) / 1e6 * scale;
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
    }
    int differences = 0;
    for (double value : values) {
        GrReportNumbers::Buffer buffer;
        const std::string ours(GrReportNumbers::General(value, buffer));
        // The counter goes up on each mismatch, but just the first ten are reported, to keep the
        // output readable with a million values. hexfloat prints the exact double, which a rounded
        // decimal wouldn't identify.
        if (ours != printfG(value) && ++differences <= 10)
            ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << ": " << ours << " instead of "
                          << printfG(value);
        EXPECT_EQ(GrReportNumbers::General(value).GetUTF8(), ours);
    }
    EXPECT_EQ(differences, 0);
}

// A process whose locale writes numbers with a decimal comma still gets reports with
// decimal points: the locale is made from the system's sources into the test's folder.
TEST_F(XMLReportTest, NumbersIgnoreTheProcessLocale) {
    RequireTools("localedef");
    const std::string locales = Path("locales");
    std::filesystem::create_directories(locales);
    const auto made = RunTestCommand("localedef -i de_DE -f ISO-8859-1 " + ShellQuote(locales + "/de_DE") + " 2>&1");
    const char* oldPath = std::getenv("LOCPATH");
    // Copied before setenv, which may invalidate the text getenv points to. Afterwards oldPath
    // serves only to tell a variable that was unset from one that was set.
    const std::string previousPath = oldPath ? oldPath : "";
    // glibc looks in LOCPATH when it loads a locale by name, so the variable has to be set before
    // de_DE is asked for.
    setenv("LOCPATH", locales.c_str(), 1);
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE")) {
        // A failed setlocale leaves the locale as it was, so only LOCPATH has to go back before
        // the skip.
        oldPath ? setenv("LOCPATH", previousPath.c_str(), 1) : unsetenv("LOCPATH");
        GTEST_SKIP() << "no locale with a decimal comma: " << made.output;
    }
    char probe[32];
    std::snprintf(probe, sizeof probe, "%g", 12.5);
    EXPECT_STREQ(probe, "12,5");  // the locale is in force

    GrReportDatabase db;
    FindingsBuilder b(db);
    auto* c = NamingConfig(b, Cat::eCheck, Lvl::eWarning, "Resolution", {"EffectiveResolution", "ObjectInfo"});
    GrLoggedValues& v = b.Content(c, 0, 0);
    v.SetValue(GName("EffectiveResolution"), GrValue(72.5));
    v.SetValue(GName("ObjectInfo"), GrValue(GRect(10.25, 20, 110.5, 70)));
    // The report has to be written while the comma locale is in force, or the test would prove
    // nothing. The check on probe is an EXPECT, which goes on after a failure, so it can't cut off
    // the restore below.
    const std::string path = Write(db);

    std::setlocale(LC_NUMERIC, previous.c_str());
    oldPath ? setenv("LOCPATH", previousPath.c_str(), 1) : unsetenv("LOCPATH");
    EXPECT_TRUE(Valid(path));
    EXPECT_EQ(XPath(path, "string(//VarPair[VarName='EffectiveResolution']/VarValue)"), "72.5");
    EXPECT_EQ(XPath(path, "string(//Occurence/Location/@minX)"), "10.25");
    EXPECT_EQ(GrReportNumbers::General(12.5).GetUTF8(), "12.5");
}

TEST_F(XMLReportTest, FolderOfTheReportIsMade) {
    GrReportDatabase db;
    FindingsBuilder::FillSample(db);
    const std::string path = Write(db, "deeper/still/report.xml");
    EXPECT_TRUE(Valid(path));
}

TEST_F(XMLReportTest, UnwritableLocationGivesALibraryError) {
    GrReportDatabase db;
    FindingsBuilder::FillSample(db);
    // A file where the folder should be: the folder cannot be made, the report not written.
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("blocker"), "x"));
    GrXMLReportGeneratorV1 writer(&db, GADoc(), GPathName(Path("blocker/report.xml")));
    try {
        writer.Generate();
        ADD_FAILURE() << "no exception";
    } catch (const GException& e) {
        EXPECT_NE(e.GetDescription().GetUTF8().find("blocker/report.xml"), std::string::npos);
    }
}

TEST_F(XMLReportTest, VersionTwoGroupsObjectsThatShareTheirValues) {
    GrReportDatabase db;
    FindingsBuilder b(db);
    auto* c = NamingConfig(b, Cat::eCheck, Lvl::eError, "Shared", {"Name", "InstancesCount"});
    // Both occurrences carry the Name A, but InstancesCount is set on the first only. Version two
    // leaves that value out, so no Var whose name starts with Instances may appear in the file.
    GrLoggedValues& shared = b.Content(c, 0, 0);
    shared.SetValue(GName("Name"), GrValue("A"));
    shared.SetValue(GName("InstancesCount"), GrValue(3L));
    GrLoggedValues& other = b.Content(c, 1, 0);
    other.SetValue(GName("Name"), GrValue("A"));
    FillEverything(db);

    // Three occurrences of the same logged values: one Instance with three Locations.
    GrReportDatabase same;
    FindingsBuilder s(same);
    auto* sc = s.Config(Cat::eCheck, Lvl::eWarning, "Same values");
    sc->AddVariableName(GName("Name"));
    GrLoggedValues& once = s.Content(sc, 2, 5);
    once.SetValue(GName("Name"), GrValue("B"));
    std::string path = Path("v2-same.xml");
    {
        // A local subclass steps in between collecting and writing: the items are already built
        // when WriteReport is called, so the override can add to them and then let the base class
        // write. Taking items.front() relies on the one finding logged above having made an item.
        class Writer : public GrXMLReportGeneratorV2 {
        public:
            using GrXMLReportGeneratorV2::GrXMLReportGeneratorV2;
            void WriteReport() override {
                // The same occurrence offered three times joins one item three times.
                std::vector<GrReportItem*>& items = GetItemsForConfiguration(fConfig);
                items.front()->TryAdd(fValues, 2);
                items.front()->TryAdd(fValues, 2);
                GrXMLReportGeneratorV2::WriteReport();
            }
            GrRecordConfiguration* fConfig = nullptr;
            const GrLoggedValues* fValues = nullptr;
        } writer(&same, GADoc(), GPathName(path));
        writer.fConfig = sc;
        writer.fValues = &once;
        writer.Generate();
    }
    std::string out;
    EXPECT_TRUE(Valid(path, &out)) << out;
    EXPECT_EQ(XPath(path, "count(//Instance)"), "1");
    // One Location comes from the finding as it was logged and two from the TryAdd calls.
    EXPECT_EQ(XPath(path, "count(//Instance/Location)"), "3");

    path = Write<GrXMLReportGeneratorV2>(db, "v2.xml");
    EXPECT_TRUE(Valid(path, &out)) << out;
    ExpectXPaths(path, {
                           {"name(/*)", "BrenmoorReport"},
                           {"count(//Var[starts-with(@name,'Instances')])", "0"},
                           // Separate logged values are separate value objects: two Instances.
                           {"count(//PreflightResultEntry[.//Message='Shared']//Instance)", "2"},
                           {"count(//Var[@name='FileInfo']/Var)", "21"},
                       });

    // With a limit of 0 the entry loses its Instances, but the file must still fit the type
    // definition.
    path = Write<GrXMLReportGeneratorV2>(db, "v2-none.xml", 0);
    EXPECT_TRUE(Valid(path, &out)) << out;
    EXPECT_EQ(XPath(path, "count(//PreflightResultEntry[.//Message='Shared']//Instance)"), "0");
}

}  // namespace
