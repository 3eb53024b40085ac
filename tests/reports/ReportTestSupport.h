#pragma once
#include <string>

#include "FindingsBuilder.h"
#include "GrReportGenerator.h"
#include "GrReportItem.h"
#include "GFResourceFolders.h"
#include "GOVActionsLayer.h"
#include "GrReportStrings.h"
#include "ProcessSupport.h"
#include "OutsideJudges.h"

// A generator that only sorts and counts, as the engine's statistics generator does.
class CountingGenerator : public GrReportGenerator {
public:
    using GrReportGenerator::GrReportGenerator;
    int writes = 0;

protected:
    void WriteReport() override {
        ++writes;
        SortItems();
    }
};

// The message texts of the sorted items.
inline std::vector<std::string> SortedMessages(const GrReportGenerator& g) {
    std::vector<std::string> texts;
    for (const GrReportItem* item : g.GetSortedItems()) texts.push_back(item->GetString().GetUTF8());
    return texts;
}

// What runs of real checks and their reports need: the report strings, the metrics of the
// standard fonts and the actions layer (stopped again with GOVActionsLayer::Finalize).
inline void StartRealFileReports() {
    AddReportStrings();
    GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    GOVActionsLayer::Initialize();
}
