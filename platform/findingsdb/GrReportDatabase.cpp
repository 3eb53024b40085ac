/*
 * Stores the findings of a run: configurations, document slices with their pages, and the log
 * entries that tie an object to both. A check gets a configuration from the database and a record
 * from a slice, then logs through the record, which either extends the newest entry or adds one.
 * The database owns the configurations and slices and hands out plain pointers to them, which hold
 * until Clear or Load. Values go through shared storage on the way in, so equal ones need not be
 * kept twice. Saving, loading and copying all use the one byte form.
 */
#include "GrReportDatabase.h"

#include <algorithm>

#include "GException.h"
#include "GStream.h"
#include "GrRDBStorage.h"

const GName GrRecord::cInstances("Instances");

GrRDBSlicePage* GrRDBSliceDoc::FindSliceForPage(int32_t pageIndex) {
    auto it = fPages.find(pageIndex);
    return it == fPages.end() ? nullptr : &it->second;
}

const GrRDBSlicePage* GrRDBSliceDoc::FindSliceForPage(int32_t pageIndex) const {
    auto it = fPages.find(pageIndex);
    return it == fPages.end() ? nullptr : &it->second;
}

GrRDBSlicePage& GrRDBSliceDoc::GetOrCreateSliceForPage(int32_t pageIndex) {
    auto it = fPages.find(pageIndex);
    if (it == fPages.end()) it = fPages.emplace(pageIndex, GrRDBSlicePage(pageIndex)).first;
    return it->second;
}

// Keeps a page's reading if the slice's total of places stays within kMaxReadingPlaces. A refusal
// returns false before anything changes, so an earlier reading stays and no page is created.
bool GrRDBSliceDoc::KeepRunReading(int32_t pageIndex, std::shared_ptr<const GrRDBPageReading> reading) {
    if (!reading) return false;
    const GrRDBSlicePage* existing = FindSliceForPage(pageIndex);
    const size_t before = existing && existing->GetRunReading() ? existing->GetRunReading()->places.size() : 0;
    const size_t places = reading->places.size();
    // The page's old reading is taken off first because the new one replaces it: with 100 places
    // held, 30 of them for this page, a reading of 50 makes 120, not 150.
    if (fReadingPlaces - before + places > kMaxReadingPlaces) return false;
    fReadingPlaces = fReadingPlaces - before + places;
    GetOrCreateSliceForPage(pageIndex).SetRunReading(std::move(reading));
    return true;
}

namespace {
// The place of a signature's entry found at `present`.
GrRDBPageReading::Place PlaceOf(const GOPageSignature::Place& place, long present) {
    GrRDBPageReading::Place out;
    out.box = place.box;
    out.present = int32_t(present);
    out.found = true;
    out.boxSet = place.boxSet;
    return out;
}
}  // namespace

std::shared_ptr<GrRDBPageReading> GrRDBPageReading::OfSignature(const GOPageSignature& signature) {
    auto reading = std::make_shared<GrRDBPageReading>();
    reading->places.resize(size_t(std::max<long>(0, signature.GetCount())));
    for (size_t i = 0; i < reading->places.size(); ++i) {
        const GOPageSignature::Place place = signature.GetPlaceAtIndex(long(i));
        // An entry without a place keeps its default, so index i here still means entry i of the
        // signature.
        if (place.found) reading->places[i] = PlaceOf(place, long(i));
    }
    return reading;
}

// Gives the reading in the order of the stored signature, with places taken from the present one;
// null when the two do not match.
std::shared_ptr<GrRDBPageReading> GrRDBPageReading::OfMatch(const GOPageSignature& stored,
                                                            const GOPageSignature& present) {
    std::multimap<long, long> indexMap;  // stored position -> present positions
    if (!GOPageSignature::Match(stored, present, indexMap, true)) return nullptr;
    auto reading = std::make_shared<GrRDBPageReading>();
    reading->places.resize(size_t(std::max<long>(0, stored.GetCount())));
    for (long recorded = 0; recorded < long(reading->places.size()); ++recorded) {
        const auto range = indexMap.equal_range(recorded);
        for (auto it = range.first; it != range.second; ++it) {
            const GOPageSignature::Place place = present.GetPlaceAtIndex(it->second);
            // One stored entry may match several present ones; the first that has a place wins. If
            // none has, the entry stays at its default.
            if (!place.found) continue;
            reading->places[size_t(recorded)] = PlaceOf(place, it->second);
            break;
        }
    }
    return reading;
}

