/*
 * Walks a list of parameter rows to fill, store, load and compare the parameters of a profile
 * item, so that all four passes agree on keys and kinds. Each pass picks the typed getter or
 * setter from the row's kind. Filling covers every row, while the dictionary passes and the
 * comparison skip rows that are not marked as stored. Only loading depends on row order, because a
 * carried value passes from one row to the next.
 */
#include "GpetParameterTable.h"

#include <type_traits>

#include "GOVisitorSettings.h"
#include "GpetProfileItem.h"

namespace {

GString TextOf(const char* utf8) {
    return GString(utf8 ? utf8 : "");
}

// One number field serves three kinds: for a bool row 1.0 gives true, for a long row 3.0 gives 3,
// and a double row takes it unchanged. Text leaves the switch and is built by the last return.
GValue DefaultOf(const GpetParameterRow& row) {
    switch (row.kind) {
        case GpetParameterKind::kBool:
            return GValue(row.number != 0.0);
        case GpetParameterKind::kLong:
            return GValue(long(row.number));
        case GpetParameterKind::kDouble:
            return GValue(row.number);
        case GpetParameterKind::kText:
            break;
    }
    return GValue(TextOf(row.text));
}

// The values a read starts from: the carry-over variables of each kind.
struct CarryOver {
    // One variable per kind lives for a single Read call, so a text row between two long rows does
    // not disturb the carried number.
    bool flag = false;
    long number = 0;
    double real = 0.0;
    GString text;
};

// Reads one key into the value holder of its kind; the holder keeps what it had when the key is
// missing or of another type.
template <typename T>
void ReadInto(const GOPDFDict& dict, long key, T& holder) {
    if constexpr (std::is_same_v<T, bool>)
        dict.GetBoolean(GAKey(key), holder);
    else if constexpr (std::is_same_v<T, long>)
        dict.GetInteger(GAKey(key), holder);
    else if constexpr (std::is_same_v<T, double>)
        dict.GetReal(GAKey(key), holder);
    else {
        static_assert(std::is_same_v<T, GString>, "a parameter holds a flag, a whole number, a real or a text");
        dict.GetText(GAKey(key), holder);
    }
}

// Reads the row with the value it takes when the key is missing: the carry-over variable itself
// for a carry-over row, else a fresh holder that starts at the value the rule names.
template <typename T>
void ReadRow(GpetProfileItem& item, const GOPDFDict& dict, const GpetParameterRow& row, GpetMissingKey rule, T& carried,
             const T& zero, const T& held, const T& fallback) {
    // With two carry-over long rows, a dictionary that holds 7 for the first and lacks the second
    // gives both parameters 7.
    if (rule == GpetMissingKey::kCarryOver) {
        ReadInto(dict, row.key, carried);
        item.SetParameter(row.key, GValue(carried));
        return;
    }
    // A separate holder keeps this row's value out of the carry-over variable, so later carry-over
    // rows do not see it.
    T value = rule == GpetMissingKey::kKeep ? held : rule == GpetMissingKey::kDefault ? fallback : zero;
    ReadInto(dict, row.key, value);
    item.SetParameter(row.key, GValue(value));
}

}  // namespace

double GpetRealParameter(const GpetProfileItem& item, long key) {
    const GValue* value = item.GetParameter(key);
    // There is no conversion: a whole number stored under the key also reads as 0.0.
    return value && value->GetType() == GValue::kDouble ? value->GetDouble() : 0.0;
}

// The search is linear and the first row wins if a key is listed twice. The pointer refers into
// the table's own rows, so it must not outlive the table.
const GpetParameterRow* GpetParameterTable::Find(long key) const {
    for (const GpetParameterRow& row : fRows)
        if (row.key == key) return &row;
    return nullptr;
}

void GpetParameterTable::SetDefaults(GpetProfileItem& item) const {
    for (const GpetParameterRow& row : fRows) item.SetParameter(row.key, DefaultOf(row));
}

void GpetParameterTable::Write(const GpetProfileItem& item, GOPDFDict& dict) const {
    for (const GpetParameterRow& row : fRows) {
        if (!row.stored) continue;
        const GAKey key(row.key);
        switch (row.kind) {
            case GpetParameterKind::kBool:
                dict.PutBoolean(key, item.GetBoolParameter(row.key));
                break;
            case GpetParameterKind::kLong:
                dict.PutInteger(key, item.GetLongParameter(row.key));
                break;
            case GpetParameterKind::kDouble:
                dict.PutReal(key, GpetRealParameter(item, row.key));
                break;
            case GpetParameterKind::kText:
                dict.PutText(key, item.GetStringParameter(row.key));
                break;
        }
    }
}

void GpetParameterTable::Read(GpetProfileItem& item, const GOPDFDict& dict) const {
    CarryOver carried;
    const long version = item.GetLatestReadableVersion(dict);
    for (const GpetParameterRow& row : fRows) {
        // A row with sinceVersion 3 is passed over for a version 2 dictionary, which leaves both
        // the item's value and the carried value alone.
        if (!row.stored || row.sinceVersion > version) continue;
        // A rule set on the row wins over the table's rule, which serves only rows marked
        // kTableRule.
        const GpetMissingKey rule = row.missing == GpetMissingKey::kTableRule ? fOptions.rule : row.missing;
        switch (row.kind) {
            case GpetParameterKind::kBool:
                ReadRow(item, dict, row, rule, carried.flag, false, item.GetBoolParameter(row.key), row.number != 0.0);
                break;
            case GpetParameterKind::kLong:
                ReadRow(item, dict, row, rule, carried.number, 0L, item.GetLongParameter(row.key), long(row.number));
                break;
            case GpetParameterKind::kDouble:
                ReadRow(item, dict, row, rule, carried.real, 0.0, GpetRealParameter(item, row.key), row.number);
                break;
            case GpetParameterKind::kText:
                ReadRow(item, dict, row, rule, carried.text, GString(), item.GetStringParameter(row.key),
                        TextOf(row.text));
                break;
        }
    }
}

bool GpetParameterTable::Equal(const GpetProfileItem& item, const GpetProfileItem& other) const {
    for (const GpetParameterRow& row : fRows) {
        if (!row.stored) continue;
        switch (row.kind) {
            case GpetParameterKind::kBool:
                if (item.GetBoolParameter(row.key) != other.GetBoolParameter(row.key)) return false;
                break;
            case GpetParameterKind::kLong:
                if (item.GetLongParameter(row.key) != other.GetLongParameter(row.key)) return false;
                break;
            case GpetParameterKind::kDouble:
                // Doubles are compared exactly, so a rounding difference makes the items unequal.
                // A double absent from both items reads as 0.0 twice and counts as equal.
                if (GpetRealParameter(item, row.key) != GpetRealParameter(other, row.key)) return false;
                break;
            case GpetParameterKind::kText:
                if (item.GetStringParameter(row.key) != other.GetStringParameter(row.key)) return false;
                break;
        }
    }
    return true;
}
