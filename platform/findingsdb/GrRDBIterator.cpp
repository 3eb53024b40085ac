#include "GrRDBIterator.h"

#include <algorithm>
#include <unordered_map>

#include "GrReportDatabase.h"

GrRDBIterator::GrRDBIterator(const GrReportDatabase* database) : fDatabase(database) {
    if (!fDatabase) return;
    std::unordered_map<const GrRecordConfiguration*, size_t> configIndex;
    for (size_t i = 0; i < fDatabase->GetNumConfigurations(); ++i) configIndex[fDatabase->GetConfiguration(i)] = i;
    // Sort keys made once: (page, configuration index, log index).
    struct Key {
        int32_t page;
        size_t config;
        size_t log;
        bool operator<(const Key& o) const {
            if (page != o.page) return page < o.page;
            if (config != o.config) return config < o.config;
            return log < o.log;
        }
    };
    size_t n = fDatabase->GetNumLogs();
    std::vector<Key> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto& log = fDatabase->GetLog(i);
        keys.push_back(Key{log.values->GetPageIndex(), configIndex[log.configuration], i});
    }
    std::sort(keys.begin(), keys.end());
    fOrder.reserve(n);
    for (const Key& k : keys) fOrder.push_back(k.log);
}

bool GrRDBIterator::Next() {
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

GRect GrRDBIterator::GetFirstBBox() const {
    for (const GrLoggedValues* v : fLogs)
        if (v->HasBBox()) return v->GetBBox();
    return GRect();
}
