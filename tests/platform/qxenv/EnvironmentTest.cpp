/*
 * Checks that the tree name is cut to the caller's buffer while its full length is returned, and
 * that setup replaces a TMPDIR that does not exist.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "QX_Environment.h"
#include "WidePath.h"

TEST(QXEnvironment, TreeNameIsCutToTheBuffer) {
    char buffer[1024];
    EXPECT_EQ(Product_GetTreeName(buffer, sizeof buffer), std::strlen("QX_CLIENT_ROOT"));
    EXPECT_STREQ(buffer, "QX_CLIENT_ROOT");
    char small[5];
    EXPECT_EQ(Product_GetTreeName(small, sizeof small), std::strlen("QX_CLIENT_ROOT"));
    // Five bytes hold four characters and the terminator; the returned 14 reveals the cut.
    EXPECT_STREQ(small, "QX_C");
    EXPECT_EQ(Product_GetTreeName(nullptr, 0), std::strlen("QX_CLIENT_ROOT"));
}

TEST(QXEnvironment, SetUpProvidesATemporaryFolder) {
    ::setenv("TMPDIR", "/nonexistent/folder", 1);
    EXPECT_TRUE(QX_EnvironmentSetup());
    EXPECT_EQ(getenv_utf8("TMPDIR"), "/tmp");
    ::unsetenv("NO_SUCH_VARIABLE_FOR_TEST");
    EXPECT_EQ(getenv_utf8("NO_SUCH_VARIABLE_FOR_TEST"), "");
    EXPECT_FALSE(hasenv_utf8("NO_SUCH_VARIABLE_FOR_TEST"));
}
