/*
 * Writes profile and action-list files to a temporary folder, opens them again through new objects
 * and compares what comes back. ProfileBuilder supplies the content, Save or Commit stores it, and
 * qpdf judges the saved PDF syntax independently of the engine's own reader. The sample profile's
 * expected values sit in one helper that runs on the profile in memory and again on the reopened
 * one, so a failure shows whether filling or storing went wrong. The last test goes the other way
 * and feeds the reader broken, foreign and missing files, which must leave an invalid object with
 * an error text.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GADocKeepFile.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GStream.h"
#include "GmActionListFile.h"
#include "GmEditengineLayer.h"
#include "GmProfileFile.h"
#include "ProcessSupport.h"
#include "ProfileBuilder.h"
#include "OutsideJudges.h"

namespace {

// Gives each test its own empty folder and a started edit engine layer. Initialize and Finalize
// form a pair around the test, so file and profile objects belong inside the test body, where they
// are destroyed before TearDown runs.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        GmEditengineLayer::Initialize(3, 0);
        // The test name and process id in the folder name keep test processes running at the same
        // time apart.
        fFolder = std::filesystem::temp_directory_path() /
                  ("editengine_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                   std::to_string(::getpid()));
        // A run that was killed leaves its folder behind and process ids are reused, so old files
        // are cleared first. On a folder that doesn't exist, remove_all does nothing.
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
    void TearDown() override {
        std::filesystem::remove_all(fFolder);
        GmEditengineLayer::Finalize();
    }
    GPathName Path(const char* leaf) const { return GPathName(fFolder / leaf); }
    // Checks the exit code as well as the message. qpdf exits with 3 for mere warnings, so a file
    // it can only read with warnings fails here too. The 2>&1 brings its complaints into the
    // failure text.
    static void ExpectQpdfCheck(const GPathName& path) {
        RequireTools("qpdf");
        GTestCommandResult r = RunTestCommand("qpdf --check " + ShellQuote(path.GetNativePath()) + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("No syntax or stream encoding errors"), std::string::npos) << r.output;
    }
    // A file holding the sample profile.
    GPathName WriteSampleProfile(const char* leaf) const {
        GPathName path = Path(leaf);
        GmProfileFile file(path, true);
        ProfileBuilder::FillSampleProfile(*file.GetProfile());
        // ASSERT macros return without a value and so can't be used in a function that returns a
        // path. A failed save is recorded, and the caller goes on with the path.
        EXPECT_TRUE(file.Save()) << file.GetError().GetUTF8();
        return path;
    }
    static void WriteFile(const GPathName& path, const std::string& bytes) {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a reader opens it. Binary mode keeps the bytes as given.
        std::ofstream(path.GetNativePath(), std::ios::binary) << bytes;
    }

    std::filesystem::path fFolder;
};

// Must match what FillSampleProfile writes; change the two together. A failing ASSERT leaves this
// helper only, and the calling test carries on after it.
void ExpectSampleProfile(GmProfile& p) {
    long major, minor;
    p.GetVersion(major, minor);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(p.GetName(), GString("Sample profile"));
    EXPECT_EQ(p.GetCompany(), GString(u"Pr\u00fcfhaus"));
    EXPECT_EQ(p.GetDescription(), GString("For tests"));
    // Having a key and being switched on are separate: 106 is among the keys but off, while 100
    // has no key and reads as off too.
    EXPECT_EQ(p.GetCategoryKeys(), (GSet<long>{106, 114, 115}));
    EXPECT_TRUE(p.IsCategoryOn(114));
    EXPECT_TRUE(p.IsCategoryOn(115));
    EXPECT_FALSE(p.IsCategoryOn(106));
    EXPECT_FALSE(p.IsCategoryOn(100));

    GAArray items = p.GetProblemsInCategory(106, false);
    ASSERT_TRUE(items.IsValid());
    ASSERT_EQ(items.GetSize(), 2u);
    GADict item;
    ASSERT_TRUE(items.GetDict(0, item));
    // The variable is reused for several reads, so the result of GetInteger is checked along with
    // the number; otherwise a value left from an earlier read could pass for a new one.
    long value = 0;
    EXPECT_TRUE(item.GetInteger(100000, value));
    EXPECT_EQ(value, 60);
    EXPECT_TRUE(item.GetInteger(31000, value));
    EXPECT_EQ(value, 5);
    // A category without problems gives an invalid array here, not an empty one.
    EXPECT_FALSE(p.GetProblemsInCategory(101, false).IsValid());

    GTable<long> ids;
    p.GetCategoryRestrictions(106, ids);
    EXPECT_EQ(ids, (GTable<long>{3, 7}));
    EXPECT_TRUE(p.IsCategoryRestrictionEnabled(106, 3));
    EXPECT_FALSE(p.IsCategoryRestrictionEnabled(106, 7));
    // Restriction 7 is disabled, yet its data must still be there: disabling doesn't discard it.
    GAObject vars = p.GetCategoryRestrictionData(106, 7, GName("Variables"));
    ASSERT_TRUE(vars.IsDict());
    GString name;
    EXPECT_TRUE(GADict(vars).GetText("Enabled", name));
    EXPECT_EQ(name, GString("UseFonts"));

    // The lists differ by section so that mixed-up sections show. For s = 1 the name is "List 1",
    // the restriction 3, there is one cosmetic, and the second action holds 2001 under key 100000;
    // for s = 2 the restriction is -1 and there is no cosmetic.
    for (long s = 0; s < 3; ++s) {
        ASSERT_EQ(p.GetNumberOfActionLists(s), 1) << s;
        EXPECT_EQ(p.GetActionListName(s, 0), GString("List ") + GString(s));
        EXPECT_EQ(p.GetActionListRestriction(s, 0), s == 2 ? -1 : 3);
        GmActionList* list = p.GetActionList(s, 0);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->IsValid());
        EXPECT_EQ(list->GetNumActions(), 2);
        EXPECT_EQ(list->GetNumCosmetics(), s == 1 ? 1 : 0);
        GADict action;
        ASSERT_TRUE(list->GetActionDict(1, action));
        EXPECT_TRUE(action.GetInteger(100000, value));
        EXPECT_EQ(value, 2000 + s);
    }
    GTable<bool> enabling;
    p.GetActionListEnabling(0, enabling);
    EXPECT_EQ(enabling, (GTable<bool>{false}));
    EXPECT_TRUE(p.GetActionListEnabled(1, 0));
    EXPECT_TRUE(p.GetActionListStream(1, 0).GetDict().Get("Variables").IsDict());
    // Asking outside the stored lists is allowed: an unused section counts 0 lists, and index 5 in
    // a section with one list gives a null pointer.
    EXPECT_EQ(p.GetNumberOfActionLists(3), 0);
    EXPECT_EQ(p.GetActionList(1, 5), nullptr);
}

}  // namespace

TEST_F(ProfileFiles, ProfileRoundTripKeepsEverything) {
    GPathName path = Path("sample.tvxprofile");
    // Declared outside the block because the writing object is gone by the time the file is read
    // back. What follows can therefore come only from the disk.
    GBuffer fingerprint;
    {
        GmProfileFile file(path, true);
        ASSERT_TRUE(file.IsValid()) << file.GetError().GetUTF8();
        ProfileBuilder::FillSampleProfile(*file.GetProfile());
        // Run before saving as well, so that a mistake in filling the profile isn't taken for a
        // loss in the file.
        ExpectSampleProfile(*file.GetProfile());
        EXPECT_TRUE(file.HasChanged());
        // Taken before Save and compared with the reopened profile, so saving must not alter
        // anything the fingerprint covers.
        fingerprint = file.GetProfile()->GetFingerprint();
        ASSERT_TRUE(file.Save()) << file.GetError().GetUTF8();
        EXPECT_FALSE(file.HasChanged());
    }
    ExpectQpdfCheck(path);

    GmProfileFile back(path);
    ASSERT_TRUE(back.IsValid()) << back.GetError().GetUTF8();
    ExpectSampleProfile(*back.GetProfile());
    EXPECT_EQ(back.GetProfile()->GetFingerprint(), fingerprint);
    EXPECT_FALSE(back.HasChanged());
    EXPECT_EQ(back.GetType()->GetUserID(), 2);

    // An embedded list, taken out of the file by an outside tool, is an action-list file.
    RequireTools("qpdf");
    {
        GPathName nested = Path("nested.tvxactions");
        // The object number comes from the reopened file, so it is the number qpdf finds at this
        // path. Section 1, index 0 is the list named "List 1", which is checked below.
        int objNum = back.GetProfile()->GetActionListStream(1, 0).GetObjNum();
        // With --filtered-stream-data qpdf undoes the stream's filters, so the redirected output
        // is the embedded file itself.
        GTestCommandResult r =
            RunTestCommand("qpdf --show-object=" + std::to_string(objNum) + " --filtered-stream-data " +
                           ShellQuote(path.GetNativePath()) + " > " + ShellQuote(nested.GetNativePath()));
        ASSERT_EQ(r.exitCode, 0);
        ExpectQpdfCheck(nested);
        GmActionListFile list(nested);
        ASSERT_TRUE(list.IsValid()) << list.GetError().GetUTF8();
        EXPECT_EQ(list.GetActionList()->GetName(), GString("List 1"));
    }

    // An outside reader finds the store in the catalog.
    RequireTools("qpdf");
    {
        GTestCommandResult r = RunTestCommand("qpdf --json " + ShellQuote(path.GetNativePath()));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.output.find("/TarvexProfile"), std::string::npos);
    }
}

TEST_F(ProfileFiles, SavingOverItsOwnFileKeepsEverything) {
    GPathName path = WriteSampleProfile("edited.tvxprofile");
    {
        GmAcquiredProfile acquired(path);
        ASSERT_TRUE(acquired.IsValid());
        // Store files are saved in full only: their open keeps no as-read state for a save
        // that keeps the file's bytes.
        EXPECT_FALSE(GAGetOpenState(acquired.GetProfileFile().GetDocument()));
        // The sample has category 106 off and another name, so both values checked after reopening
        // can only come from this edit.
        acquired.GetProfile()->SetCategoryState(106, true);
        acquired.GetProfile()->SetName(GString("Edited"));
        ASSERT_TRUE(acquired.Commit()) << acquired.GetProfileFile().GetError().GetUTF8();
    }
    ExpectQpdfCheck(path);
    GmProfileFile back(path);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.GetProfile()->GetName(), GString("Edited"));
    EXPECT_TRUE(back.GetProfile()->IsCategoryOn(106));
    // The embedded lists' data came through the rewrite of the file they were read from.
    for (long s = 0; s < 3; ++s) ASSERT_NE(back.GetProfile()->GetActionList(s, 0), nullptr) << s;

    // A profile without a save location is never written.
    GmAcquiredProfile fresh;
    EXPECT_TRUE(fresh.IsValid());
    EXPECT_FALSE(fresh.Commit());
}

TEST_F(ProfileFiles, Version2ProfileKeysAndSections) {
    GPathName path = Path("legacy.tvxprofile");
    {
        GmProfileFile file(path, true);
        ProfileBuilder::FillVersion2Profile(*file.GetProfile());
        ASSERT_TRUE(file.Save());
    }
    ExpectQpdfCheck(path);
    GmAcquiredProfile acquired(path);
    ASSERT_TRUE(acquired.IsValid());
    GmProfile& p = *acquired.GetProfile();
    EXPECT_EQ(p.GetMajorVersion(), 2);
    // Texts and bytes read back alike; missing keys read empty.
    EXPECT_EQ(p.GetString(2000), GString("0"));
    EXPECT_EQ(p.GetString(2001), GString("1"));
    EXPECT_EQ(p.GetBuffer(2100), GBuffer("13"));
    // The entry is read as text and then converted to a number.
    EXPECT_EQ(p.GetString(31004).GetReal(), 2.5);
    // A missing key reads as an empty string, so Has is the way to tell it from a key stored with
    // an empty text.
    EXPECT_EQ(p.GetString(4711), GString());
    EXPECT_FALSE(p.Has(4711));
    EXPECT_EQ(p.GetString(9298), GString("Coated FOGRA39"));
    ASSERT_TRUE(p.Get(9318).IsStream());
    EXPECT_EQ(GAStream(p.Get(9318)).GetDecodedData(), GBuffer("not really an ICC profile"));
    // Version 2 keeps its lists under the numbers 36100 and 36101; the upgrade below moves them to
    // sections 0 and 1.
    EXPECT_EQ(p.GetNumberOfActionLists(36101), 1);
    EXPECT_EQ(p.GetNumberOfActionLists(36100), 1);
    ASSERT_NE(p.GetActionList(36100, 0), nullptr);
    EXPECT_EQ(p.GetActionList(36100, 0)->GetNumActions(), 2);

    // The stored file of a list reads as an action-list file.
    GPathName listFile;
    // This overload provides the list as a file and returns its path in the last argument.
    ASSERT_TRUE(p.GetActionList(36101, 0, listFile));
    GmActionListFile stored(listFile);
    EXPECT_TRUE(stored.IsValid());
    EXPECT_EQ(stored.GetActionList()->GetName(), GString("Legacy checks"));

    // The moves of an upgrade: sections to the current form, numbered keys dropped.
    GAArray checks = p.ExtractActionListsArray(36101);
    GAArray fixes = p.ExtractActionListsArray(36100);
    p.SetVersion(3, 0);
    p.SetActionListsArray(1, checks);
    p.SetActionListsArray(0, fixes);
    p.SetCategoryState(113, true);
    // Of the numbered keys just 113 remains; 2000, 9298 and 9318 go. The name and the moved lists
    // are not numbered keys and stay.
    p.RemoveOutsideRange(GRange(100, 17));
    EXPECT_EQ(p.GetNumberOfActionLists(36101), 0);
    EXPECT_EQ(p.GetNumberOfActionLists(1), 1);
    EXPECT_EQ(p.GetActionListName(0, 0), GString("Legacy fixes"));
    EXPECT_EQ(p.GetKeys(), std::vector<long>{113});
    EXPECT_EQ(p.GetName(), GString("Legacy"));
    p.RemoveAll();
    EXPECT_TRUE(p.GetKeys().empty());
    EXPECT_TRUE(p.IsValid());
}

TEST_F(ProfileFiles, ActionListRoundTrip) {
    GPathName path = Path("list.tvxactions");
    GmActionListSummaryData summary;
    summary.hasCheck = true;
    summary.hasSelect = true;
    summary.selectionBalance = 1;
    {
        GmActionListFile file(path, true);
        GmActionList& list = *file.GetActionList();
        ProfileBuilder::FillActionList(list, GString("Checks"), {1215, 4001, 4002}, 2);
        // The third and eighth flags and the closing 1 have to come back as hasCheck, hasSelect
        // and selectionBalance of the summary above. The arguments go by position, so a swapped
        // pair would compile unnoticed.
        list.SetActionListSummary(false, false, true, false, false, false, false, true, false, 1);
        // A live view: writing into a dictionary writes into the list.
        GADict action;
        ASSERT_TRUE(list.GetActionDict(2, action));
        action.PutInteger(100001, 3);
        ASSERT_TRUE(file.Save()) << file.GetError().GetUTF8();
    }
    ExpectQpdfCheck(path);

    GmAcquiredActionList acquired(path);
    ASSERT_TRUE(acquired.IsValid());
    GmActionList& list = *acquired.GetActionList();
    EXPECT_EQ(list.GetName(), GString("Checks"));
    ASSERT_EQ(list.GetNumActions(), 3);
    long value = 0;
    GADict action;
    ASSERT_TRUE(list.GetActionDict(0, action));
    EXPECT_TRUE(action.GetInteger(100000, value));
    EXPECT_EQ(value, 1215);
    ASSERT_TRUE(list.GetActionDict(2, action));
    EXPECT_TRUE(action.GetInteger(100001, value));
    EXPECT_EQ(value, 3);
    // Indexes start at 0, so with three actions index 3 is the first one outside and is refused
    // with false.
    EXPECT_FALSE(list.GetActionDict(3, action));
    ASSERT_EQ(list.GetNumCosmetics(), 1);
    ASSERT_TRUE(list.GetCosmeticsDict(0, action));
    EXPECT_TRUE(action.GetInteger(100000, value));
    EXPECT_EQ(value, 4724);
    GmActionListSummaryData read;
    ASSERT_TRUE(list.GetActionListSummary(read));
    EXPECT_TRUE(read == summary);

    // A copy into a list of another document is independent of the source.
    GmActionList copy;
    copy.CopyFrom(list);
    // Emptying the source after copying shows that the copy holds its own actions and cosmetics
    // and not references to these.
    list.RemoveAllActions();
    list.RemoveAllCosmetics();
    EXPECT_EQ(list.GetNumActions(), 0);
    EXPECT_EQ(copy.GetNumActions(), 3);
    EXPECT_EQ(copy.GetNumCosmetics(), 1);
    EXPECT_EQ(copy.GetName(), GString("Checks"));
    EXPECT_EQ(copy.GetRepository(), nullptr);
}

TEST_F(ProfileFiles, DamagedOrForeignFilesAreInvalidWithAReason) {
    // A good profile file to damage.
    GPathName good = WriteSampleProfile("good.tvxprofile");
    GFileInStream in(good);
    std::string bytes = in.ReadAll().Str();

    GPathName listPath = Path("list.tvxactions");
    {
        GmActionListFile list(listPath, true);
        ProfileBuilder::FillActionList(*list.GetActionList(), GString("L"), {1});
        ASSERT_TRUE(list.Save());
    }

    struct Case {
        const char* name;
        std::string content;
    };
    // The cases get further into the reader one by one: no bytes, no PDF, a PDF cut to its first
    // third, a PDF without the store, a store with the wrong Type, and one whose MajorVersion is a
    // string, not a number.
    std::vector<Case> cases = {
        {"empty", ""},
        {"text", "Name=Profile\n2000=1\n"},
        {"truncated", bytes.substr(0, bytes.size() / 3)},
        {"pdf without store",
         "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
         "trailer<</Root 1 0 R>>\n%%EOF\n"},
        {"store of another type",
         "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R/TarvexProfile<</Type/Other/MajorVersion 4>>>>endobj\n"
         "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n"},
        {"store without version",
         "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R/TarvexProfile<</Type/TarvexProfile/MajorVersion(x)>>>>endobj\n"
         "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n"},
    };
    for (const Case& c : cases) {
        GPathName path = Path("damaged.tvxprofile");
        WriteFile(path, c.content);
        GmProfileFile file(path);
        EXPECT_FALSE(file.IsValid()) << c.name;
        EXPECT_FALSE(file.GetError().IsEmpty()) << c.name;
        // The invalid profile answers as an empty one.
        GmProfile* p = file.GetProfile();
        // GetProfile gives an object even for a file that couldn't be read, so callers may query
        // it without a null check and must ask IsValid instead.
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->IsValid());
        EXPECT_EQ(p->GetString(2000), GString());
        EXPECT_EQ(p->GetNumberOfActionLists(0), 0);
        GmAcquiredProfile acquired(path);
        EXPECT_FALSE(acquired.IsValid()) << c.name;
    }
    GmProfileFile missing(Path("missing.tvxprofile"));
    EXPECT_FALSE(missing.IsValid());
    // Part of the message wording is fixed here; rewording the error for a missing file breaks
    // this test.
    EXPECT_NE(missing.GetError().GetUTF8().find("not found"), std::string::npos);

    // An action-list file is no profile and the other way round.
    EXPECT_FALSE(GmProfileFile(listPath).IsValid());
    EXPECT_FALSE(GmActionListFile(good).IsValid());

    // Flipped bytes anywhere never crash the reader.
    for (size_t i = 0; i < bytes.size(); i += std::max<size_t>(1, bytes.size() / 200)) {
        std::string damaged = bytes;
        // XOR with a nonzero value always changes the byte, for example 0x25 to 0x7F. Each pass
        // starts from a new copy, so exactly one byte is wrong.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        GPathName path = Path("flipped.tvxprofile");
        WriteFile(path, damaged);
        GmProfileFile file(path);
        // Either outcome is fine, since a flipped byte may hit something harmless. A file that
        // still opens is read further, into its categories and an embedded list, where damage may
        // show later.
        if (file.IsValid()) {
            file.GetProfile()->GetCategoryKeys();
            file.GetProfile()->GetActionList(1, 0);
        }
    }

    // Inserting something that is not an action list is refused and changes nothing.
    GmProfile profile;
    GPathName text = Path("text.txt");
    WriteFile(text, "hello");
    EXPECT_THROW(profile.AppendActionList(0, text), GException);
    EXPECT_EQ(profile.GetNumberOfActionLists(0), 0);
}
