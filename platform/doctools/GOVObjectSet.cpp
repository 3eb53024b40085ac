/*
 * Numbers the objects of one scope as consecutive bits and does set algebra on them in 64-bit
 * words. BitOf and RefOf convert between an object and its bit. Bits of the last word beyond the
 * scope's size must stay zero, because counting, listing and comparing sets read whole words.
 */
#include "GOVObjectSet.h"

#include <tuple>

// The document sorts first through its page index of -1; within a page, the enum values put the
// page before its annotations and those before its content.
bool GOVObjectRef::operator<(const GOVObjectRef& o) const {
    return std::make_tuple(pageIndex, int32_t(kind), index) < std::make_tuple(o.pageIndex, int32_t(o.kind), o.index);
}

long GOVScopeExtent::BitOf(const GOVObjectRef& ref) const {
    switch (ref.kind) {
        case GOVObjectKind::kDocument:
            return IsDocument() ? 0 : -1;
        case GOVObjectKind::kPage:
            return !IsDocument() && ref.pageIndex == pageIndex ? 0 : -1;
        case GOVObjectKind::kAnnotation:
            if (IsDocument() || ref.pageIndex != pageIndex || ref.index < 0 || ref.index >= numAnnotations) return -1;
            return 1 + ref.index;
        case GOVObjectKind::kContent:
            if (IsDocument() || ref.pageIndex != pageIndex || ref.index < 0 || ref.index >= numContents) return -1;
            return 1 + numAnnotations + ref.index;
    }
    return -1;
}

// Inverse of BitOf for bits below GetSize, which the caller must ensure. With 2 annotations, bit 2
// gives annotation 1 and bit 3 gives content object 0.
GOVObjectRef GOVScopeExtent::RefOf(size_t bit) const {
    if (IsDocument()) return GOVObjectRef::Document();
    if (bit == 0) return GOVObjectRef::Page(pageIndex);
    if (bit <= size_t(numAnnotations)) return GOVObjectRef::Annotation(pageIndex, long(bit) - 1);
    return GOVObjectRef::Content(pageIndex, long(bit) - 1 - numAnnotations);
}

// Rounds up to whole words: 64 objects take one word, 65 take two.
GOVObjectSet::GOVObjectSet(const GOVScopeExtent& extent) : fExtent(extent), fBits((extent.GetSize() + 63) / 64, 0) {}

GOVObjectSet GOVObjectSet::All(const GOVScopeExtent& extent) {
    GOVObjectSet s(extent);
    for (auto& w : s.fBits) w = ~uint64_t(0);
    s.ClearTail();
    return s;
}

void GOVObjectSet::ClearTail() {
    size_t size = fExtent.GetSize();
    // A size of 70 keeps the low 6 bits of the second word. Multiples of 64 are skipped because
    // their mask would be zero and wipe a full word.
    if (size % 64 != 0 && !fBits.empty()) fBits.back() &= (uint64_t(1) << (size % 64)) - 1;
}

bool GOVObjectSet::Contains(const GOVObjectRef& ref) const {
    long bit = fExtent.BitOf(ref);
    return bit >= 0 && ContainsBit(size_t(bit));
}

void GOVObjectSet::Add(const GOVObjectRef& ref) {
    long bit = fExtent.BitOf(ref);
    if (bit >= 0) SetBit(size_t(bit), true);
}

void GOVObjectSet::Remove(const GOVObjectRef& ref) {
    long bit = fExtent.BitOf(ref);
    if (bit >= 0) SetBit(size_t(bit), false);
}

size_t GOVObjectSet::Count() const {
    size_t n = 0;
    for (uint64_t w : fBits) n += size_t(__builtin_popcountll(w));
    return n;
}

std::vector<GOVObjectRef> GOVObjectSet::GetObjects() const {
    std::vector<GOVObjectRef> out;
    for (size_t w = 0; w < fBits.size(); ++w) {
        uint64_t bits = fBits[w];
        // Takes the lowest set bit and then clears it, so the loop runs once per member and in
        // scope order. The zero test also matters because __builtin_ctzll is undefined for 0.
        while (bits) {
            int b = __builtin_ctzll(bits);
            out.push_back(fExtent.RefOf(w * 64 + size_t(b)));
            bits &= bits - 1;
        }
    }
    return out;
}

GOVObjectSet& GOVObjectSet::UnionWith(const GOVObjectSet& other) {
    // Extents include the object counts, so sets of one page taken before and after its number of
    // objects changed do not combine.
    if (other.fExtent != fExtent) return *this;
    for (size_t i = 0; i < fBits.size(); ++i) fBits[i] |= other.fBits[i];
    return *this;
}

GOVObjectSet& GOVObjectSet::IntersectWith(const GOVObjectSet& other) {
    if (other.fExtent != fExtent) {
        for (auto& w : fBits) w = 0;
        return *this;
    }
    for (size_t i = 0; i < fBits.size(); ++i) fBits[i] &= other.fBits[i];
    return *this;
}

GOVObjectSet& GOVObjectSet::Complement() {
    for (auto& w : fBits) w = ~w;
    // The inversion also sets the unused high bits of the last word, which would otherwise count
    // as members.
    ClearTail();
    return *this;
}
