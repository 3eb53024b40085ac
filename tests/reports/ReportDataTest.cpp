/*
 * Tests how findings databases and file information are stored in a report PDF and read back, and
 * the services around that: host information, help links, the counted start and stop of the report
 * layer, and the choice of report tool for a layout file. The storage tests share one path: data
 * goes into a private dictionary in the document's catalog, the document is saved, and the entry
 * is extracted or read again. The layer, its registered services and the tool manager are
 * process-wide state, so tests that change them balance their starts and put back what they
 * registered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GADocSaveParams.h"
#include "GAStream.h"
#include "GODocument.h"
#include "GStringPool.h"
#include "GflFlavorData.h"
#include "GrFindingsdbLayer.h"
#include "GrHelpLinks.h"
#include "GrRDBChain.h"
#include "GrReportLayer.h"
#include "GrReportPDFData.h"
#include "GrReportTools.h"
#include "GrValueFileInfo.h"
#include "GsmCertificationLayer.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ReportTestSupport.h"

namespace {

class ReportDataTest : public PdfBuilderTestDir {
protected:
    // A new report document saved to leaf; returns its path.
    std::string Save(GADoc& doc, const std::string& leaf) {
        // The caller still has to close doc; saving leaves it open.
        const std::string path = Path(leaf);
        doc.Save(GADocSaveParams(0, GPathName(path), 0, 0));
        return path;
    }
    static GADoc NewDoc() {
        GADoc doc;
        doc.Open();
        return doc;
    }
    // A one-page PDF whose private dictionary holds the given entries.
    std::string WithPrivateDict(const std::string& leaf, const std::string& streamDict, const std::string& data,
                                bool asStream = true) {
        // With asStream false the same entries go into a plain dictionary and data is not used,
        // which gives an entry of the right name but the wrong kind.
        PdfBuilder b;
        const int db = asStream ? b.AddStream(streamDict, data) : b.AddObject("<< " + streamDict + " >>");
        b.SetCatalogEntries("/QVZL:Brenmoor << /ReportDatabase " + std::to_string(db) + " 0 R >>");
        b.AddPage("/MediaBox [0 0 100 100]");
        // An EXPECT, since GoogleTest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(b.WriteTo(Path(leaf)));
        return Path(leaf);
    }
};

TEST_F(ReportDataTest, DatabasesRoundTripThroughAReportPDF) {
    GrRDBChain chain;
    // Passing true yields a database to fill even on a fresh chain; passing false just looks, and
    // gives null when there is none.
    FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
    GADoc doc = NewDoc();
    SaveReportDatabasesToPDF(doc, &chain);
    // The described document is a separate file from the report, and its single page is what
    // fNumPages is checked against at the end.
    GODocument described(GPathName(WithPrivateDict("described.pdf", "/Version 2", "x")));
    WriteFileInfoToPDF(doc, described, GPathName("/jobs/out/described.pdf"), GPathName("described.pdf"));
    WriteReportingApplicationToPDF(doc, GString("Engine (test)"));
    const std::string path = Save(doc, "report.pdf");
    doc.Close();
    std::string check;
    EXPECT_TRUE(QpdfCheck(path, &check)) << check;

    // What an outside reader sees in the catalog.
    const std::string json = RunTestCommand("qpdf --json " + ShellQuote(path)).output;
    for (const char* key : {"/ReportDatabase", "/FileInfo", "/PreflightEngine", "/ReportingApplication"})
        EXPECT_NE(json.find(key), std::string::npos) << key;

    // From here on the report is read as a stranger would: the stream is extracted to a file of
    // its own and loaded into an empty database.
    const GPathName extracted(Path("extracted.rdb"));
    ASSERT_TRUE(ExtractReportDatabaseFromPDF(GPathName(path), extracted, GName("ReportDatabase")));
    GrReportDatabase back;
    back.LoadFromFile(extracted);
    EXPECT_EQ(back.GetNumLogs(), chain.GetPreflightRDB(false)->GetNumLogs());
    EXPECT_EQ(back.GetNumConfigurations(), chain.GetPreflightRDB(false)->GetNumConfigurations());
    // Both databases go through the same kind of generator, so a difference in counts or messages
    // comes from the stored data and not from the way it is evaluated.
    CountingGenerator original(chain.GetPreflightRDB(false));
    original.Generate();
    CountingGenerator reread(&back);
    reread.Generate();
    EXPECT_EQ(reread.GetNumErrors(), original.GetNumErrors());
    // Messages are compared as sorted lists, so the order in which the items come out does not
    // matter.
    EXPECT_EQ(SortedMessages(reread), SortedMessages(original));

    GADoc reopened{GPathName(path)};
    GADict privateDict = GetPrivateCatalogDict(reopened);
    EXPECT_EQ(privateDict.GetTextValue("PreflightEngine").GetUTF8(), "Engine (test)");
    GString application;
    GetApplicationNameAndCompleteVersion(application);
    // The text passed to WriteReportingApplicationToPDF lands under PreflightEngine, while
    // ReportingApplication holds the running application's own name and version.
    EXPECT_EQ(privateDict.GetTextValue("ReportingApplication"), application);
    const GrValueFileInfo info = GrValueFileInfo::FromGAObject(privateDict.Get("FileInfo"));
    EXPECT_EQ(info.GetDIPath().GetUTF8(), "/jobs/out/described.pdf");
    EXPECT_EQ(info.GetRelativeDIPath().GetUTF8(), "described.pdf");
    EXPECT_EQ(info.fNumPages, 1);
}

TEST_F(ReportDataTest, PrivateDictionaryReplacesAnythingElse) {
    GADoc doc = NewDoc();
    // Puts a value of the wrong type under the private key; asking for the dictionary must then
    // replace the number with an empty dictionary.
    doc.GetCatalog().PutInteger(kGrPrivateCatalogKey, 7);
    GADict first = GetPrivateCatalogDict(doc);
    EXPECT_EQ(first.GetSize(), 0u);
    EXPECT_TRUE(doc.GetCatalog().Get(kGrPrivateCatalogKey).IsDict());
    first.PutInteger("Mine", 1);
    // A second request returns the dictionary already there, so what was put through the first
    // handle is still found and nothing is reset.
    EXPECT_EQ(GetPrivateCatalogDict(doc).GetIntegerValue("Mine"), 1);
    // The sign-off array is made once and kept.
    GetSignOffDatabaseArray(doc);
    EXPECT_TRUE(GetPrivateCatalogDict(doc).Get("SignOffDatabase").IsArray());
}

TEST_F(ReportDataTest, FileInformationIsReplacedAndPathsAreOptional) {
    GODocument described(GPathName(WithPrivateDict("described.pdf", "/Version 2", "x")));
    GADoc doc = NewDoc();
    WriteFileInfoToPDF(doc, described, GPathName("/a.pdf"), GPathName());
    WriteRelativeFileInfoToPDF(doc, described, GPathName());
    // The second write replaced the first: the path is the document's own, not "/a.pdf".
    const GrValueFileInfo info = GrValueFileInfo::FromGAObject(GetPrivateCatalogDict(doc).Get("FileInfo"));
    // With no path given, the stored one equals that of a GrValueFileInfo made straight from the
    // document, here with a default range.
    EXPECT_EQ(info.GetDIPath(), GrValueFileInfo(described, GRange()).GetDIPath());
    EXPECT_NE(info.GetDIPath().GetUTF8(), "/a.pdf");
    EXPECT_TRUE(info.GetRelativeDIPath().IsEmpty());
}

// The chain is given a preflight database but no sign-off database. Saving must write the first
// and leave the existing sign-off array alone instead of emptying it.
TEST_F(ReportDataTest, MissingSignOffDatabaseKeepsTheOldEntry) {
    GrRDBChain chain;
    FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
    GADoc doc = NewDoc();
    GAArray old = GetSignOffDatabaseArray(doc);
    old.AppendInteger(5);
    SaveReportDatabasesToPDF(doc, &chain);
    GAArray now;
    ASSERT_TRUE(GetPrivateCatalogDict(doc).GetArray("SignOffDatabase", now));
    // The one element is the number 5 appended before the save.
    EXPECT_EQ(now.GetSize(), 1u);
    EXPECT_TRUE(GetPrivateCatalogDict(doc).Get("ReportDatabase").IsStream());
}

// One refused entry: name gives the file name and the failure message, dict the entries written,
// and asStream whether they belong to a stream or a plain dictionary.
struct ExtractCase {
    const char* name;
    const char* dict;
    bool asStream;
};

// Each case breaks one condition for extraction: a version other than 2, no version, a version
// that is a text string instead of a number, and the right version on an object that is no stream.
// All of them must give false without an exception.
TEST_F(ReportDataTest, OnlyVersionTwoStreamsAreExtracted) {
    const ExtractCase cases[] = {
        {"VersionOne", "/Version 1", true},
        {"NoVersion", "/Type /TarvexFindings", true},
        {"VersionText", "/Version (2)", true},
        {"Dictionary", "/Version 2", false},
    };
    for (const ExtractCase& c : cases) {
        const std::string pdf = WithPrivateDict(std::string(c.name) + ".pdf", c.dict, "data", c.asStream);
        EXPECT_FALSE(ExtractReportDatabaseFromPDF(GPathName(pdf), GPathName(Path("out.rdb")), GName("ReportDatabase")))
            << c.name;
    }
    const std::string plain = Path("plain.pdf");
    PdfBuilder b;
    // This PDF has no private dictionary at all, which also counts as nothing to extract and not
    // as an error.
    b.AddPage("/MediaBox [0 0 100 100]");
    ASSERT_TRUE(b.WriteTo(plain));
    EXPECT_FALSE(ExtractReportDatabaseFromPDF(GPathName(plain), GPathName(Path("out.rdb")), GName("ReportDatabase")));
}

TEST_F(ReportDataTest, DamagedInputGivesLibraryErrors) {
    // A stream of the right form whose bytes are no database: extracted, then refused.
    const std::string pdf = WithPrivateDict("damaged.pdf", "/Version 2", "not a findings database");
    const GPathName out(Path("damaged.rdb"));
    // Extraction looks at the entry's form and not at the bytes inside, so it succeeds here; the
    // refusal comes when the chain loads the file.
    ASSERT_TRUE(ExtractReportDatabaseFromPDF(GPathName(pdf), out, GName("ReportDatabase")));
    GrRDBChain chain;
    EXPECT_THROW(chain.SetPreflightRDB(out), GException);
    // The failed load leaves the chain without a preflight database, not with a half-read one.
    EXPECT_EQ(chain.GetPreflightRDB(false), nullptr);
    // A file that is no PDF, and an output that cannot be written.
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("text.pdf"), "hello"));
    // A readable PDF without a usable entry gives false, but a file that cannot be opened as a PDF
    // throws, so callers have to handle both.
    EXPECT_THROW(ExtractReportDatabaseFromPDF(GPathName(Path("text.pdf")), out, GName("ReportDatabase")), GException);
    EXPECT_THROW(ExtractReportDatabaseFromPDF(GPathName(Path("missing.pdf")), out, GName("ReportDatabase")),
                 GException);
    const std::string good = WithPrivateDict("good.pdf", "/Version 2", "bytes");
    EXPECT_THROW(
        ExtractReportDatabaseFromPDF(GPathName(good), GPathName(Path("no/such/folder/x.rdb")), GName("ReportDatabase")),
        GException);
}

TEST_F(ReportDataTest, HostInformationOfTheEngineItem) {
    AddReportStrings();
    GrReportDatabase db;
    FindingsBuilder::FillInformation(db);
    FindingsBuilder b(db);
    // Host and flavour are given the same text on purpose, to show that the flavour is then
    // dropped as a repetition.
    auto* same = b.Config(GrReportCategory::eEngineFlavorInfo, GrWarningLevel::eInfo, "Same names");
    GrLoggedValues& v = db.AddLog(*same, GrDocumentID(), -1);
    v.SetValue(GName("HostAppName"), GrValue("Tarvex"));
    v.SetValue(GName("EngineFlavor"), GrValue("Tarvex"));
    // This text is not in PDF date form, so it has to come back unchanged as the date text.
    v.SetValue(GName("PreflightDateTime"), GrValue(GBuffer("yesterday")));
    auto* none = b.Config(GrReportCategory::eEngineFlavorInfo, GrWarningLevel::eInfo, "Nothing");
    // An item with neither host, flavour nor date.
    db.AddLog(*none, GrDocumentID(), -1).SetValue(GName("ExtendedEngineFlavor"), GrValue("only extended"));
    CountingGenerator g(&db);
    g.Generate();
    // Items are looked up by message text, so the messages in this test have to differ; a repeated
    // one would overwrite the earlier entry.
    std::map<std::string, const GrReportItem*> items;
    for (const GrReportItem* item : g.GetSortedItems()) items[item->GetString().GetUTF8()] = item;

    GString host, flavour, extended, dateText;
    GBuffer date;
    ASSERT_TRUE(GetPreflightHostInfo(*items.at("Engine"), host, flavour, extended, dateText, date));
    EXPECT_EQ(host.GetUTF8(), "Tarvex Task");
    EXPECT_EQ(flavour.GetUTF8(), "Preflight engine");
    EXPECT_EQ(extended.GetUTF8(), "Preflight engine (test)");
    EXPECT_EQ(date.Str(), "D:20240102103000Z");
    // Looks just for the year, so the check does not depend on how the date is written out.
    EXPECT_NE(dateText.GetUTF8().find("2024"), std::string::npos) << dateText.GetUTF8();

    ASSERT_TRUE(GetPreflightHostInfo(*items.at("Same names"), host, flavour, extended, dateText, date));
    EXPECT_TRUE(flavour.IsEmpty());
    EXPECT_EQ(dateText.GetUTF8(), "yesterday");
    // The result is false although the extended flavour is filled in, so a false return does not
    // mean that the outputs are untouched.
    EXPECT_FALSE(GetPreflightHostInfo(*items.at("Nothing"), host, flavour, extended, dateText, date));
    EXPECT_EQ(extended.GetUTF8(), "only extended");
}

// --- Help links ---

TEST(HelpLinksTest, TopicsAndURLs) {
    // The expected size is written out here and again after the rebuild below; both change when a
    // topic is added or removed.
    EXPECT_EQ(GetHelpTopicCount(), 235u);
    GString topic, url;
    // The topic takes the place of %1 and the language that of %2, which gives
    // "CheckAllPagesSameSize-" followed by the string pool's current language.
    ASSERT_TRUE(GetWebHelpURLForAction(GString("%1-%2"), 1164, topic, url));
    EXPECT_EQ(topic.GetUTF8(), "CheckAllPagesSameSize");
    EXPECT_EQ(url.GetUTF8(), "CheckAllPagesSameSize-" + GStringPool::GetInstance().GetLanguage().Str());

    GString keepTopic("kept"), keepURL("kept");
    // An action without a topic gives false and leaves both outputs as they were, so a caller may
    // set defaults beforehand.
    EXPECT_FALSE(GetWebHelpURLForAction(GString("%1"), 0, keepTopic, keepURL));
    EXPECT_EQ(keepTopic.GetUTF8(), "kept");
    EXPECT_EQ(keepURL.GetUTF8(), "kept");

    ASSERT_TRUE(GetWebHelpURLForAction(GString(), 4850, topic, url));
    EXPECT_EQ(topic.GetUTF8(), "CheckValtriBarcodeValue");
    // The URL of this topic is the one the flavour support builds, not a filled-in pattern.
    EXPECT_EQ(url, GflFlavorURLSupport::CreateFlavorURL(9, topic));

    BuildHelpTopicTable();  // building anew keeps the same table
    EXPECT_EQ(GetHelpTopicCount(), 235u);
}

TEST(HelpLinksTest, LiveHelpKeepsItsPlaceholders) {
    GBuffer url;
    GetLiveHelpURL(GBuffer("X"), url);
    const GflFlavorData& flavor = GflFlavorData::GetInstance();
    const std::string tail = "&product=X&majornr=" + std::to_string(flavor.GetMajorVersion()) +
                             "&minornr=" + std::to_string(flavor.GetMinorVersion()) +
                             "&buildnr=" + std::to_string(flavor.GetBuildNumber());
    // Product and version numbers are filled in, while %1 and %2 stay in the URL as they are.
    EXPECT_EQ(url.Str(), GetLiveHelpHost().Str() + "/livehelp/livehelp.php?param=%1&language=%2" + tail);
}

// --- Layer ---

TEST(ReportLayerTest, StartsAreCountedAndStopsBalanced) {
    // Static, so that the lambdas below can use the counters without capturing them.
    static int starts = 0;
    static int stops = 0;
    RegisterReportLayerService({"test service",
                                [] {
                                    ++starts;
                                    return true;
                                },
                                [] { ++stops; }, true});
    // The counts below are absolute, so an earlier test that left the layer running would spoil
    // them; the test stops here in that case.
    ASSERT_EQ(GetReportLayerStartCount(), 0);
    EXPECT_TRUE(FinalizeReportLayer());  // unbalanced: nothing happens
    EXPECT_EQ(GetReportLayerStartCount(), 0);

    EXPECT_TRUE(InitializeReportLayer());
    EXPECT_TRUE(GrFindingsdbLayer::IsInitialized());
    // Taken after the first start, so that the next check shows whether the second start reaches
    // the certification layer again.
    const int certification = GetCertificationLayerStartCount();
    EXPECT_TRUE(InitializeReportLayer());  // the second start touches nothing
    EXPECT_EQ(GetCertificationLayerStartCount(), certification);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(GStringPool::GetInstance().GetString(45372).GetUTF8(), "Too many errors. Reported list is incomplete.");

    InitializeXMLReportLayer();
    // The XML layer shares the same counter: two plain starts and this one make 3. The stops then
    // bring it to 2, 1 and 0, and the service is stopped just at the last step.
    EXPECT_EQ(GetReportLayerStartCount(), 3);
    EXPECT_TRUE(FinalizeXMLReportLayer());
    EXPECT_TRUE(FinalizeReportLayer());
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(GrFindingsdbLayer::IsInitialized());
    EXPECT_TRUE(FinalizeReportLayer());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(GetReportLayerStartCount(), 0);

    // A failing service makes the start report false; the layer still comes up.
    RegisterReportLayerService({"test service",
                                [] {
                                    ++starts;
                                    return false;
                                },
                                [] { ++stops; }, true});
    EXPECT_FALSE(InitializeReportLayer());
    // A start that reports false is counted all the same, so it needs its own FinalizeReportLayer
    // call.
    EXPECT_EQ(GetReportLayerStartCount(), 1);
    EXPECT_TRUE(FinalizeReportLayer());
    // Leaves the name registered with nothing to run, so later tests are not affected by these
    // counters.
    RegisterReportLayerService({"test service", nullptr, nullptr, false});
}

// Services start in registration order before the layer's own; at the last stop a service
// that stops first goes while the certification support, the report tool manager and the
// findings database are still up, the others go in reverse order after the tool manager
// and the certification support, before the findings database.
TEST(ReportLayerTest, ServicesStopInTheirPlaces) {
    static std::vector<std::string> log;
    static int certificationBefore = 0;
    // The log is static and outlives a run, so it is cleared in case the test is repeated in the
    // same process.
    log.clear();
    certificationBefore = GetCertificationLayerStartCount();
    // Records which layers are still up when a stop function runs. A static member function can be
    // called from lambdas that capture nothing.
    struct Probe {
        static std::string Layers() {
            return std::string(GetCertificationLayerStartCount() > certificationBefore ? "cert" : "-") +
                   (GrReportToolManager::HasInstance() ? " tools" : " -") +
                   (GrFindingsdbLayer::IsInitialized() ? " db" : " -");
        }
    };
    // The comma expression writes the log entry and then yields the start's result. The fourth
    // field says whether a failed start makes the whole layer start report false; the fifth marks
    // a service that stops first.
    RegisterReportLayerService({"engine", [] { return log.push_back("start engine"), true; },
                                [] { log.push_back("stop engine: " + Probe::Layers()); }, true, false});
    RegisterReportLayerService(
        {"cache", nullptr, [] { log.push_back("stop cache: " + Probe::Layers()); }, false, true});
    // Its start returns false, but with the fourth field false as well the layer start still
    // reports true. It is stopped like the others despite the failure.
    RegisterReportLayerService({"late", [] { return log.push_back("start late"), false; },
                                [] { log.push_back("stop late: " + Probe::Layers()); }, false, false});
    ASSERT_EQ(GetReportLayerStartCount(), 0);
    EXPECT_TRUE(InitializeReportLayer());  // "late" fails, but its start does not count
    // The tool manager is made on first request. Without this call "cache" would find no manager
    // at its stop and the expected "tools" would be missing.
    ASSERT_NE(GrReportToolManager::GetInstance(), nullptr);
    EXPECT_TRUE(FinalizeReportLayer());
    // "cache" has no start function and so no start entry, and it stops first with everything up.
    // "late" was registered after "engine" and therefore stops before it, both with just the
    // findings database left.
    const std::vector<std::string> expected = {"start engine", "start late", "stop cache: cert tools db",
                                               "stop late: - - db", "stop engine: - - db"};
    EXPECT_EQ(log, expected);
    for (const char* name : {"engine", "cache", "late"}) RegisterReportLayerService({name, nullptr, nullptr, false});
}

}  // namespace

namespace {

class ReportToolsTest : public PdfBuilderTestDir {
protected:
    // Wraps the given entries in the preference file's frame, so that each case states just the
    // lines that matter to it.
    std::string Layout(const std::string& leaf, const std::string& entries) {
        const std::string text = "#BEGINPREFS\n[TarvexReport]\n" + entries + "#ENDPREFS\n";
        EXPECT_TRUE(PdfBuilder::WriteFile(Path(leaf), text));
        return Path(leaf);
    }
};

TEST_F(ReportToolsTest, ToolOfALayoutFile) {
    struct Case {
        const char* leaf;
        const char* entries;
        int32_t tool;
        const char* name;
    };
    // A version 1 layout gives tool 0 when its type is PDFReport or absent, and a version 2 layout
    // gives tool 1 when its type is AnnotatedReport. The other combinations give 2, meaning no
    // tool, as do a version such as "1x" and a file name not ending in lower-case .prefs.
    const Case cases[] = {
        {"pdf.prefs", "\"ReportLayoutVersion\" = \"1\"\n\"ReportLayoutName\" = \"Default\"\n", 0, "Default"},
        {"typed.prefs", "\"ReportLayoutVersion\" = \"1\"\n\"ReportLayoutType\" = \"PDFReport\"\n", 0, ""},
        {"v1annotated.prefs", "\"ReportLayoutVersion\" = \"1\"\n\"ReportLayoutType\" = \"AnnotatedReport\"\n", 2, ""},
        {"annotated.prefs",
         "\"ReportLayoutVersion\" = \"2\"\n\"ReportLayoutType\" = \"AnnotatedReport\"\n\"ReportLayoutName\" = \"Notes\"\n",
         1, "Notes"},
        {"v2untyped.prefs", "\"ReportLayoutVersion\" = \"2\"\n", 2, ""},
        {"noversion.prefs", "\"ReportLayoutName\" = \"X\"\n", 2, ""},
        {"badversion.prefs", "\"ReportLayoutVersion\" = \"1x\"\n", 2, ""},
        {"upper.PREFS", "\"ReportLayoutVersion\" = \"1\"\n", 2, ""},
        {"layout.txt", "\"ReportLayoutVersion\" = \"1\"\n", 2, ""},
    };
    for (const Case& c : cases) {
        // Starts with old text to show that the name is overwritten even when no tool is found:
        // noversion.prefs contains the name X but gives an empty one.
        GString name("stale");
        EXPECT_EQ(GrReportToolManager::GetToolIDForLayout(GPathName(Layout(c.leaf, c.entries)), name), c.tool)
            << c.leaf;
        EXPECT_EQ(name.GetUTF8(), c.name) << c.leaf;
    }
    ASSERT_TRUE(PdfBuilder::WriteFile(Path("garbage.prefs"), "not preferences"));
    GString name;
    // Unreadable, missing and unnamed layouts give 2 like any other unsuitable file, with no
    // exception.
    EXPECT_EQ(GrReportToolManager::GetToolIDForLayout(GPathName(Path("garbage.prefs")), name), 2);
    EXPECT_EQ(GrReportToolManager::GetToolIDForLayout(GPathName(Path("missing.prefs")), name), 2);
    EXPECT_EQ(GrReportToolManager::GetToolIDForLayout(GPathName(), name), 2);
}

// A tool that does no work but counts its living instances, so that the test can see when the
// manager's tools are deleted.
class CountingTool : public GrReportTool {
public:
    static int alive;
    CountingTool() { ++alive; }
    ~CountingTool() override { --alive; }
    std::unique_ptr<GODocument>& Run(std::unique_ptr<GODocument>& output, const GrCreateReportInfo&,
                                     int32_t& result) override {
        // Hands back the caller's own pointer by reference, so no document is made or changes
        // owner.
        result = 1;
        return output;
    }
};
int CountingTool::alive = 0;

TEST_F(ReportToolsTest, ManagerMakesRegisteredToolsAndTheLayerDeletesThem) {
    // The factory is set before the manager exists, so that the manager finds it when it makes its
    // tools.
    GrReportToolManager::SetToolFactory(0, [] { return new CountingTool; });
    ASSERT_TRUE(InitializeReportLayer());
    GrReportToolManager* manager = GrReportToolManager::GetInstance();
    EXPECT_NE(manager->GetTool(0), nullptr);
    EXPECT_EQ(manager->GetTool(1), nullptr);
    EXPECT_EQ(manager->GetTool(2), nullptr);
    EXPECT_EQ(CountingTool::alive, 1);
    EXPECT_EQ(GrReportToolManager::GetInstance(), manager);
    // This is the last stop, which deletes the manager and with it the tool, so the tool pointers
    // and manager are not to be used after it.
    FinalizeReportLayer();
    EXPECT_FALSE(GrReportToolManager::HasInstance());
    EXPECT_EQ(CountingTool::alive, 0);
    // Removes the factory so that no later manager makes a CountingTool. The GetInstance call
    // below makes a new manager outside any layer start, so it has to be deleted by hand.
    GrReportToolManager::SetToolFactory(0, nullptr);
    EXPECT_EQ(GrReportToolManager::GetInstance()->GetTool(0), nullptr);
    GrReportToolManager::DeleteInstance();
}

}  // namespace
