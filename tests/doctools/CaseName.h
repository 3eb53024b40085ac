#pragma once
#include <cctype>
#include <string>

#include <gtest/gtest.h>

// The name of a table case as gtest accepts it: every character that is not a letter or a
// digit becomes '_'. Cases carry their readable name in a member "name".
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    }
};
