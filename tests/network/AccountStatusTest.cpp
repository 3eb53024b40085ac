// The certification service's account status, read from an operator's status file that a
// real FTP server serves; network failures arrive as the service's own messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FtpServerProcess.h"
#include "GFileSystemBase.h"
#include "GNNetworkLayer.h"
#include "GProgress.h"
#include "GsmCertificationLayer.h"
#include "GsmSealmarkService.h"

namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

// Gives each test an empty server folder and a redirected library temp folder of its own, so a
// download left behind shows up as a non-empty fTemp. Tests may change fSettings freely, because
// gtest builds a new fixture object for each test.
class AccountStatus : public ::testing::Test {
protected:
    void SetUp() override {
        fBase = fs::path(testing::TempDir()) / "account-status";
        // A run that ended before TearDown can leave a status file here, and the server would then
        // offer it to the next test.
        fs::remove_all(fBase);
        fs::create_directories(fRoot = fBase / "root");
        fs::create_directories(fTemp = fBase / "temp");
        // Read before the override so that TearDown can put it back; an empty path means that none
        // was set, and TearDown then removes the entry instead.
        fSavedTemp = GFileSystemBase::GetSpecialPath(GFileSystemBase::kLibraryTempFolder);
        GFileSystemBase::SetSpecialPath(GFileSystemBase::kLibraryTempFolder, GPathName(fTemp.string()));
        SetNetworkLibraryPath(GPathName(TARVEX_NET_LIBRARY_DIR));
        InitializeNetworkLayer(0);
        fServer = std::make_unique<FtpServerProcess>(fRoot, std::vector<std::string>{});
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown.
        ASSERT_GT(fServer->GetPort(), 0);
        fSettings.host = GBuffer(std::string("127.0.0.1"));
        fSettings.port = fServer->GetPort();
        fSettings.serverUser = GBuffer(std::string("tester"));
        fSettings.serverPassword = GBuffer(std::string("pa55 word"));
        fSettings.timeout = 20;
        fSettings.userName = GString("Operator One  ");
        fSettings.userEmail = GString("one@example.org");
        fSettings.allowPlainLogin = true;  // the test server offers no TLS
    }
    void TearDown() override {
        fServer.reset();
        FinalizeNetworkLayer();
        SetNetworkLibraryPath(GPathName());
        if (fSavedTemp.IsEmpty())
            GFileSystemBase::RemoveSpecialPath(GFileSystemBase::kLibraryTempFolder);
        else
            GFileSystemBase::SetSpecialPath(GFileSystemBase::kLibraryTempFolder, fSavedTemp);
        fs::remove_all(fBase);
    }
    // Names the file with the service's own GetStatusFileName, blanks at the end of the user name
    // included. The temporary stream closes at the end of the statement, so the text is on disk
    // before the query, and a second call replaces the first text.
    void Serve(const std::string& text) {
        const GString name = GetStatusFileName(fSettings.userName, fSettings.userEmail);
        std::ofstream(fRoot / name.GetUTF8(), std::ios::binary) << text;
    }
    // Tells the two exception families apart by sign: a GDException gives its id, a GException the
    // negated id, and a query without an exception gives 0.
    int32_t ServiceError() {
        try {
            GetSealmarkAccountStatus(fSettings, nullptr);
        } catch (const GDException& e) {
            return e.GetExceptionID();
        } catch (const GException& e) {
            return -e.GetExceptionID();
        }
        return 0;
    }
    bool TempFolderEmpty() const { return fs::is_empty(fTemp); }

    fs::path fBase, fRoot, fTemp;
    GPathName fSavedTemp;
    std::unique_ptr<FtpServerProcess> fServer;
    GsmSealmarkServiceSettings fSettings;
};

// The status may stand after other fields. The equals sign is optional, since "status 1" gives 1
// in the failure test below, so "status 7" gives 0 because of its value and not its form.
TEST_F(AccountStatus, StatusFileOfTheOperatorGivesTheStatus) {
    struct Case {
        const char* file;
        int32_t status;
    } cases[] = {
        {"status = 2\naccount = 7\n", 2}, {"account=5 status=3", 3}, {"status 7\n", 0}, {"account 1\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        Serve(c.file);
        EXPECT_EQ(GetSealmarkAccountStatus(fSettings, nullptr), c.status) << c.file;
        EXPECT_TRUE(TempFolderEmpty()) << "the downloaded status file is removed";
    }
}

struct StatusProgress : GProgressor {
    std::vector<int64_t> values;
    void ValueChanged(double) override { values.push_back(GetCurrentValue()); }
};

TEST_F(AccountStatus, TheDownloadReportsProgress) {
    const std::string file = "status = 3\n" + std::string(5000, ' ') + "account = 1\n";
    Serve(file);
    StatusProgress progress;
    EXPECT_EQ(GetSealmarkAccountStatus(fSettings, &progress), 3);
    ASSERT_GE(progress.values.size(), 2u);
    // The last value recorded is the jump to the maximum, so the byte count is the one before it:
    // 11 + 5000 + 12 = 5023.
    EXPECT_EQ(progress.values[progress.values.size() - 2], static_cast<int64_t>(file.size()));
    EXPECT_EQ(progress.GetCurrentValue(), 2147483647) << "complete at the end";
    EXPECT_EQ(progress.GetMaximum(), 2147483647);

    // A failed query completes the progress as well.
    fSettings.userName = GString("Nobody Known");
    StatusProgress failed;
    EXPECT_THROW(GetSealmarkAccountStatus(fSettings, &failed), GDException);
    EXPECT_EQ(failed.GetCurrentValue(), 2147483647);
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(AccountStatus, FailuresArriveAsServiceMessages) {
    // No status file for this operator on the server.
    EXPECT_EQ(ServiceError(), kGsmServiceLoginRefused);
    EXPECT_TRUE(TempFolderEmpty());

    Serve("status 1");
    fSettings.serverPassword = GBuffer(std::string("wrong"));
    // A refused FTP login is reported as kGsmServiceCannotConnect, whereas kGsmServiceLoginRefused
    // above stands for an operator without a status file.
    EXPECT_EQ(ServiceError(), kGsmServiceCannotConnect);

    // A server without TLS is refused while a plain login is not allowed; no password is sent.
    fSettings.serverPassword = GBuffer(std::string("pa55 word"));
    fSettings.allowPlainLogin = false;
    EXPECT_EQ(ServiceError(), kGsmServiceCannotConnect);
    fSettings.allowPlainLogin = true;
    // The same file and password now succeed, which shows that the refusal came from the plain
    // login rule alone.
    EXPECT_EQ(GetSealmarkAccountStatus(fSettings, nullptr), 1);

    // Nobody listens on the port any more: the network's own failure (outside the ids the
    // service maps) is passed on as it came.
    fServer.reset();
    EXPECT_EQ(ServiceError(), -10111088);
    EXPECT_TRUE(TempFolderEmpty());
}

}  // namespace TARVEX_UNITY_ID
}  // namespace
