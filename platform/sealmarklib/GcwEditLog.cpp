/*
 * Turns edit-log records into document dictionaries and back, and gives indexed access to the
 * records of one session. Write flattens pages and positions into nested arrays, and Read rebuilds
 * them, skipping parts of the wrong shape instead of failing. GcwEditLog keeps the dictionaries as
 * they are and decodes one when it is asked for.
 */
#include "GcwEditLog.h"

#include "GAArray.h"
#include "GADoc.h"
#include "GStringPool.h"

GString GcwEditLogRecord::GetDescription(const GBuffer& language) const {
    GString text = GStringPool::GetInstance().GetString(language, fMessageID);
    return text.IsEmpty() ? fDescription : text;
}

GADict GcwEditLogRecord::Write(const GADoc& doc) const {
    GADict dict(doc);
    dict.PutInteger("MessageID", fMessageID);
    // A record without its own text stores the pool's text for its id, which GetDescription can
    // fall back on later.
    dict.PutText("Description",
                 fDescription.IsEmpty() ? GStringPool::GetInstance().GetString(fMessageID) : fDescription);
    dict.PutInteger("EditingZones", fEditingZones);
    GAArray pages(doc);
    // Each sequence becomes two numbers, first page and count: pages 0 to 2 and page 7 are stored
    // as [0 3 7 1].
    for (size_t i = 0; i < fPages.GetNumSequences(); ++i) {
        int64_t first = 0, count = 0;
        fPages.GetSequence(i, first, count);
        pages.AppendInteger(static_cast<long>(first));
        pages.AppendInteger(static_cast<long>(count));
    }
    dict.Put("Pages", pages);
    GAArray positions(doc);
    for (const GcwEditLogPosition& position : fPositions) {
        GADict entry(doc);
        entry.PutInteger("Page", position.GetPageIndex());
        GAArray rects(doc);
        for (const GRectBase<double>& r : position.GetRectangles())
            rects.Append(GAArray::FromReals(doc, {r.left, r.bottom, r.right, r.top}));
        entry.Put("Rects", rects);
        positions.Append(entry);
    }
    dict.Put("Positions", positions);
    return dict;
}

GcwEditLogRecord GcwEditLogRecord::Read(const GADict& dict) {
    GcwEditLogRecord record(static_cast<int32_t>(dict.GetIntegerValue("MessageID")),
                            static_cast<int32_t>(dict.GetIntegerValue("EditingZones")));
    record.fDescription = dict.GetTextValue("Description");
    GAArray pages;
    if (dict.GetArray("Pages", pages)) {
        // Steps by pairs, so an odd number left at the end is ignored; a negative first page or a
        // count of 0 drops only that pair.
        for (size_t i = 0; i + 1 < pages.GetSize(); i += 2) {
            long first = 0, count = 0;
            if (pages.GetInteger(i, first) && pages.GetInteger(i + 1, count) && first >= 0 && count != 0)
                record.fPages.AddSequence(first, count);
        }
    }
    GAArray positions;
    if (dict.GetArray("Positions", positions)) {
        for (size_t i = 0; i < positions.GetSize(); ++i) {
            GADict entry;
            if (!positions.GetDict(i, entry)) continue;
            std::vector<GRectBase<double>> rects;
            GAArray list;
            if (entry.GetArray("Rects", list)) {
                for (size_t k = 0; k < list.GetSize(); ++k) {
                    GAArray one;
                    std::vector<double> v;
                    // The order is left, bottom, right, top, as in Write; an entry without exactly
                    // four numbers is left out and the other rectangles stay.
                    if (list.GetArray(k, one) && one.GetReals(v) && v.size() == 4)
                        rects.emplace_back(v[0], v[1], v[2], v[3]);
                }
            }
            // A position without a page number is kept with page index -1.
            record.fPositions.emplace_back(static_cast<int32_t>(entry.GetIntegerValue("Page", -1)), std::move(rects));
        }
    }
    return record;
}

GcwEditLog::GcwEditLog(const GAArray& records) {
    for (size_t i = 0; records.IsValid() && i < records.GetSize(); ++i) {
        GADict dict;
        // An entry that is no dictionary keeps its place as an empty GADict, so log indexes stay
        // equal to array indexes.
        fRecords.push_back(records.GetDict(i, dict) ? dict : GADict());
    }
}

long GcwEditLog::GetCount() const {
    return static_cast<long>(fRecords.size());
}

bool GcwEditLog::GetRecordByIndex(long index, GcwEditLogRecord& out) const {
    // On false, out is left unchanged.
    if (index < 0 || index >= GetCount() || !fRecords[index].IsValid()) return false;
    out = GcwEditLogRecord::Read(fRecords[index]);
    return true;
}

bool GcwEditLog::GetApplicationInfoByIndex(long index, GcwApplicationInfo& out) const {
    if (index < 0 || index >= GetCount() || !fRecords[index].IsValid()) return false;
    GString shortName, longName;
    // Write and Read do not handle these two keys, so they come from the kept dictionary. The
    // short name decides the result; the long name may be missing.
    const bool has = fRecords[index].GetText("Application", shortName);
    fRecords[index].GetText("ApplicationLong", longName);
    if (!has) return false;
    out = GcwApplicationInfo(shortName, longName);
    return true;
}
