/*
 * Wraps a qpdf array handle with index checks, typed reading and tracking of changes. The Append
 * methods all go through Insert, which checks the array, the value, its document and the index
 * before it touches the handle; the typed getters go through GetTyped, which tests the size and
 * type first. FromReals fills its new array directly, with number objects shared through a small
 * cache per thread. Each changing method calls MarkDirty after the handle has been changed.
 */
#include "GAArray.h"

#include <cstdint>
#include <cstring>

#include "GADict.h"
#include "GADocioErrors.h"
#include "GAString.h"

GAArray::GAArray(const GADoc& doc, GAPersistenceType type) : GAPersistentObject(doc, QPDFObjectHandle::newArray()) {
    ApplyPersistence(type);
}

GAArray::GAArray(const GAObject& obj) : GAPersistentObject(obj) {
    RequireType(kGAArray);
}

namespace {
// The numbers of the arrays that FromReals makes, shared between the arrays: the same box or
// matrix set on every page of a long document would otherwise hold a number object of some
// 200 bytes per item and page. A number object never changes (an array item is replaced, not
// changed), and these are direct, so an array that holds one writes its value as any other.
// The last few values made are kept, per thread.
QPDFObjectHandle SharedReal(double value) {
    constexpr size_t kKept = 16;
    struct Kept {
        uint64_t bits = 0;
        QPDFObjectHandle number;
    };
    // Per thread, so that neither the slots nor the handles in them need a lock.
    thread_local Kept kept[kKept];
    thread_local size_t next = 0;
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value, "a double is 64 bits");
    // Values are compared by their bits, not as doubles: 0.0 and -0.0 stay different numbers, and
    // a NaN would match itself.
    std::memcpy(&bits, &value, sizeof bits);
    // An unused slot has bits 0, the same as the value 0.0, so only the test of the handle tells
    // it from a real entry.
    for (Kept& k : kept)
        if (k.number.isInitialized() && k.bits == bits) return k.number;
    Kept& k = kept[next];
    // The slots are refilled in turn: the seventeenth different value replaces the first, even if
    // that one was used a moment ago.
    next = (next + 1) % kKept;
    k.bits = bits;
    k.number = GANumber(value).GetHandle();
    return k.number;
}
}  // namespace

GAArray GAArray::FromReals(const GADoc& doc, const std::vector<double>& values) {
    GAArray a(doc);
    GADocioGuard([&] {
        for (double v : values) a.fHandle.appendItem(SharedReal(v));
        return 0;
    });
    a.MarkDirty();
    return a;
}

size_t GAArray::GetSize() const {
    // An array that wraps nothing counts as empty, so the typed getters return false for it and
    // Get raises the index error.
    if (!IsValid()) return 0;
    return GADocioGuard([&] { return static_cast<size_t>(fHandle.getArrayNItems()); });
}

// The limit is exclusive and chosen by the caller: the size for an existing element, the size + 1
// for Insert, which may also point just past the end. The message reports the actual size, not the
// limit.
void GAArray::CheckIndex(size_t index, size_t limit) const {
    if (index >= limit)
        throw GException(kGAErrIndex, {GString(static_cast<long>(index)), GString(static_cast<long>(GetSize()))});
}

GAObject GAArray::Get(size_t index) const {
    CheckIndex(index, GetSize());
    // CheckIndex has held the index below the item count, which qpdf gives as an int, so the cast
    // loses nothing.
    return GADocioGuard([&] { return GAObject(fDoc, fHandle.getArrayItem(static_cast<int>(index))); });
}

namespace {
// Reads the element when it exists and `test` accepts it; otherwise leaves out unchanged.
template <typename T, typename Test, typename Read>
bool GetTyped(const GAArray& array, size_t index, T& out, Test test, Read read) {
    if (index >= array.GetSize()) return false;
    GAObject v = array.Get(index);
    if (!(v.*test)()) return false;
    out = read(v);
    return true;
}
}  // namespace