GrRecord GrRDBSliceDoc::GetRecord(GrRecordConfiguration& configuration) {
    return GrRecord(*fDatabase, configuration, fID);
}

// Logging "Font" and then "Size" for one object on one page gives a single entry with both values;
// logging "Font" again starts a second entry. Only the newest entry is looked at, so values logged
// alternately for two objects are not joined.
GrLoggedValues& GrRecord::Log(const GName& name, const GrValue& value, const GrObjectID& id, int32_t pageIndex,
                              const GRect* bbox) {
    fConfig->AddVariableName(name);
    // Join the newest occurrence when it is the same object of this configuration and
    // does not hold the name yet.
    size_t n = fDatabase->GetNumLogs();
    if (n > 0) {
        const auto& last = fDatabase->GetLog(n - 1);
        if (last.configuration == fConfig && last.sliceID == fSlice && last.values->GetPageIndex() == pageIndex &&
            last.values->GetObjectID().IsEqual(id) && !last.values->GetValue(name)) {
            GrLoggedValues& values = fDatabase->GetLogValues(n - 1);
            values.SetValue(name, fDatabase->SharedValue(value));
            // The first box given for an entry stays; later ones are ignored.
            if (bbox && !values.HasBBox()) values.SetBBox(*bbox);
            return values;
        }
    }
    GrLoggedValues& values = Log(id, pageIndex, bbox);
    values.SetValue(name, fDatabase->SharedValue(value));
    return values;
}

GrLoggedValues& GrRecord::Log(const GrObjectID& id, int32_t pageIndex, const GRect* bbox) {
    return fDatabase->AddLog(*fConfig, id, pageIndex, bbox, fSlice);
}

GrReportDatabase::GrReportDatabase() : fConfigMgr(*this) {}
GrReportDatabase::~GrReportDatabase() = default;

GrRecordConfiguration* GrReportDatabase::NewConfiguration(GrWarningLevel::Type level, bool allowSignOff) {
    return NewConfigurationWithNumber(fNextNumber, level, allowSignOff);
}

// The caller supplies a number not yet in use, since none is checked here and FindConfiguration
// returns the first match.
GrRecordConfiguration* GrReportDatabase::NewConfigurationWithNumber(uint32_t number, GrWarningLevel::Type level,
                                                                    bool allowSignOff) {
    fConfigurations.push_back(std::make_unique<GrRecordConfiguration>(number, level, allowSignOff));
    // Keeps later automatic numbers above this one: with 5 next, taking 9 makes 10 next, while
    // taking 3 leaves 5.
    if (number >= fNextNumber) fNextNumber = number + 1;
    return fConfigurations.back().get();
}

GrRecordConfiguration* GrReportDatabase::FindConfiguration(uint32_t number) const {
    for (const auto& c : fConfigurations)
        if (c->GetNumber() == number) return c.get();
    return nullptr;
}

GrLoggedValues& GrReportDatabase::AddLog(GrRecordConfiguration& configuration, const GrObjectID& id, int32_t pageIndex,
                                         const GRect* bbox, int32_t sliceID, int32_t reportContext) {
    GrLoggedValues& values = *fLogs.emplace_back(configuration, id, pageIndex, sliceID).values;
    if (bbox) values.SetBBox(*bbox);
    values.SetReportContext(reportContext);
    return values;
}

namespace {
// Whether two lists that compare equal also read and print the same: lists of flags, whole
// numbers, names and texts, and of real numbers equal bit for bit (0 and -0 compare equal).
bool Shareable(const GrNamedValues& values) {
    for (const auto& v : values) switch (v.value.GetType()) {
            case GrValue::eBool:
            case GrValue::eInt:
            case GrValue::eName:
            case GrValue::eString:
                break;
            case GrValue::eReal:
                // The second test is true only for NaN, which never equals itself and so could
                // never be found again among the recent lists.
                if (v.value.GetReal() == 0 || v.value.GetReal() != v.value.GetReal()) return false;
                break;
            default:
                return false;
        }
    return true;
}
}  // namespace

