#pragma once
// Shared by the tests of the document standard fixes and the PDF/X auxiliary items: the
// visitor library, an actor and the registered standards items, and a run of visitor lists
// over a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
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
#include "GpetPDFACompliancy.h"
#include "GpetPDFStandardsItems.h"
#include "GpetStandardsItems.h"
#include "GpetVisitorList.h"
#include "GrRecordConfiguration.h"
#include "GrReportDatabase.h"
#include "IccTestSupport.h"
#include "ItemStandardsOnFiles.h"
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

// The kinds of the fixes a standards item holds, in held order.
template <class Item>
std::vector<long> HeldKinds(const Item& item) {
    std::vector<long> kinds;
    for (const GpetPDFStandardsFixesItem* fix : item.GetFixes()) kinds.push_back(fix->GetID());
    return kinds;
}

class StandardsItemsTest : public ActionsAndActorTest {
protected:
    void SetUp() override {
        ActionsAndActorTest::SetUp();
        GpetRegisterStandardsItems();
        ASSERT_FALSE(fDir.empty()) << "no scratch folder";
    }
    std::string Path(const std::string& leaf) const { return (fDir / leaf).string(); }

    // Runs the visitors of the list (taken over) over the file and saves the result when
    // output is given; the message ids of the findings in logging order.
    std::vector<int32_t> RunList(GpetVisitorList& list, const std::string& path, const std::string& output = "") {
        GOVTable table;
        table.Append(VisitorListRelease(list));
        return RunVisitorTable(table, path, output);
    }

    // A folder of the test's own, removed at its end.
    ScratchFolder fScratch{"stditems"};
    const std::filesystem::path fDir = fScratch.Path();
};

// Runs over ghostscript's PDF/A files with this build's resources and the standard fonts'
// metrics: the good file of a part and copies of it broken in one point.
class PDFAFilesTest : public StandardsItemsTest {
protected:
    void SetUp() override {
        UseBuildResources();
        UseStandardFontMetrics();
        StandardsItemsTest::SetUp();
    }

    // Ghostscript's PDF/A file of the part (1 or 2) with an sRGB output intent written by a
    // definition file of the test's own.
    std::string Ghostscript(int part) { return GhostscriptPDFAPage(fDir, part); }
    // The good file of the part, made on first use.
    const std::string& Good(int part) {
        std::string& file = fGood[part];
        if (file.empty()) file = Ghostscript(part);
        return file;
    }

    // A copy of the file changed by the edit (through qpdf's library), its streams written as
    // the edit left them.
    std::string Broken(const std::string& good, const std::string& name, const PDFAEdit& edit) {
        return BrokenPDFACopy(fDir, good, name, edit);
    }

    // The findings of the PDF/A item's check programme of the version over the file.
    std::vector<int32_t> ItemCheck(long version, const std::string& path) {
        GpetPDFACompliancy item;
        item.SetDefaults();
        item.SetParameter(GpetPDFACompliancy::kVersion, GValue(version));
        GpetVisitorList list;
        item.CreateCheckVisitors(nullptr, list);
        return RunList(list, path);
    }

private:
    std::map<int, std::string> fGood;
};