bool GAArray::GetBoolean(size_t index, bool& out) const {
    return GetTyped(*this, index, out, &GAObject::IsBoolean, [](const GAObject& v) { return v.GetBoolean(); });
}

bool GAArray::GetInteger(size_t index, long& out) const {
    return GetTyped(*this, index, out, &GAObject::IsInteger, [](const GAObject& v) { return v.GetInteger(); });
}

bool GAArray::GetReal(size_t index, double& out) const {
    return GetTyped(*this, index, out, &GAObject::IsNumber, [](const GAObject& v) { return v.GetReal(); });
}

bool GAArray::GetName(size_t index, GName& out) const {
    return GetTyped(*this, index, out, &GAObject::IsName, [](const GAObject& v) { return v.GetName(); });
}

bool GAArray::GetText(size_t index, GString& out) const {
    return GetTyped(*this, index, out, &GAObject::IsString, [](const GAObject& v) { return v.GetText(); });
}

bool GAArray::GetDict(size_t index, GADict& out) const {
    return GetTyped(*this, index, out, &GAObject::IsDict, [](const GAObject& v) { return GADict(v); });
}

bool GAArray::GetArray(size_t index, GAArray& out) const {
    return GetTyped(*this, index, out, &GAObject::IsArray, [](const GAObject& v) { return GAArray(v); });
}

bool GAArray::GetReals(std::vector<double>& out) const {
    // Collected in a local vector so that out stays as it was when an element is no number. An
    // empty array succeeds and gives an empty vector.
    std::vector<double> values;
    const size_t n = GetSize();
    for (size_t i = 0; i < n; ++i) {
        double d = 0;
        if (!GetReal(i, d)) return false;
        values.push_back(d);
    }
    out = std::move(values);
    return true;
}

void GAArray::Append(const GAObject& value) {
    Insert(GetSize(), value);
}

void GAArray::AppendInteger(long value) {
    Append(GANumber(value));
}

void GAArray::AppendReal(double value) {
    Append(GANumber(value));
}

void GAArray::AppendName(const GName& value) {
    Append(GAName(value));
}

void GAArray::AppendText(const GString& value) {
    Append(GAString(value));
}

void GAArray::Insert(size_t index, const GAObject& value) {
    // Needed before the index check: the size of an array that wraps nothing is 0, so index 0
    // would pass as an append.
    if (!IsValid()) throw GException(kGAErrObject, {GString("an array that wraps nothing cannot be changed")});
    if (!value.IsValid()) throw GException(kGAErrObject, {GString("an invalid object cannot be put into an array")});
    RequireSameDocument(value);
    CheckIndex(index, GetSize() + 1);
    GADocioGuard([&] {
        if (index == static_cast<size_t>(fHandle.getArrayNItems()))
            fHandle.appendItem(value.GetHandle());
        else
            fHandle.insertItem(static_cast<int>(index), value.GetHandle());
        return 0;
    });
    MarkDirty();
}

void GAArray::Set(size_t index, const GAObject& value) {
    if (!value.IsValid()) throw GException(kGAErrObject, {GString("an invalid object cannot be put into an array")});
    RequireSameDocument(value);
    // This also stops an array that wraps nothing, because with a size of 0 no index is in range.
    CheckIndex(index, GetSize());
    GADocioGuard([&] {
        fHandle.setArrayItem(static_cast<int>(index), value.GetHandle());
        return 0;
    });
    MarkDirty();
}

void GAArray::Remove(size_t index) {
    CheckIndex(index, GetSize());
    GADocioGuard([&] {
        fHandle.eraseItem(static_cast<int>(index));
        return 0;
    });
    MarkDirty();
}

void GAArray::Clear() {
    if (!IsValid()) return;
    GADocioGuard([&] {
        // Empties the array object in place instead of making a new one, so other handles to the
        // same array see it empty as well.
        fHandle.setArrayFromVector({});
        return 0;
    });
    MarkDirty();
}