// Gives an entry its values, reusing a recent identical list where possible, so that a run of
// findings with the same values holds one list between them.
void GrReportDatabase::SetLogValues(GrLoggedValues& logged, const GrNamedValues& values) {
    if (values.empty()) return;
    // An entry that already has values is added to one by one, because sharing a list would
    // replace what it holds.
    if (!logged.GetValues().empty()) {
        logged.ReserveValues(values.size());
        for (const auto& v : values) logged.SetValue(v.name, SharedValue(v.value));
        return;
    }
    auto list = std::make_shared<GrNamedValues>();
    list->reserve(values.size());
    for (const auto& v : values) GrSetNamedValue(*list, v.name, SharedValue(v.value));
    // Such a list still goes to its entry but is kept out of the recent ones, so no other entry
    // gets it.
    if (!Shareable(*list)) {
        logged.ShareValues(std::move(list));
        return;
    }
    for (const auto& recent : fRecentValues)
        if (*recent == *list) {
            logged.ShareValues(recent);
            return;
        }
    if (fRecentValues.size() < kRecentValueLists)
        fRecentValues.push_back(list);
    else
        fRecentValues[fNextRecentValues++ % kRecentValueLists] = list;
    logged.ShareValues(std::move(list));
}

void GrReportDatabase::FinishLogging(const GRange&) {
    fFinished = true;
}

GrRDBSliceDoc* GrReportDatabase::GetRDBSliceDoc(const GString& documentPath, bool create) {
    for (const auto& s : fSlices)
        if (s->GetProcessDocPathName() == documentPath) return s.get();
    if (!create) return nullptr;
    // The id is the number of slices before this one, so the first document gets 0 and the second
    // 1.
    fSlices.push_back(std::make_unique<GrRDBSliceDoc>(*this, static_cast<int32_t>(fSlices.size()), documentPath));
    return fSlices.back().get();
}

GrRDBSliceDoc* GrReportDatabase::GetRDBSliceDoc(const GADoc& document, bool create) {
    if (!document.IsValid()) return nullptr;
    GPathName path = document.GetPathName();
    // A document without a path is keyed by its own id, which keeps several unsaved documents
    // apart. The key is worked out on each call, so a document that later gains a path is looked
    // up under a different one.
    GString key = path.IsEmpty() ? GString("memory:") + GString(document.GetID()) : path.GetDIPathString();
    return GetRDBSliceDoc(key, create);
}

GrRDBSliceDoc* GrReportDatabase::GetRDBSliceDocByID(int32_t id) const {
    for (const auto& s : fSlices)
        if (s->GetID() == id) return s.get();
    return nullptr;
}

GTable<int32_t> GrReportDatabase::GetDocSliceIDs() const {
    GTable<int32_t> ids;
    for (const auto& s : fSlices) ids.Add(s->GetID());
    return ids;
}

void GrReportDatabase::Clear() {
    // Logs go first because they refer to configurations, which the next line destroys.
    fLogs.clear();
    fConfigurations.clear();
    fSlices.clear();
    fTexts = GrTextPool();
    fRecentValues.clear();
    fNextRecentValues = 0;
    fNextNumber = 1;
    fFinished = false;
}

void GrReportDatabase::CopyFrom(const GrReportDatabase& other) {
    if (&other == this) return;
    // Copying by way of the bytes builds new configurations and slices owned by this database, and
    // carries over just what the byte form holds.
    Load(other.Save());
}

GBuffer GrReportDatabase::Save() const {
    return GrRDBStorage::Write(*this);
}

void GrReportDatabase::Load(const GBuffer& bytes) {
    // Read needs an empty database. The old content is therefore gone even if the load then fails.
    Clear();
    try {
        GrRDBStorage::Read(*this, bytes);
    } catch (...) {
        // Drops whatever was read before the failure, so the caller finds an empty database and
        // not half of one.
        Clear();
        GRethrowAsGException(kGErrBadFormat);
    }
}

void GrReportDatabase::SaveToFile(const GPathName& path) const {
    // The bytes are made before the file is opened, so a failure while writing them leaves the
    // path untouched.
    GBuffer bytes = Save();
    GFileOutStream out(path);
    out.Write(bytes.GetData(), bytes.GetSize());
    out.Close();
}

void GrReportDatabase::LoadFromFile(const GPathName& path) {
    GFileInStream in(path);
    // The whole file is read before Load clears anything, so a read error leaves the present
    // content in place.
    Load(in.ReadAll());
}
