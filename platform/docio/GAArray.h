#pragma once
#include <vector>

#include "GAObject.h"

class GADict;

// A PDF array. Indexes run from 0; an index outside raises kGAErrIndex. Typed getters
// work as GADict's. Every change marks the document dirty.
class GAArray : public GAPersistentObject {
public:
    GAArray() = default;
    explicit GAArray(const GADoc& doc, GAPersistenceType type = kDirect);
    // Views an object as an array; raises kGAErrTypeMismatch when it is none.
    explicit GAArray(const GAObject& obj);
    // A new direct array of numbers (rectangles, matrices).
    static GAArray FromReals(const GADoc& doc, const std::vector<double>& values);

    size_t GetSize() const;
    // The element (indirect references resolved).
    GAObject Get(size_t index) const;

    bool GetBoolean(size_t index, bool& out) const;
    bool GetInteger(size_t index, long& out) const;
    bool GetReal(size_t index, double& out) const;
    bool GetName(size_t index, GName& out) const;
    bool GetText(size_t index, GString& out) const;
    bool GetDict(size_t index, GADict& out) const;
    bool GetArray(size_t index, GAArray& out) const;
    // All elements as numbers; false when one is not a number.
    bool GetReals(std::vector<double>& out) const;

    void Append(const GAObject& value);
    void AppendInteger(long value);
    void AppendReal(double value);
    void AppendName(const GName& value);
    void AppendText(const GString& value);
    // Inserts before index (index == size appends).
    void Insert(size_t index, const GAObject& value);
    void Set(size_t index, const GAObject& value);
    void Remove(size_t index);
    void Clear();

private:
    void CheckIndex(size_t index, size_t limit) const;
};
