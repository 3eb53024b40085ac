/*
 * Checks that GpetDBClient opens, acquires and creates profile files and turns everything else
 * away. The first test writes a profile, an action list and a plain text file into the temporary
 * folder, then asks for each path together with a wanted type. A match returns that type or an
 * acquired file, a mismatch returns nullptr. The second test looks at the items a new profile
 * starts with.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CompilerTestSupport.h"
#include "GFileType.h"
#include "GmActionListFile.h"
#include "GmProfileFile.h"
#include "GpetDBClient.h"
#include "GpetProfileUtilities.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

namespace {

std::string TestPath(const char* name) {
    return std::filesystem::temp_directory_path().string() + "/" + name;
}

TEST(DBClient, RecognisesProfileFilesOnly) {
    CompilerTestEnvironment env({42});
    const GFileType* profiles = GFileType::GetFromUserID(2);
    const GFileType* lists = GFileType::GetFromUserID(5);
    {
        // The block destroys the writing GmProfileFile before the client opens the same path.
        GmProfileFile file(GPathName(TestPath("client_profile.pdf")), true);
        TestProfile source;
        source.AddItem(42);
        file.GetProfile()->CopyFrom(source.Get());
        ASSERT_TRUE(file.Save()) << file.GetError().GetUTF8();
    }
    {
        GmActionListFile file(GPathName(TestPath("client_list.pdf")), true);
        ASSERT_TRUE(file.Save());
    }
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before the client reads it.
    std::ofstream(TestPath("client_text.pdf")) << "not a PDF at all";
    EXPECT_TRUE(QpdfCheck(TestPath("client_profile.pdf")));

    GpetDBClient client;
    std::unique_ptr<GfmFile> out;
    EXPECT_EQ(client.OpenFile(GPathName(TestPath("client_profile.pdf")), profiles, out), profiles);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->IsValid());
    out.reset();
    EXPECT_EQ(client.OpenFile(GPathName(TestPath("client_profile.pdf")), lists, out), nullptr);
    // The paths all end in .pdf, so the name cannot decide: this one is a saved file of another
    // type, the next holds plain text, and the last is not written by this test.
    EXPECT_EQ(client.OpenFile(GPathName(TestPath("client_list.pdf")), profiles, out), nullptr);
    EXPECT_EQ(client.OpenFile(GPathName(TestPath("client_text.pdf")), profiles, out), nullptr);
    EXPECT_EQ(client.OpenFile(GPathName(TestPath("client_missing.pdf")), profiles, out), nullptr);

    auto acquired = client.AcquireFile(GPathName(TestPath("client_profile.pdf")), profiles);
    ASSERT_NE(acquired, nullptr);
    auto* profile = static_cast<GmAcquiredProfile*>(acquired.get())->GetProfile();
    // Item 42 is the one item added to the source, so it comes first in its category 102.
    EXPECT_EQ(FindItemIndex(102, 42, 0, profile), 0);
    EXPECT_EQ(client.AcquireFile(GPathName(TestPath("client_list.pdf")), profiles), nullptr);
    EXPECT_EQ(client.AcquireFile(GPathName(TestPath("client_profile.pdf")), lists), nullptr);
}

TEST(DBClient, NewProfilesHoldTheDefaultItems) {
    CompilerTestEnvironment env({140, 141});
    GpetDBClient client;
    auto acquired = client.CreateNewFile(GFileType::GetFromUserID(2));
    ASSERT_NE(acquired, nullptr);
    GmProfile* profile = static_cast<GmAcquiredProfile*>(acquired.get())->GetProfile();
    EXPECT_TRUE(profile->IsCategoryOn(114));
    EXPECT_TRUE(profile->IsCategoryOn(115));
    EXPECT_EQ(FindItemIndex(114, 140, 0, profile), 0);
    EXPECT_EQ(FindItemIndex(115, 141, 0, profile), 0);
    EXPECT_EQ(client.CreateNewFile(GFileType::GetFromUserID(5)), nullptr);
}

}  // namespace
