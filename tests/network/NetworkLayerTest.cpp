/*
 * Checks the life of the network layer, from counted starts and stops through loading the
 * component library to the FTP connections made with it. The start count, the factory, the library
 * path and the loaded entries belong to the whole process, so each test has to leave no start
 * open, no library loaded and no path set. The path is handed over at the first start, but the
 * library is loaded only when a connection is created. Failures arrive as exceptions, and the
 * tests compare their IDs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GCorekitLayer.h"
#include "GException.h"
#include "GNException.h"
#include "GNFtpConnection.h"
#include "GNNetworkLayer.h"

namespace fs = std::filesystem;

// The count runs 1, 2, 1, 0. The factory made by the first start stays the same object until the
// count is back at 0. The first check also relies on earlier tests having balanced their starts.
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

// A folder gets the library's file name appended, a path to a file is taken as it is, and an empty
// path still ends in the library's file name.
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
            // Without this line a load that throws nothing would pass unnoticed.
            ADD_FAILURE() << "loaded " << p;
        } catch (const GException& e) {
            EXPECT_EQ(e.GetExceptionID(), kGNErrLoadLibrary);
        }
    }
    // Braces are needed here: with parentheses the line would declare a function. Making the
    // factory loads nothing; the error comes from EnsureLibraryLoaded, and the factory must not
    // count as loaded afterwards.
    GNComponentFactory factory{GPathName(dir)};
    EXPECT_THROW(factory.EnsureLibraryLoaded(), GException);
    EXPECT_FALSE(factory.IsLoaded());
    fs::remove_all(dir);
}

TEST(NetworkLayer, ThePathSetBeforeTheFirstStartGoesToTheFactory) {
    SetNetworkLibraryPath(GPathName("/opt/net"));
    InitializeNetworkLayer(0);
    // The getter returns the base type, and the library path is known only to the component
    // factory.
    auto* factory = dynamic_cast<GNComponentFactory*>(GetNetworkFactory());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetLibraryPath().GetNativePath(), "/opt/net");
    SetNetworkLibraryPath(GPathName("/elsewhere"));
    EXPECT_EQ(factory->GetLibraryPath().GetNativePath(), "/opt/net") << "no effect until the next first start";
    FinalizeNetworkLayer();
    // The path outlives the layer, so it is emptied for the tests that follow.
    SetNetworkLibraryPath(GPathName());
}

TEST(NetworkLayer, TheLibraryLoadsFromAnAbsoluteFolderAndBindsItsComponents) {
    LoadNetworkLibrary(GPathName(TARVEX_NET_LIBRARY_DIR));
    ASSERT_TRUE(IsNetworkLibraryLoaded());
    const GNComponentEntries& ftp = GetComponentEntries(kGNCompFTP);
    EXPECT_TRUE(ftp.create && ftp.destroy && ftp.set && ftp.get && ftp.perform && ftp.getLastError);
    EXPECT_EQ(ftp.getLastErrorCode, nullptr) << "an entry the library lacks stays unbound";
    EXPECT_NE(GetComponentEntries(kGNCompWebForm).create, nullptr) << "bound, though the layer never creates it";
    const GNComponentEntries& ldap = GetComponentEntries(kGNCompLDAP);
    EXPECT_TRUE(ldap.create && ldap.destroy && ldap.set && ldap.get && ldap.perform && ldap.getLastError &&
                ldap.getLastErrorCode);
    // Unloading has to clear the entries as well, because their addresses point into code that is
    // no longer mapped.
    UnloadNetworkLibrary();
    EXPECT_FALSE(IsNetworkLibraryLoaded());
    EXPECT_EQ(GetComponentEntries(kGNCompFTP).create, nullptr) << "no entry of an unloaded library stays callable";
}

TEST(NetworkLayer, ARelativePathIsNeverTakenFromTheWorkingFolder) {
    char pattern[] = "/tmp/network_XXXXXX";
    fs::path dir = mkdtemp(pattern);
    fs::create_directories(dir / "lib");
    // The library really lies where the relative paths lead, so the refusals below come from the
    // paths being relative and not from a missing file.
    fs::copy_file(fs::path(TARVEX_NET_LIBRARY_DIR) / kNetworkLibraryFileName, dir / "lib" / kNetworkLibraryFileName);
    fs::path before = fs::current_path();
    fs::current_path(dir);
    for (const char* relative : {"lib", "lib/libnetcomponents.so", "./lib"}) {
        try {
            LoadNetworkLibrary(GPathName(relative));
            ADD_FAILURE() << "loaded " << relative;
            // Keeps a wrongly loaded library from affecting the next path in the loop.
            UnloadNetworkLibrary();
        } catch (const GNException& e) {
            EXPECT_EQ(e.GetExceptionID(), kGNErrLoadLibrary) << relative;
        }
    }
    // The working folder belongs to the whole process and must be restored before this one is
    // deleted.
    fs::current_path(before);
    // The same library named absolutely loads.
    LoadNetworkLibrary(GPathName(dir / "lib"));
    EXPECT_TRUE(IsNetworkLibraryLoaded());
    UnloadNetworkLibrary();
    fs::remove_all(dir);
}

TEST(NetworkLayer, TheFactoryCreatesFtpConnectionsAndRetriesAFailedLoad) {
    // Type 1 and a missing factory are refused with the same error.
    try {
        GNFtpConnection c(1);
        ADD_FAILURE();
    } catch (const GNException& e) {
        EXPECT_EQ(e.GetExceptionID(), kGNErrUnsupportedServerType);
    }
    try {
        GNFtpConnection c(0);
        ADD_FAILURE();
    } catch (const GNException& e) {
        EXPECT_EQ(e.GetExceptionID(), kGNErrUnsupportedServerType) << "no layer started";
    }
    char pattern[] = "/tmp/network_XXXXXX";
    fs::path dir = mkdtemp(pattern);
    // The folder is still empty, so the layer starts without complaint and the first connection
    // fails with the load error.
    SetNetworkLibraryPath(GPathName(dir));
    InitializeNetworkLayer(0);
    try {
        GNFtpConnection c(0);
        ADD_FAILURE();
    } catch (const GNException& e) {
        EXPECT_EQ(e.GetExceptionID(), kGNErrLoadLibrary);
    }
    // The library appears: the next create loads it.
    fs::copy_file(fs::path(TARVEX_NET_LIBRARY_DIR) / kNetworkLibraryFileName, dir / kNetworkLibraryFileName);
    {
        GNFtpConnection c(0);
        EXPECT_FALSE(c.IsLoggedOn());
        EXPECT_EQ(c.GetServerType(), kGNFtpServerUnknown);
        std::string folder = "unchanged";
        // The path is resolved without a server: ".." removes "b", which leaves "/a/c". Creating a
        // folder needs a connection and is refused below.
        c.ChangeFolder("/a/b/../c");
        EXPECT_EQ(c.GetCurrentFolder(folder), "/a/c");
        EXPECT_TRUE(c.IsFolder("")) << "an empty path is a folder";
        try {
            c.CreateFolder("x");
            ADD_FAILURE();
        } catch (const GNException& e) {
            EXPECT_EQ(e.GetExceptionID(), 10111131) << "not connected";
        }
    }
    EXPECT_TRUE(IsNetworkLibraryLoaded());
    // Held by pointer so that it can live past the stop of the layer and be deleted at a chosen
    // moment.
    auto outliving = std::make_unique<GNFtpConnection>(0);
    FinalizeNetworkLayer();
    EXPECT_FALSE(IsNetworkLibraryLoaded()) << "deleting the factory unloads the library";
    // A connection that outlives the library fails cleanly and can still be deleted.
    try {
        outliving->CreateFolder("x");
        ADD_FAILURE();
    } catch (const GNException& e) {
        EXPECT_EQ(e.GetExceptionID(), kGNErrInternal);
    }
    // The connection is deleted while the library is gone, so its destructor must not call into
    // the library's entries.
    outliving.reset();
    SetNetworkLibraryPath(GPathName());
    fs::remove_all(dir);
}
