/*
 * Exercises the font look-up classes against installed fonts and files made in scratch folders. A
 * GFFileManager is given a folder, answers look-ups by font name and leaves its list in a cache
 * file that a second manager can start from. GOFontFileManager stacks such managers in one
 * process-wide instance, so its test measures from the count it finds. The last tests walk the
 * installed fonts and check settings kept in static or singleton objects, which outlive the test
 * that sets them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GFFileManager.h"
#include "GFontserviceLayer.h"
#include "IccTestSupport.h"

namespace fs = std::filesystem;

namespace {
const fs::path kAfm = "/usr/share/fonts/type1/urw-base35";

}

TEST(FontFileManager, IndexesFolderFacesAndKeepsThemInItsCacheFile) {
    if (!fs::exists(kAfm / "NimbusSans-Regular.afm")) GTEST_SKIP() << "fonts-urw-base35 not installed";
    ScratchFolder dir("fontservice");
    fs::create_directory(dir.Path() / "fonts");
    for (const char* leaf : {"NimbusSans-Regular.afm", "NimbusSans-Regular.t1", "NimbusRoman-Bold.afm"})
        if (fs::exists(kAfm / leaf)) fs::copy_file(kAfm / leaf, dir.Path() / "fonts" / leaf);
    std::ofstream(dir.Path() / "fonts" / "notes.txt") << "not a font";
    std::ofstream(dir.Path() / "fonts" / "broken.ttf") << "not a font either";
    // The test makes no "prefs" folder itself, so the check for the cache file also needs that
    // folder to be created on the way.
    GPathName cache(dir.Path() / "prefs" / "TarvexTaskFontInfo_OW16_Job.dat");
    {
        // The inner scope ends this manager before the cache file is examined and before a second
        // manager opens it.
        GFFileManager manager(cache);
        manager.Add(GPathName(dir.Path() / "fonts"));
        manager.Add(GPathName(dir.Path() / "fonts"));
        EXPECT_EQ(manager.GetFolders().size(), 1u);
        GFFontInfo info;
        ASSERT_TRUE(manager.FindFont(GString("NimbusSans-Regular"), info));
        EXPECT_EQ(info.family.GetUTF8(), "Nimbus Sans");
        ASSERT_TRUE(manager.FindFont(GString("NimbusRoman-Bold"), info));
        EXPECT_FALSE(manager.FindFont(GString("NoSuchFont"), info));
    }
    ASSERT_TRUE(fs::exists(cache.Path()));
    std::ifstream in(cache.Path());
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "#TARVEXFONTCACHE 1");

    // A new manager reads the cache file and finds the same faces.
    GFFileManager again(cache);
    again.Add(GPathName(dir.Path() / "fonts"));
    GFFontInfo info;
    EXPECT_TRUE(again.FindFont(GString("NimbusRoman-Bold"), info));
    again.RemoveAll();
    EXPECT_FALSE(again.FindFont(GString("NimbusRoman-Bold"), info));
}

TEST(FontFileManager, BrokenCacheFileIsRebuilt) {
    ScratchFolder dir("fontservice");
    GPathName cache(dir.Path() / "cache.dat");
    // The first line is not the "#TARVEXFONTCACHE 1" header, and no folder is added afterwards, so
    // no font may come out of this file.
    std::ofstream(cache.Path()) << "garbage\n\x01\x02\tF\t\n";
    GFFileManager manager(cache);
    EXPECT_TRUE(manager.GetFonts().empty());
}

TEST(FontFileManagerStack, PushPopAndSearchFromTheTop) {
    GOFontFileManager& stack = GOFontFileManager::GetInstance();
    uint32_t base = stack.GetCount();
    auto* shared = new GFFileManager(GPathName());
    // The flag tells who deletes a manager: this one is left to the stack, while the one pushed
    // with true is deleted by the test.
    stack.Push(new GFFileManager(GPathName()), false);
    stack.Push(shared, true);
    EXPECT_EQ(stack.GetCount(), base + 2);
    EXPECT_EQ(stack.Get(base + 1), shared);
    EXPECT_EQ(stack.Get(base + 2), nullptr);
    stack.Pop();
    stack.Pop();
    EXPECT_EQ(stack.GetCount(), base);
    delete shared;  // a shared manager stays its owner's
}

TEST(SystemFontIterator, ListsInstalledFontFiles) {
    GFSystemFontIteratorDS fonts;
    GFFontInfo info;
    int count = 0;
    // The limit of 50 keeps the test short on machines with many fonts.
    while (fonts.Next(info) && count < 50) {
        EXPECT_TRUE(fs::exists(info.path.Path())) << info.path.GetNativePath();
        ++count;
    }
    fonts.Reset();
    if (count > 0) {
        EXPECT_TRUE(fonts.Next(info));
    }
}

TEST(FontService, KeepsCacheFolderAndKey) {
    GFontserviceLayer::SetCacheFolder(GPathName("/tmp/x/TarvexTaskFontCache_OW16"));
    EXPECT_EQ(GFontserviceLayer::GetCacheFolder().GetNativePath(), "/tmp/x/TarvexTaskFontCache_OW16");
    GFontServiceManager::GetInstance().SetAuthenticationKey(GString("k"));
    EXPECT_TRUE(GFontServiceManager::GetInstance().HasAuthenticationKey());
    GFontServiceManager::GetInstance().SetAuthenticationKey(GString());
    EXPECT_FALSE(GFontServiceManager::GetInstance().HasAuthenticationKey());
}
