#pragma once
// Shared by the tests of the document standard fixes and the PDF/X auxiliary items: the
// visitor library, an actor and the registered standards items, and a run of visitor lists
// over a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../document/DocumentItemRun.h"
#include "GODocument.h"
#include "GOVActionsLayer.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GPathName.h"
#include "GpetStandardsItems.h"
#include "GpetVisitorList.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "VisitorTableRun.h"

// A visitor as its title and its attributes ("Set file identifier", "Change PDF version
// Major=1 Minor=3", texts quoted, numbers as written).
inline std::string DescribeStandardsVisitor(const GOVisitorBase& v) {
    std::string text = v.GetTitle().GetUTF8();
    for (const auto& entry : v.GetAttributes()) {
        const GValue value = v.GetAttribute(entry.first);
        text += " " + std::string(entry.first.GetString()) + "=";
        switch (value.GetType()) {
            case GValue::kLong:
                text += std::to_string(value.GetLong());
                break;
            case GValue::kBool:
                text += value.GetBool() ? "1" : "0";
                break;
            case GValue::kDouble: {
                char number[32];
                std::snprintf(number, sizeof(number), "%g", value.GetDouble());
                text += number;
                break;
            }
            default:
                text += "'" + value.GetString().GetUTF8() + "'";
        }
    }
    return text;
}

inline std::vector<std::string> DescribeStandardsList(GpetVisitorList& list) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : VisitorListGetVisitors(list)) out.push_back(DescribeStandardsVisitor(*v));
    return out;
}

class StandardsItemsTest : public ActionsAndActorTest {
protected:
    void SetUp() override {
        ActionsAndActorTest::SetUp();
        GpetRegisterStandardsItems();
        std::string pattern = (std::filesystem::temp_directory_path() / "stditems-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
        ActionsAndActorTest::TearDown();
    }
    std::string Path(const std::string& leaf) const { return (fDir / leaf).string(); }

    // Runs the visitors of the list (taken over) over the file and saves the result when
    // output is given; the message ids of the findings in logging order.
    std::vector<int32_t> RunList(GpetVisitorList& list, const std::string& path, const std::string& output = "") {
        GOVTable table;
        table.Append(VisitorListRelease(list));
        return RunVisitorTable(table, path, output);
    }

    std::filesystem::path fDir;
};
