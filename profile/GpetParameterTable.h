#pragma once
#include <initializer_list>
#include <vector>

class GOPDFDict;
class GpetProfileItem;

// The value kind of an item parameter: how it is stored in the item and in the item dictionary.
enum class GpetParameterKind { kBool, kLong, kDouble, kText };

// What a key reads as when a stored item dictionary lacks it or holds a value of another type.
enum class GpetMissingKey {
    kTableRule,  // the rule of the row's table
    kCarryOver,  // the value read for the previous carry-over key of the same kind (zero before the first)
    kKeep,       // the value the item holds (its default after SetDefaults)
    kZero,       // false, 0, 0.0 or the empty text
    kDefault,    // the row's default
};

// One parameter of an item: its key, kind and default, how a missing key reads, and whether the
// item dictionary holds it at all (some parameters only carry a default).
struct GpetParameterRow {
    long key;
    GpetParameterKind kind;
    double number;     // the default of a bool (0 or 1), long or double parameter
    const char* text;  // the default of a text parameter (UTF-8)
    GpetMissingKey missing;
    bool stored;
    long sinceVersion;  // read only from dictionaries of this item format or later
};

constexpr GpetParameterRow GpetBoolRow(long key, bool value, GpetMissingKey missing = GpetMissingKey::kTableRule) {
    return {key, GpetParameterKind::kBool, value ? 1.0 : 0.0, "", missing, true, 1};
}
constexpr GpetParameterRow GpetLongRow(long key, long value, GpetMissingKey missing = GpetMissingKey::kTableRule) {
    return {key, GpetParameterKind::kLong, double(value), "", missing, true, 1};
}
constexpr GpetParameterRow GpetRealRow(long key, double value, GpetMissingKey missing = GpetMissingKey::kTableRule) {
    return {key, GpetParameterKind::kDouble, value, "", missing, true, 1};
}
constexpr GpetParameterRow GpetTextRow(long key, const char* value,
                                       GpetMissingKey missing = GpetMissingKey::kTableRule) {
    return {key, GpetParameterKind::kText, 0.0, value, missing, true, 1};
}
// A parameter that only carries its default: SetDefaults stores it, the item dictionary does
// not hold it.
constexpr GpetParameterRow GpetDefaultOnly(GpetParameterRow row) {
    row.stored = false;
    return row;
}

// The double parameter under the key; 0.0 when the item holds no double there.
double GpetRealParameter(const GpetProfileItem& item, long key);

// A parameter added in a later item format: dictionaries of older formats leave it as it is
// (the item derives its value).
constexpr GpetParameterRow GpetSinceVersion(long version, GpetParameterRow row) {
    row.sinceVersion = version;
    return row;
}

// The parameters of an item, listed once: SetDefaults, WriteParameters, ReadParameters and, where
// the item compares all of them, IsEqualTo of GpetProfileItem are driven from it. The rows are
// read in their order (which matters for carry-over keys); each stored row is written with the
// typed put of its kind.
class GpetParameterTable {
public:
    struct Options {
        // How a missing key of a row without a rule of its own reads.
        GpetMissingKey rule = GpetMissingKey::kCarryOver;
        // Whether the item's IsEqualTo compares every stored parameter.
        bool comparesAll = false;
    };

    GpetParameterTable() = default;
    GpetParameterTable(std::initializer_list<GpetParameterRow> rows) : fRows(rows) {}
    GpetParameterTable(std::initializer_list<GpetParameterRow> rows, Options options)
        : fRows(rows), fOptions(options) {}
    GpetParameterTable(std::initializer_list<GpetParameterRow> rows, GpetMissingKey rule)
        : fRows(rows), fOptions{rule, false} {}
    GpetParameterTable(std::vector<GpetParameterRow> rows, Options options)
        : fRows(std::move(rows)), fOptions(options) {}

    const std::vector<GpetParameterRow>& Rows() const { return fRows; }
    const Options& GetOptions() const { return fOptions; }
    bool ComparesAll() const { return fOptions.comparesAll; }
    // The row of the key; null when the table has none.
    const GpetParameterRow* Find(long key) const;

    // Stores the default of every row.
    void SetDefaults(GpetProfileItem& item) const;
    // Puts every stored row's parameter under its key with the put of the row's kind.
    void Write(const GpetProfileItem& item, GOPDFDict& dict) const;
    // Reads every stored row's key in table order with the get of the row's kind and stores it.
    void Read(GpetProfileItem& item, const GOPDFDict& dict) const;
    // Whether both items hold the same value of every stored row.
    bool Equal(const GpetProfileItem& item, const GpetProfileItem& other) const;

private:
    std::vector<GpetParameterRow> fRows;
    Options fOptions;
};
