#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

// Mappings from an enum to a text or another enum are written as tables of key/value rows;
// GLookupRow finds the row of a key, GLookup the value of a key with a fallback.

// The first row whose key equals `key`; null when no row holds it.
template <class Key, class Value, size_t N, class Arg>
const std::pair<Key, Value>* GLookupRow(const std::pair<Key, Value> (&rows)[N], const Arg& key) {
    for (const std::pair<Key, Value>& row : rows)
        if (row.first == key) return &row;
    return nullptr;
}

// The value of the first row whose key equals `key`; `fallback` when no row holds it (the
// fallback takes the table's value type: it is not deduced).
template <class Key, class Value, size_t N, class Arg>
Value GLookup(const std::pair<Key, Value> (&rows)[N], const Arg& key, const std::common_type_t<Value>& fallback) {
    const std::pair<Key, Value>* row = GLookupRow(rows, key);
    return row ? row->second : fallback;
}
