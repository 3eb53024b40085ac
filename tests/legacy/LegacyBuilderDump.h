#pragma once
// The visitors a version-2 builder appended, as text for golden comparisons: the class name,
// its attributes sorted by name ("Name=value"), and the settings the builders give: the
// warning level and sign-off of checks ("L2 S0"), the logging of fixes ("log1"). Selection
// operators read "Op<n>"; type selections name their classes.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "GOContentPostScript.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GException.h"
#include "GmProfile.h"
#include "GpetVersion2Driver.h"
#include "GpetVisitorList.h"
#include "ParamCaseName.h"
#include "VisitorClassName.h"

inline std::string LegacyDumpNumber(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

inline std::string LegacyDumpTypes(const GOObjectType& types) {
    GOObjectType paths = GOPath::GetClassType();
    paths |= GOSubPath::GetClassType();
    GOObjectType postScript = GOPSXObject::GetClassType();
    postScript |= GOInlinePS::GetClassType();
    if (types == GOText::GetClassType()) return "Text";
    if (types == paths) return "Path|SubPath";
    if (types == postScript) return "PSXObject|InlinePS";
    return "Other";
}

// The visitor's own stored settings, by key ("{1=0.5 2=2}"), for visitors that store more
// than their attributes show; the settings every visitor stores (keys from 100000 on) are
// left out.
inline std::string LegacyDumpStoredSettings(const GOVisitorBase& visitor, size_t attributeCount) {
    static GmProfile store;
    GOVisitorSettings settings{GOPDFDict(store.GetDoc())};
    try {
        visitor.Save(settings);
    } catch (const GException&) {
        // Objects of another document (colour spaces) cannot be stored in a new store.
        return " {objects}";
    }
    std::vector<std::pair<long, std::string>> entries;
    for (const GName& key : settings.GetDict().GetKeys()) {
        const long number = std::atol(key.GetString());
        if (number >= GOVisitorBase::kKeyActionID) continue;
        std::string value = settings.GetDict().Get(key).GetHandle().unparse();
        if (value.size() > 40) value = "<" + std::to_string(value.size()) + " chars>";
        entries.emplace_back(number, value);
    }
    if (entries.size() <= attributeCount) return std::string();
    std::sort(entries.begin(), entries.end());
    std::string text = " {";
    for (size_t i = 0; i < entries.size(); ++i)
        text += (i ? " " : "") + std::to_string(entries[i].first) + "=" + entries[i].second;
    return text + "}";
}

inline std::string DumpLegacyVisitor(const GOVisitorBase& visitor) {
    if (auto* op = dynamic_cast<const GOVSelectOperator*>(&visitor))
        return "Op" + std::to_string(static_cast<long>(op->GetOperation()));
    if (auto* type = dynamic_cast<const GOVSelectType*>(&visitor))
        return "GOVSelectType(" + LegacyDumpTypes(type->GetSelectedTypes()) + ")";
    std::string text = VisitorClassName(visitor);
    std::vector<std::pair<std::string, std::string>> attributes;
    const size_t attributeCount = visitor.GetAttributes().GetSize();
    for (const auto& entry : visitor.GetAttributes()) {
        const GValue value = visitor.GetAttribute(entry.first);
        std::string shown;
        switch (value.GetType()) {
            case GValue::kBool:
                shown = value.GetBool() ? "1" : "0";
                break;
            case GValue::kLong:
                shown = std::to_string(value.GetLong());
                break;
            case GValue::kDouble:
                shown = LegacyDumpNumber(value.GetDouble());
                break;
            case GValue::kString:
                shown = "'" + value.GetString().GetUTF8() + "'";
                break;
            default:
                continue;
        }
        attributes.emplace_back(entry.first.GetString(), shown);
    }
    std::sort(attributes.begin(), attributes.end());
    for (const auto& a : attributes) text += " " + a.first + "=" + a.second;
    text += LegacyDumpStoredSettings(visitor, attributeCount);
    switch (visitor.GetType()) {
        case GOVisitorBase::kCheck:
            text += " L" + std::to_string(static_cast<int>(visitor.GetWarningLevel())) + " S" +
                    (visitor.GetAllowSignOff() ? "1" : "0");
            break;
        case GOVisitorBase::kChange:
        case GOVisitorBase::kRemove:
            text += std::string(" log") + (visitor.GetLogging() ? "1" : "0");
            break;
        default:
            break;
    }
    return text;
}

inline std::vector<std::string> DumpLegacyVisitors(const GTable<GOVisitorBase*>& visitors) {
    std::vector<std::string> out;
    for (const GOVisitorBase* visitor : visitors) out.push_back(DumpLegacyVisitor(*visitor));
    return out;
}

inline std::vector<std::string> DumpLegacyVisitors(GpetVisitorList& list) {
    return DumpLegacyVisitors(VisitorListGetVisitors(list));
}

inline std::vector<std::string> DumpLegacyVisitors(const GOVTable& table) {
    return DumpLegacyVisitors(table.GetVisitors());
}

// A version-2 profile of the given keys (text values).
inline void PutLegacyKeys(GmProfile& profile, const std::vector<std::pair<long, const char*>>& keys) {
    for (const auto& [key, value] : keys) profile.Put(key, GString(value));
}

using LegacyDump = std::vector<std::string>;

// What builders appended over a version-2 profile of the given keys, and whether the
// profile stayed valid.
struct LegacyBuilderResult {
    LegacyDump checks, fixes;
    bool valid = true;
};

using LegacyBuilderRun = std::function<void(GpetVisitorList& checks, GpetVisitorList& fixes, GmProfile& profile)>;

inline LegacyBuilderResult RunLegacyBuilders(const std::vector<std::pair<long, const char*>>& keys,
                                             const LegacyBuilderRun& run) {
    GmProfile profile;
    profile.SetVersion(2, 15);
    PutLegacyKeys(profile, keys);
    GpetVisitorList checks, fixes;
    LegacyProfileValid = true;
    run(checks, fixes, profile);
    return {DumpLegacyVisitors(checks), DumpLegacyVisitors(fixes), LegacyProfileValid};
}

// A row of a builder table: the keys, the lists the builders append and whether the profile
// stays valid.
struct LegacyBuilderCase {
    const char* name;
    std::vector<std::pair<long, const char*>> keys;
    LegacyDump checks;
    LegacyDump fixes;
    bool valid = true;
};

inline void ExpectLegacyBuilderCase(const LegacyBuilderCase& c, const LegacyBuilderRun& run) {
    const LegacyBuilderResult result = RunLegacyBuilders(c.keys, run);
    EXPECT_EQ(result.checks, c.checks);
    EXPECT_EQ(result.fixes, c.fixes);
    EXPECT_EQ(result.valid, c.valid);
}

// Declares the table test of one group of builders: a parameterised fixture over the table's
// rows, each row run through the builders and compared ("Cases/<Fixture>.AppendTheirVisitors/<row>").
#define LEGACY_BUILDER_TABLE_TEST(Fixture, table, run)                     \
    class Fixture : public ::testing::TestWithParam<LegacyBuilderCase> {}; \
    TEST_P(Fixture, AppendTheirVisitors) {                                 \
        ExpectLegacyBuilderCase(GetParam(), run);                          \
    }                                                                      \
    INSTANTIATE_TEST_SUITE_P(Cases, Fixture, ::testing::ValuesIn(table), ParamCaseName())
