#pragma once
#include <cstddef>
#include <utility>

// The enum-to-value mappings of the visitors (a device family to its component count, a page
// box to a renderer option, a flag to its name) are written as tables of key/value rows;
// GOVLookup finds a key's value in such a table.

template <class T>
struct GOVLookupFallback {
    using Type = T;
};

// The value of the first row whose key equals `key`; `fallback` when no row holds it.
template <class Key, class Value, size_t N, class Arg>
Value GOVLookup(const std::pair<Key, Value> (&rows)[N], const Arg& key,
                const typename GOVLookupFallback<Value>::Type& fallback) {
    for (const std::pair<Key, Value>& row : rows)
        if (row.first == key) return row.second;
    return fallback;
}
