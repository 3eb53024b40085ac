// The site key of certification records: made on first use in the preferences folder as a
// private file of 32 random bytes, or taken from the file the preferences name; a key file
// that others may read, that is no regular file or that is too short is refused with a
// message naming the file. A record's binding counts only under the key it was made with.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GPreferences.h"
#include "GcwCoreLayer.h"
#include "GcwDocumentSessions.h"
#include "GcwSiteKey.h"
#include "IccTestSupport.h"
#include "OutsideJudges.h"

namespace fs = std::filesystem;

namespace {
// Points the preferences root at a scratch folder and gives the job's preference module,
// for the time of one test.
class SiteKey : public ::testing::Test {
protected:
    void SetUp() override {
        fOldRoot = GFileSystemBase::GetSpecialPath(GFileSystemBase::kPreferencesRoot);
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kPreferencesRoot, GPathName(Root()));
        GPreferences::SetPrefModule(-1, new GPrefMemoryModule(), true);
    }
    void TearDown() override {
        GPreferences::RemovePrefModule(-1);
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kPreferencesRoot, fOldRoot);
    }
    fs::path Root() const { return fScratch.Path() / "config" / "TarvexTask"; }
    fs::path DefaultKeyFile() const { return Root() / GcwSiteKey::kDefaultFileName; }
    void NameKeyFile(const fs::path& file) {
        GPreferences::Set(-1, GBuffer(GcwSiteKey::kPreferenceSection), GBuffer(GcwSiteKey::kPreferenceKeyFile),
                          GString(file.string().c_str()));
    }
    fs::path WriteKeyFile(const std::string& name, const std::string& bytes, mode_t mode) {
        const fs::path file = fScratch.Path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
        return file;
    }
    // The message of the exception the key's use raises; empty when it raises none.
    static std::string RefusalOf(const std::function<void()>& use) {
        try {
            use();
        } catch (const GException& e) {
            return e.GetDescription().GetUTF8();
        }
        return std::string();
    }

    ScratchFolder fScratch{"sitekey"};
    GPathName fOldRoot;
};

const std::string kSharedKey(32, 'S');

std::string TestFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(SiteKey, TheFirstUseMakesAPrivateKeyFileInThePreferencesFolder) {
    // A permissive umask changes nothing: the file is made for its owner alone.
    const mode_t mask = ::umask(0);
    const std::string key = GcwSiteKey::Get();
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::lstat(DefaultKeyFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(key.size(), GcwSiteKey::kNewKeySize);
    EXPECT_EQ(TestFileBytes(DefaultKeyFile()), key);
    EXPECT_NE(key, std::string(key.size(), '\0'));
    // Later uses read the same key; nothing but the key file is left in the folder.
    EXPECT_EQ(GcwSiteKey::Get(), key);
    EXPECT_EQ(std::distance(fs::directory_iterator(Root()), fs::directory_iterator()), 1);
    // Another preferences folder has a key of its own.
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kPreferencesRoot, GPathName(fScratch.Path() / "other"));
    EXPECT_NE(GcwSiteKey::Get(), key);
}

TEST_F(SiteKey, WorkersStartingTogetherAllUseTheOneKeyThatWasMadeFirst) {
    const std::string path = DefaultKeyFile().string();
    std::vector<std::string> keys(8);
    std::vector<std::thread> workers;
    for (std::string& key : keys) workers.emplace_back([&key, &path] { key = GcwSiteKey::ReadOrMake(path); });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
    EXPECT_EQ(keys[0], TestFileBytes(DefaultKeyFile()));
    EXPECT_EQ(std::distance(fs::directory_iterator(Root()), fs::directory_iterator()), 1);
}

TEST_F(SiteKey, TheKeyFileThePreferencesNameIsSharedAndNeverMade) {
    const fs::path shared = WriteKeyFile("site.key", kSharedKey, 0600);
    NameKeyFile(shared);
    EXPECT_EQ(GcwSiteKey::KeyFilePath(), shared.string());
    EXPECT_EQ(GcwSiteKey::Get(), kSharedKey);
    EXPECT_FALSE(fs::exists(DefaultKeyFile()));
    // A named file that is not there is not made: a worker's own key would certify what no
    // other worker of the site accepts.
    NameKeyFile(fScratch.Path() / "missing.key");
    EXPECT_NE(RefusalOf([] { GcwSiteKey::Get(); }).find("missing.key cannot be opened"), std::string::npos);
    EXPECT_FALSE(fs::exists(fScratch.Path() / "missing.key"));
}

