#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "GStringPool.h"
#include "GsmCertificationLayer.h"
#include "GsmSealmarkService.h"
#include "PdfBuilderTestDir.h"

namespace {

TEST(SealmarkServiceMessages, RegisteredAtStart) {
    ASSERT_TRUE(InitializeSealmarkServiceLayer());
    const std::pair<int32_t, const char*> expected[] = {
        {10115000, "Could not connect to the SealmarkOnline server. Please check your internet connection."},
        {10115001, "Could not log onto the SealmarkOnline server.  Please check your login and password."},
        {10115004, "Could not access file on your computer.  Please make sure you have sufficient access rights."},
        {10115012, "The operation was canceled."},
        {10120000, "The user has been disabled"},
    };
    for (const auto& [id, text] : expected) EXPECT_EQ(GStringPool::GetInstance().GetString(id).GetUTF8(), text) << id;
    FinalizeSealmarkServiceLayer();
}

TEST(SealmarkServiceMessages, ExceptionsCarryTheirMessage) {
    RegisterSealmarkServiceMessages();
    try {
        throw GDCancelException();
    } catch (const GDException& e) {
        EXPECT_EQ(e.GetID(), 10115012);
        EXPECT_EQ(e.GetDescription().GetUTF8(), "The operation was canceled.");
    }
    GDException failure(kGsmServiceLoginRefused);
    std::unique_ptr<GException> copy(failure.Clone());
    EXPECT_EQ(copy->GetID(), 10115001);
    EXPECT_NE(dynamic_cast<GDException*>(copy.get()), nullptr);
}

TEST(SealmarkServiceStatusFile, NameFromUserAndEmail) {
    const GString name = MakeStatusFileKey(GString("Anna Kowalska"), GString("anna@example.org"));
    // One character per byte of "Anna Kowalska-:-anna@example.org", from the 36-character alphabet.
    EXPECT_EQ(name.GetUTF8().size(), std::string("Anna Kowalska-:-anna@example.org").size());
    for (char c : name.GetUTF8()) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
    EXPECT_EQ(MakeStatusFileKey(GString("  Anna Kowalska \t"), GString(" anna@example.org\n")), name);
    EXPECT_EQ(GetStatusFileName(GString("Anna Kowalska"), GString("anna@example.org")).GetUTF8(),
              name.GetUTF8() + ".txt");
    // UTF-8 bytes count, not characters.
    EXPECT_EQ(MakeStatusFileKey(GString("Łukasz"), GString("ł@x")).GetUTF8().size(),
              std::string("Łukasz-:-ł@x").size());
    // Deterministic and different per user, and per key when the settings name another.
    EXPECT_EQ(MakeStatusFileKey(GString("Anna Kowalska"), GString("anna@example.org")), name);
    EXPECT_NE(MakeStatusFileKey(GString("Anna Kowalski"), GString("anna@example.org")), name);
    EXPECT_NE(MakeStatusFileKey(GString("Anna Kowalska"), GString("anna@example.org"), GString("zz")), name);
    EXPECT_EQ(
        MakeStatusFileKey(GString("Anna Kowalska"), GString("anna@example.org"), GString(GetDefaultStatusFileKey())),
        name);
    // An empty user and e-mail still make a name: the separator's three bytes.
    EXPECT_EQ(MakeStatusFileKey(GString(""), GString("")).GetUTF8().size(), 3u);
    // A message longer than the key repeats the key.
    const std::string longName(300, 'x');
    EXPECT_EQ(MakeStatusFileKey(GString(longName), GString("e")).GetUTF8().size(), 304u);
}

TEST(SealmarkServiceErrors, NetworkIdsMapToServiceMessages) {
    const std::pair<int32_t, int32_t> cases[] = {
        {10111000, 10115000}, {10111005, 10115000}, {10111048, 10115000}, {10111006, 10115001},
        {10111037, 10115001}, {10111012, 10115002}, {10111014, 10115002}, {10111022, 10115004},
        {10111047, 10115004}, {10111002, 10111002}, {10111010, 10111010}, {10111009, 10115003},
        {10111053, 10115003}, {10111054, 10111054}, {10110999, 10110999}, {42, 42},
    };
    for (const auto& [network, service] : cases) EXPECT_EQ(MapSealmarkServiceError(network), service) << network;
}

class SealmarkStatusFile : public PdfBuilderTestDir {
protected:
    GPathName Write(const std::string& leaf, const std::string& content) {
        std::ofstream(Path(leaf), std::ios::binary) << content;
        return GPathName(Path(leaf));
    }
};

TEST_F(SealmarkStatusFile, StatusIsTheIntegerAfterItsKeyword) {
    const std::pair<const char*, int32_t> cases[] = {
        {"status 2", 2},
        {"status=3\r\naccount=17\r\n", 3},
        {"account = 12\nstatus = 1\n", 1},
        {"status 7", 0},              // out of range leaves the result
        {"status -1", 0},             // negative too
        {"status 2\nstatus 9\n", 2},  // a later bad value does not reset a good one
        {"status 1 status 3", 3},     // the last valid value holds
        {"account 2", 0},             // only the account number
        {"account status 2", 2},      // account without its number
        {"status\tstatus = 2", 2},    // keyword after keyword
        {"Status 2", 0},              // keywords are case sensitive
        {"status two 3", 0},          // a word after the keyword ends its value
        {"account 3 2", 0},           // a stray integer is no status
        {"", 0},
        {"status", 0},
        {"statuses 2", 0},
    };
    int i = 0;
    for (const auto& [content, status] : cases) {
        const GPathName path = Write("s" + std::to_string(i++) + ".txt", content);
        EXPECT_EQ(ParseAccountStatusFile(path), status) << '"' << content << '"';
    }
    // A null byte separates like white space.
    EXPECT_EQ(ParseAccountStatusFile(Write("null.txt", std::string("status\0"
                                                                   "2",
                                                                   8))),
              2);
}

TEST_F(SealmarkStatusFile, MissingFileGivesZeroAndUnreadableRaises) {
    EXPECT_EQ(ParseAccountStatusFile(GPathName(Path("absent.txt"))), 0);
    // A folder in the file's place cannot be read as a status file.
    std::filesystem::create_directories(Path("folder.txt"));
    EXPECT_THROW(ParseAccountStatusFile(GPathName(Path("folder.txt"))), GException);
}

}  // namespace
