#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GCorekitLayer.h"
#include "GException.h"
#include "GNNetworkLayer.h"

namespace fs = std::filesystem;

TEST(NetworkLayer, NestedStartsCountAndOnlyTheLastStopRemovesTheFactory) {
    EXPECT_EQ(GetNetworkFactory(), nullptr);
    EXPECT_TRUE(InitializeNetworkLayer(0));
    GNFactory* factory = GetNetworkFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(GCorekitLayer::IsInitialized());
    EXPECT_TRUE(InitializeNetworkLayer(0));
    EXPECT_EQ(GetNetworkFactory(), factory);
    FinalizeNetworkLayer();
    EXPECT_EQ(GetNetworkFactory(), factory);
    FinalizeNetworkLayer();
    EXPECT_EQ(GetNetworkFactory(), nullptr);
    FinalizeNetworkLayer();  // unbalanced: stays at 0
    EXPECT_EQ(GetNetworkLayerStartCount(), 0);
    EXPECT_FALSE(IsNetworkLibraryLoaded()) << "starting with port 0 loads and connects nothing";
}

TEST(NetworkLayer, LibraryPathResolution) {
    char pattern[] = "/tmp/network_XXXXXX";
    fs::path dir = mkdtemp(pattern);
    std::ofstream(dir / "lib.so") << "not a library";
    EXPECT_EQ(ResolveNetworkLibraryPath(GPathName(dir)).Path(), dir / kNetworkLibraryFileName);
    EXPECT_EQ(ResolveNetworkLibraryPath(GPathName(dir / "lib.so")).Path(), dir / "lib.so");
    EXPECT_EQ(ResolveNetworkLibraryPath(GPathName()).GetLeaf().GetUTF8(), kNetworkLibraryFileName);

    // A file that is no library, and a folder without the library: the load fails with the
    // layer's error and a later attempt tries again.
    for (const fs::path& p : {dir / "lib.so", dir}) {
        try {
            LoadNetworkLibrary(GPathName(p));
            ADD_FAILURE() << "loaded " << p;
        } catch (const GException& e) {
            EXPECT_EQ(e.GetExceptionID(), kGNErrLoadLibrary);
        }
    }
    GNComponentFactory factory{GPathName(dir)};
    EXPECT_THROW(factory.EnsureLibraryLoaded(), GException);
    EXPECT_FALSE(factory.IsLoaded());
    fs::remove_all(dir);
}

TEST(NetworkLayer, ThePathSetBeforeTheFirstStartGoesToTheFactory) {
    SetNetworkLibraryPath(GPathName("/opt/net"));
    InitializeNetworkLayer(0);
    auto* factory = dynamic_cast<GNComponentFactory*>(GetNetworkFactory());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetLibraryPath().GetNativePath(), "/opt/net");
    SetNetworkLibraryPath(GPathName("/elsewhere"));
    EXPECT_EQ(factory->GetLibraryPath().GetNativePath(), "/opt/net") << "no effect until the next first start";
    FinalizeNetworkLayer();
    SetNetworkLibraryPath(GPathName());
}
