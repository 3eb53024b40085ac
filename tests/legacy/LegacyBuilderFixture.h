#pragma once
// A version-2 profile for the builder tests: keys are set as the texts a profile holds.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "GString.h"
#include "GmProfile.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "VisitorArgumentDump.h"

class LegacyBuilderTest : public ::testing::Test {
protected:
    LegacyBuilderTest() {
        profile.SetVersion(2, 15);
        LegacyProfileValid = true;
    }
    void Set(long key, const std::string& value) { profile.Put(key, GString(value)); }
    void Set(long key, long value) { Set(key, std::to_string(value)); }
    void Set(std::initializer_list<std::pair<long, long>> keys) {
        for (const auto& key : keys) Set(key.first, key.second);
    }
    // Error key 1 makes a check's findings errors; sign-off key 100000 + row allows sign-off.
    std::vector<std::string> Checks() { return DescribeLegacyVisitors(checks); }
    std::vector<std::string> Fixes() { return DescribeLegacyVisitors(fixes); }

    GmProfile profile;
    GpetVisitorList checks;
    GpetVisitorList fixes;
};

using Lines = std::vector<std::string>;
