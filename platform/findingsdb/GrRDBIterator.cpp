#include "GrRDBIterator.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "GrReportDatabase.h"

GrRDBIterator::GrRDBIterator(const GrReportDatabase* database) : fDatabase(database) {
    if (!fDatabase) return;
    // The index of each configuration, found by its address: a database has hundreds of
    // configurations (one per visitor message) and few logs.
    using Entry = std::pair<const GrRecordConfiguration*, size_t>;
    std::vector<Entry> configIndex;
    configIndex.reserve(fDatabase->GetNumConfigurations());
    for (size_t i = 0; i < fDatabase->GetNumConfigurations(); ++i)
        configIndex.emplace_back(fDatabase->GetConfiguration(i), i);
    const auto before = [](const Entry& a, const Entry& b) {
        if (a.first != b.first) return std::less<const GrRecordConfiguration*>()(a.first, b.first);
        return a.second < b.second;
    };
    std::sort(configIndex.begin(), configIndex.end(), before);
    // The (last) index of a configuration; one the database does not hold counts as 0.
    const auto indexOf = [&configIndex, &before](const GrRecordConfiguration* c) -> size_t {
        const auto after = std::upper_bound(configIndex.begin(), configIndex.end(), Entry(c, SIZE_MAX), before);
        return after != configIndex.begin() && std::prev(after)->first == c ? std::prev(after)->second : 0;
    };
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
        keys.push_back(Key{log.values->GetPageIndex(), indexOf(log.configuration), i});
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
