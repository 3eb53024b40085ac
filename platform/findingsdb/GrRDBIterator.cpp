#include "GrRDBIterator.h"

#include <algorithm>
#include <unordered_map>

#include "GrReportDatabase.h"

GrRDBIterator::GrRDBIterator(const GrReportDatabase* database) : fDatabase(database)
{
    if (!fDatabase) return;
    std::unordered_map<const GrRecordConfiguration*, size_t> configIndex;
    for (size_t i = 0; i < fDatabase->GetNumConfigurations(); ++i) configIndex[fDatabase->GetConfiguration(i)] = i;
    size_t n = fDatabase->GetNumLogs();
    fOrder.resize(n);
    for (size_t i = 0; i < n; ++i) fOrder[i] = i;
    std::stable_sort(fOrder.begin(), fOrder.end(), [&](size_t a, size_t b) {
        const auto& la = fDatabase->GetLog(a);
        const auto& lb = fDatabase->GetLog(b);
        int32_t pa = la.values->GetPageIndex(), pb = lb.values->GetPageIndex();
        if (pa != pb) return pa < pb;
        return configIndex[la.configuration] < configIndex[lb.configuration];
    });
}

bool GrRDBIterator::Next()
{
    fLogs.Clear();
    fConfig = nullptr;
    if (!fDatabase || fPos >= fOrder.size()) return false;
    const auto& first = fDatabase->GetLog(fOrder[fPos]);
    fPage = first.values->GetPageIndex();
    fConfig = first.configuration;
    while (fPos < fOrder.size()) {
        const auto& log = fDatabase->GetLog(fOrder[fPos]);
        if (log.configuration != fConfig || log.values->GetPageIndex() != fPage) break;
        fLogs.Add(log.values.get());
        ++fPos;
    }
    return true;
}

GRect GrRDBIterator::GetFirstBBox() const
{
    for (const GrLoggedValues* v : fLogs)
        if (v->HasBBox()) return v->GetBBox();
    return GRect();
}
