#include <gtest/gtest.h>

#include "GtxTextEngineKeys.h"

#include <string>

// The find-text action's attributes are looked up by value: a key built at run time from the
// same text must find them.
TEST(TextEngineKeys, CompareEqualToKeysBuiltAtRunTime) {
    std::string find = "TextTo";
    find += "Find";
    EXPECT_TRUE(kGtxTextToFindKey == GBuffer(find.c_str()));
    EXPECT_TRUE(kGtxCaseSensitiveKey == GBuffer("CaseSensitive"));
    EXPECT_FALSE(kGtxCaseSensitiveKey == GBuffer("casesensitive"));
}
