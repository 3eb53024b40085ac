#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "GBuffer.h"

// A name: an interned byte string. Two names made from the same bytes anywhere in the
// process are equal, and compare in constant time. Used for PDF names, dictionary keys
// and identifiers. Names are never destroyed, so constants may be made before main.
class GName {
public:
    GName();
    GName(const char* text);
    GName(const char* data, size_t size);
    GName(const std::string& text);
    explicit GName(const GBuffer& bytes) : GName(bytes.GetData(), bytes.GetSize()) {}

    const char* GetString() const { return fName->c_str(); }
    const std::string& Str() const { return *fName; }
    GBuffer GetBuffer() const { return GBuffer(*fName); }
    size_t GetLength() const { return fName->size(); }
    bool IsEmpty() const { return fName->empty(); }

    bool operator==(const GName& o) const { return fName == o.fName; }
    bool operator!=(const GName& o) const { return fName != o.fName; }
    // Ordering by the bytes, so that ordered containers of names are stable across runs.
    bool operator<(const GName& o) const { return fName != o.fName && *fName < *o.fName; }
    size_t Hash() const { return std::hash<const void*>()(fName); }

private:
    const std::string* fName;
};

struct GNameHash {
    size_t operator()(const GName& n) const { return n.Hash(); }
};

namespace std {
template <>
struct hash<GName> {
    size_t operator()(const GName& n) const { return n.Hash(); }
};
}  // namespace std
