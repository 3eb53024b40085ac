/*
 * Reads and writes the values of single entries in the older findings. GOReportRecordBase works on
 * one selected entry, fEntry, and XAReportRecord chooses it: the constructor looks up the action,
 * GetSection finds the section's array, and Set or AddEntry puts one of its dictionaries into
 * fEntry. Dictionaries and arrays are handles, so a Put changes the stored entry itself and needs
 * no later save step. Reading without a selected entry reports absence, while writing without one
 * throws, so select or add an entry before any Put.
 */
#include "XAReportRecord.h"

#include <cmath>
#include <limits>

#include "GAArray.h"
#include "GException.h"
#include "XAReportDatabase.h"

namespace {

// These keys are words, so they cannot collide with the value keys, which are decimal numbers.
const char* const kEntryVersion = "Version";
const char* const kSubRecords = "SubRecords";
const char* const kPage = "Page";
const char* const kBBox = "BBox";

// Leaves out untouched when the value does not fit, which the getters rely on to keep their output
// unchanged on failure.
bool ToInt32(long value, int32_t& out) {
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

// --- GOReportRecordBase ---

void GOReportRecordBase::RequireEntry() const {
    // Each Put and AddSubRecord calls this first, so they throw before anything is changed.
    if (!HasEntry()) throw GException(kGErrBadArgument, GString("No entry of the older findings is selected."));
}

// Tests presence only: Get can still fail on the same key when the value has another type.
bool GOReportRecordBase::Has(int32_t key) const {
    return HasEntry() && fEntry.Has(GAKey(static_cast<long>(key)));
}

bool GOReportRecordBase::Get(int32_t key, int32_t& out) const {
    long value = 0;
    // The type is tested first so that a real number counts as absent rather than being converted.
    if (!HasEntry() || !fEntry.Get(GAKey(static_cast<long>(key))).IsInteger()) return false;
    fEntry.GetInteger(GAKey(static_cast<long>(key)), value);
    return ToInt32(value, out);
}

bool GOReportRecordBase::Get(int32_t key, XAReportName& out) const {
    GName name;
    if (!HasEntry() || !fEntry.GetName(GAKey(static_cast<long>(key)), name)) return false;
    return XAReportName::FromName(name, out);
}

bool GOReportRecordBase::Get(int32_t key, XAReportReference& out) const {
    GADict reference;
    if (!HasEntry() || !fEntry.GetDict(GAKey(static_cast<long>(key)), reference)) return false;
    long page = 0;
    if (!reference.Get(kPage).IsInteger() || !reference.GetInteger(kPage, page)) return false;
    int32_t pageIndex = 0;
    // A page index is 0-based; the largest number is left out so that the page number
    // (index + 1) always exists.
    if (!ToInt32(page, pageIndex) || pageIndex < 0 || pageIndex == std::numeric_limits<int32_t>::max()) return false;
    GRect box;
    // The box is optional: unless there are exactly four finite numbers, the reference is still
    // returned, with a default box.
    const std::vector<double> numbers = reference.GetRealsValue(kBBox);
    if (numbers.size() == 4 && std::isfinite(numbers[0]) && std::isfinite(numbers[1]) && std::isfinite(numbers[2]) &&
        std::isfinite(numbers[3]))
        box = GRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    out = XAReportReference(pageIndex, box);
    return true;
}

// Reads pairs of first page and count: [0 3 7 -1] means pages 0 to 2 and everything from 7 on. One
// bad pair or an odd number of values rejects the whole array, and out is assigned only at the
// end, so it never holds half a range.
bool GOReportRecordBase::Get(int32_t key, GRange& out) const {
    GAArray array;
    if (!HasEntry() || !fEntry.GetArray(GAKey(static_cast<long>(key)), array)) return false;
    std::vector<double> numbers;
    if (!array.GetReals(numbers) || numbers.size() % 2 != 0) return false;
    GRange range;
    for (size_t i = 0; i < numbers.size(); i += 2) {
        const double first = numbers[i];
        const double count = numbers[i + 1];
        // Pages are whole numbers from 0; a count is positive, or -1 for an open end.
        if (!std::isfinite(first) || !std::isfinite(count) || first < 0 || first > 1e9 || std::floor(first) != first ||
            std::floor(count) != count || (count < 1 && count != -1) || count > 1e9)
            return false;
        // The checks above leave whole numbers of at most 1e9, which a double holds exactly, so
        // the casts lose nothing.
        range.AddSequence(static_cast<int64_t>(first), static_cast<int64_t>(count));
    }
    out = range;
    return true;
}

bool GOReportRecordBase::Get(int32_t key, GString& out) const {
    return HasEntry() && fEntry.GetText(GAKey(static_cast<long>(key)), out);
}

void GOReportRecordBase::Put(int32_t key, int32_t value) {
    RequireEntry();
    fEntry.PutInteger(GAKey(static_cast<long>(key)), value);
}

void GOReportRecordBase::Put(int32_t key, const XAReportName& value) {
    RequireEntry();
    fEntry.PutName(GAKey(static_cast<long>(key)), value.GetName());
}

void GOReportRecordBase::Put(int32_t key, const XAReportReference& value) {
    RequireEntry();
    GADict reference(fEntry.GetDoc());
    reference.PutInteger(kPage, value.GetPageIndex());
    const GRect& box = value.GetBBox();
    // The order must match the one in which Get hands the four numbers to GRect.
    reference.Put(kBBox, GAArray::FromReals(fEntry.GetDoc(), {box.left, box.bottom, box.right, box.top}));
    fEntry.Put(GAKey(static_cast<long>(key)), reference);
}

void GOReportRecordBase::Put(int32_t key, const GRange& value) {
    RequireEntry();
    GAArray array(fEntry.GetDoc());
    // Each sequence becomes two integers, the form Get reads back: first page 4 with count 2 is
    // stored as 4 2.
    for (size_t i = 0; i < value.GetNumSequences(); ++i) {
        int64_t first = 0, count = 0;
        value.GetSequence(i, first, count);
        array.AppendInteger(static_cast<long>(first));
        array.AppendInteger(static_cast<long>(count));
    }
    fEntry.Put(GAKey(static_cast<long>(key)), array);
}

void GOReportRecordBase::Put(int32_t key, const GString& value) {
    RequireEntry();
    fEntry.PutText(GAKey(static_cast<long>(key)), value);
}

// Returns 0 without an entry, which is distinct from the 1 given when Version is missing or not an
// integer.
long GOReportRecordBase::GetEntryVersion() const {
    if (!HasEntry()) return 0;
    long version = 1;
    if (fEntry.Get(kEntryVersion).IsInteger()) fEntry.GetInteger(kEntryVersion, version);
    return version;
}

long GOReportRecordBase::GetLatestReadableVersion(long readerVersion) const {
    const long version = GetEntryVersion();
    // With reader version 4, an entry of version 3 gives 3 and one of version 5 gives 0. Having no
    // entry also gives 0.
    return version >= 1 && version <= readerVersion ? version : 0;
}

// Counts array elements without checking their type, so GetSubRecord can still return false for an
// index below this count.
int32_t GOReportRecordBase::GetNumSubRecords() const {
    GAArray occurrences;
    if (!HasEntry() || !fEntry.GetArray(kSubRecords, occurrences)) return 0;
    return static_cast<int32_t>(occurrences.GetSize());
}

bool GOReportRecordBase::GetSubRecord(int32_t n, GOReportRecordBase& out) const {
    GAArray occurrences;
    if (n < 0 || !HasEntry() || !fEntry.GetArray(kSubRecords, occurrences)) return false;
    if (static_cast<size_t>(n) >= occurrences.GetSize()) return false;
    GADict occurrence;
    if (!occurrences.GetDict(static_cast<size_t>(n), occurrence)) return false;
    // Only the selected entry of out is replaced; if out is an XAReportRecord, its action stays as
    // it was.
    out.fEntry = occurrence;
    return true;
}

GOReportRecordBase GOReportRecordBase::AddSubRecord() {
    RequireEntry();
    GAArray occurrences;
    if (!fEntry.GetArray(kSubRecords, occurrences)) {
        occurrences = GAArray(fEntry.GetDoc());
        fEntry.Put(kSubRecords, occurrences);
        // Put stores a direct array inside the entry; read back the stored one.
        fEntry.GetArray(kSubRecords, occurrences);
    }
    // An empty dictionary is appended and then read back, so that values put into the returned
    // record land in the stored one. No Version is written, so it reads as version 1.
    occurrences.Append(GADict(fEntry.GetDoc()));
    GOReportRecordBase occurrence;
    occurrences.GetDict(occurrences.GetSize() - 1, occurrence.fEntry);
    return occurrence;
}

// --- XAReportRecord ---

XAReportRecord::XAReportRecord(const XAReportDatabase& database, int32_t actionID)
    : fActionID(actionID), fAction(database.FindAction(actionID)) {
    // The result is ignored on purpose: without such an entry the record simply has none selected.
    Set(actionID, 0);
}

XAReportRecord::XAReportRecord(const XAReportDatabase& database, int32_t actionID, int32_t entryIndex)
    : fActionID(actionID), fAction(database.FindAction(actionID)) {
    Set(actionID, entryIndex);
}

// Returns a default array when the action or section is missing and create is false, so callers
// test IsValid and IsNull before use. With create, a missing level is made and then read back, so
// that the returned handle is the stored array.
GAArray XAReportRecord::GetSection(int32_t section, bool create) const {
    GAArray entries;
    if (!Exists()) return entries;
    // The copy is needed because fAction is const in this method, while Put changes the
    // dictionary.
    GADict action = fAction;  // the same dictionary (a handle)
    GADict sections;
    if (!action.GetDict("Sections", sections)) {
        if (!create) return entries;
        action.Put("Sections", GADict(action.GetDoc()));
        action.GetDict("Sections", sections);
    }
    if (!sections.GetArray(GAKey(static_cast<long>(section)), entries) && create) {
        sections.Put(GAKey(static_cast<long>(section)), GAArray(fAction.GetDoc()));
        sections.GetArray(GAKey(static_cast<long>(section)), entries);
    }
    return entries;
}

int32_t XAReportRecord::GetNumEntries(int32_t section) const {
    const GAArray entries = GetSection(section, false);
    return entries.IsValid() && !entries.IsNull() ? static_cast<int32_t>(entries.GetSize()) : 0;
}

bool XAReportRecord::Set(int32_t section, int32_t index) {
    // Cleared first, so that a failed selection cannot leave the previous entry to be read or
    // overwritten by mistake.
    fEntry = GADict();
    const GAArray entries = GetSection(section, false);
    if (index < 0 || !entries.IsValid() || entries.IsNull() || static_cast<size_t>(index) >= entries.GetSize())
        return false;
    return entries.GetDict(static_cast<size_t>(index), fEntry);
}

int32_t XAReportRecord::AddEntry(int32_t section, long version) {
    if (!Exists())
        throw GException(kGErrBadArgument, GString("The older findings hold no record of action ") +
                                               GString(std::to_string(fActionID)) + GString("."));
    // Creates the section on first use, so only the action itself has to exist beforehand.
    GAArray entries = GetSection(section, true);
    GADict entry(fAction.GetDoc());
    entry.PutInteger("Version", version);
    entries.Append(entry);
    const int32_t index = static_cast<int32_t>(entries.GetSize()) - 1;
    // Selects the stored entry by reading it back, so the Put calls that follow fill it. In a
    // section that held 3 entries, the new index is 3.
    entries.GetDict(static_cast<size_t>(index), fEntry);
    return index;
}
