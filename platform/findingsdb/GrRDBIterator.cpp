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
    // The occurrences in logging order, each with its page and configuration index, put in
    // order of page by counting (stable: logging order stays within a page), then of
    // configuration within each page (stable too). Pages lie between -1 and the document's
    // last page; other numbers, which no finding should carry, are put in order by sorting.
    const size_t n = fDatabase->GetNumLogs();
    std::vector<uint32_t> configs(n);
    int64_t lowest = -1, highest = -1;
    const GrRecordConfiguration* lastConfig = nullptr;
    size_t lastIndex = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& log = fDatabase->GetLog(i);
        if (i == 0 || log.configuration != lastConfig) {
            lastConfig = log.configuration;
            lastIndex = indexOf(log.configuration);
        }
        configs[i] = uint32_t(lastIndex);
        const int64_t page = log.values->GetPageIndex();
        lowest = std::min(lowest, page);
        highest = std::max(highest, page);
    }
    const auto pageOf = [this](size_t i) { return fDatabase->GetLog(i).values->GetPageIndex(); };
    const auto byConfig = [&configs](size_t a, size_t b) { return configs[a] < configs[b]; };
    fOrder.resize(n);
    if (lowest == -1 && size_t(highest) <= 4 * n + 4096) {
        std::vector<size_t> start(size_t(highest) + 3, 0);
        for (size_t i = 0; i < n; ++i) ++start[size_t(pageOf(i) + 2)];
        for (size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
        // start[p + 1] is now where page p begins.
        std::vector<size_t> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) fOrder[next[size_t(pageOf(i) + 1)]++] = i;
        for (size_t p = 0; p + 1 < start.size(); ++p) {
            const auto first = fOrder.begin() + ptrdiff_t(start[p]), last = fOrder.begin() + ptrdiff_t(start[p + 1]);
            if (!std::is_sorted(first, last, byConfig)) std::stable_sort(first, last, byConfig);
        }
    } else {
        for (size_t i = 0; i < n; ++i) fOrder[i] = i;
        std::stable_sort(fOrder.begin(), fOrder.end(), [&](size_t a, size_t b) {
            const int32_t pa = pageOf(a), pb = pageOf(b);
            return pa != pb ? pa < pb : configs[a] < configs[b];
        });
    }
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
