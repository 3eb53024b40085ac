#pragma once
#include <string>

#include "FindingsBuilder.h"
#include "GrReportGenerator.h"
#include "GrReportItem.h"
#include "GrReportStrings.h"

// A generator that only sorts and counts, as the engine's statistics generator does.
class CountingGenerator : public GrReportGenerator {
public:
    using GrReportGenerator::GrReportGenerator;
    int writes = 0;

protected:
    void WriteReport() override
    {
        ++writes;
        SortItems();
    }
};

// The message texts of the sorted items.
inline std::vector<std::string> SortedMessages(const GrReportGenerator& g)
{
    std::vector<std::string> texts;
    for (const GrReportItem* item : g.GetSortedItems()) texts.push_back(item->GetString().GetUTF8());
    return texts;
}