TEST_F(SiteKey, AKeyFileOthersMayUseOrThatIsNoPlainFileIsRefused) {
    const fs::path good = WriteKeyFile("good.key", kSharedKey, 0600);
    fs::create_symlink(good, fScratch.Path() / "link.key");
    fs::create_directory(fScratch.Path() / "folder.key");
    ASSERT_EQ(::mkfifo((fScratch.Path() / "fifo.key").c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path file;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"owner may read and write", good, nullptr},
        {"owner may read only", WriteKeyFile("readonly.key", kSharedKey, 0400), nullptr},
        {"the longest key", WriteKeyFile("long.key", std::string(GcwSiteKey::kMaximumKeySize, 'x'), 0600), nullptr},
        {"group may read", WriteKeyFile("group.key", kSharedKey, 0640), "may be used by other accounts"},
        {"others may read", WriteKeyFile("other.key", kSharedKey, 0604), "may be used by other accounts"},
        {"group may write", WriteKeyFile("groupw.key", kSharedKey, 0620), "may be used by other accounts"},
        {"a link to a good key file", fScratch.Path() / "link.key", "is a link"},
        {"a folder", fScratch.Path() / "folder.key", "is not a regular file"},
        {"a named pipe", fScratch.Path() / "fifo.key", "is not a regular file"},
        {"too short", WriteKeyFile("short.key", std::string(16, 'x'), 0600), "holds 16 bytes"},
        {"empty", WriteKeyFile("empty.key", std::string(), 0600), "holds 0 bytes"},
        {"too long", WriteKeyFile("huge.key", std::string(GcwSiteKey::kMaximumKeySize + 1, 'x'), 0600),
         "holds 4097 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameKeyFile(c.file);
        const std::string refusal = RefusalOf([] { GcwSiteKey::Get(); });
        if (!c.refusal) {
            EXPECT_EQ(refusal, "");
            continue;
        }
        EXPECT_NE(refusal.find("The certification key file " + c.file.string() + " " + c.refusal), std::string::npos)
            << refusal;
        // The message never holds the key.
        EXPECT_EQ(refusal.find(kSharedKey), std::string::npos);
    }
    // The same rules hold for the preferences folder's own file.
    GPreferences::RemovePrefModule(-1);
    GPreferences::SetPrefModule(-1, new GPrefMemoryModule(), true);
    fs::create_directories(Root());
    std::ofstream(DefaultKeyFile(), std::ios::binary) << kSharedKey;
    ASSERT_EQ(::chmod(DefaultKeyFile().c_str(), 0644), 0);
    EXPECT_NE(RefusalOf([] { GcwSiteKey::Get(); }).find("may be used by other accounts"), std::string::npos);
}

// A record's binding holds the code of the key it was saved under: it is bound only under
// that key, and a record whose code was left out counts as not bound.
TEST_F(SiteKey, ARecordIsBoundOnlyUnderTheKeyItWasMadeWith) {
    const fs::path certified = fScratch.Path() / "certified.pdf";
    NameKeyFile(WriteKeyFile("a.key", std::string(32, 'a'), 0600));
    {
        GADoc doc;
        doc.Open();
        GcwDocumentData::MakeCertified(doc, GcwPersonalInfo(GString("Ann"), GString()), GcwSystemInfo());
        GcwDocumentData::PrepareBinding(doc);
        doc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, GPathName(certified)));
    }
    ASSERT_TRUE(QpdfCheck(certified.string()));
    const std::string bytes = TestFileBytes(certified);
    const size_t code = bytes.find("/FileCode /M");
    ASSERT_NE(code, std::string::npos);
    // The record as written before records had codes: the entry blanked out.
    std::string uncoded = bytes;
    uncoded.replace(code, std::string("/FileCode /M").size() + 64, std::string("/FileCode /M").size() + 64, ' ');
    const fs::path withoutCode = fScratch.Path() / "uncoded.pdf";
    std::ofstream(withoutCode, std::ios::binary) << uncoded;

    struct Case {
        const char* name;
        fs::path file;
        std::string key;
        bool bound;
    } cases[] = {
        {"the key it was made with", certified, std::string(32, 'a'), true},
        {"another key", certified, std::string(32, 'b'), false},
        {"the same key, a record without a code", withoutCode, std::string(32, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameKeyFile(WriteKeyFile("check.key", c.key, 0600));
        GADoc doc{GPathName(c.file)};
        EXPECT_TRUE(GcwDocumentData::IsCertified(doc));
        EXPECT_EQ(GcwDocumentData::IsBound(doc), c.bound);
        fs::remove(fScratch.Path() / "check.key");
    }
    // A key that cannot be used is said, not taken as "not bound".
    NameKeyFile(WriteKeyFile("open.key", std::string(32, 'a'), 0644));
    GADoc doc{GPathName(certified)};
    EXPECT_NE(RefusalOf([&doc] { GcwDocumentData::IsBound(doc); }).find("may be used by other accounts"),
              std::string::npos);
}
