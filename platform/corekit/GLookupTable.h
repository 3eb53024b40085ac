#pragma once
#include <cstddef>
#include <utility>

// Mappings from an enum to a text or another enum are written as tables of key/value rows;
// GLookup finds a key's value in such a table, GLookupKey the key of a value.

template <class T>
struct GLookupFallback {
    using Type = T;
};

// The value of the first row whose key equals `key`; `fallback` when no row holds it.
template <class Key, class Value, size_t N, class Arg>
Value GLookup(const std::pair<Key, Value> (&rows)[N], const Arg& key,
              const typename GLookupFallback<Value>::Type& fallback) {
    for (const std::pair<Key, Value>& row : rows)
        if (row.first == key) return row.second;
    return fallback;
}

// The row whose key equals `key`; null when no row holds it.
template <class Key, class Value, size_t N, class Arg>
const std::pair<Key, Value>* GLookupRow(const std::pair<Key, Value> (&rows)[N], const Arg& key) {
    for (const std::pair<Key, Value>& row : rows)
        if (row.first == key) return &row;
    return nullptr;
}
