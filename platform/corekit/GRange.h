#pragma once
#include <cstdint>
#include <vector>

#include "GString.h"

// A set of whole numbers written as sequences (first, count): page ranges, id filters.
// Text form: comma-separated items "n", "a-b", "a-" (open end), blanks ignored; numbers
// are 1-based in text when offset is 1 (page ranges shown to users) and as they are with 0.
// An open end is kept as count -1 and resolved against a maximum with Resolve.
class GRange {
public:
    GRange() = default;
    GRange(int64_t first, int64_t count) { AddSequence(first, count); }
    // From text; an invalid text gives an empty range (use Set to learn the error).
    explicit GRange(const GString& text, int offset = 0) { Set(text, offset); }

    // Reads text; returns 0 when valid, else an error code: 1 a character that is not allowed,
    // 2 a sequence whose end lies before its start, 3 a number out of range.
    int Set(const GString& text, int offset = 0);
    GString ToString(int offset = 0, const GString& separator = GString(","),
                     const GString& rangeSeparator = GString("-")) const;
    // Like ToString but writes at most maxSequences sequences followed by "…".
    GString ToCompactString(size_t maxSequences) const;

    void AddSequence(int64_t first, int64_t count);  // count -1: open end
    void Add(int64_t value) { AddSequence(value, 1); }
    void AddRange(const GRange& other);
    void Clear() { fSequences.clear(); }

    bool IsEmpty() const { return fSequences.empty(); }
    // 1 when the value is in the range, 0 otherwise.
    int IsInRange(int64_t value) const;
    size_t GetNumSequences() const { return fSequences.size(); }
    bool GetSequence(size_t index, int64_t& first, int64_t& count) const;
    // Number of values (-1 when open-ended).
    int64_t GetCount() const;
    // Open ends closed at maximum (inclusive); values above it dropped.
    GRange Resolve(int64_t maximum) const;
    std::vector<int64_t> GetValues() const;  // only for closed ranges

    // Containment of this range in other: 0 this is a proper part of other, 1 the two hold
    // the same values, 2 this holds a value that other lacks.
    int PartialOrderLessThan(const GRange& other) const;

    bool operator==(const GRange& o) const { return fSequences == o.fSequences; }
    bool operator!=(const GRange& o) const { return !(*this == o); }

private:
    struct Seq {
        int64_t first;
        int64_t count;
        bool operator==(const Seq& o) const { return first == o.first && count == o.count; }
    };
    void Normalise();
    std::vector<Seq> fSequences;
};
