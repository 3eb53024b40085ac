#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Object identities and object sets of the selection engine.
//
// The objects a table of visitors can select live in scopes. The document scope holds one
// object, the document itself (document-level checks and fixes act on it). Each page is a
// scope of its own holding the page, its annotations (by their index in the page's /Annots
// array) and its content objects (by their content position: the index of the object in the
// pre-order walk of the page's parsed content, objects inside forms included). Fonts are not
// objects of their own: they are reached through the text objects that use them.
//
// A GOVObjectSet is a subset of one scope, kept as a bit set in the scope's order:
// bit 0 the scope's own object (document or page), then the annotations, then the content
// objects. Sets of the same scope combine by union, intersection and complement (relative
// to the scope).

enum class GOVObjectKind : int32_t {
    kDocument = 0,
    kPage = 1,
    kAnnotation = 2,
    kContent = 3,
};

// One object: its kind, the index of its page (-1 for the document) and its index among the
// annotations or content objects of that page (-1 for the document and for a page).
struct GOVObjectRef {
    GOVObjectKind kind = GOVObjectKind::kDocument;
    long pageIndex = -1;
    long index = -1;

    static GOVObjectRef Document() { return {GOVObjectKind::kDocument, -1, -1}; }
    static GOVObjectRef Page(long page) { return {GOVObjectKind::kPage, page, -1}; }
    static GOVObjectRef Annotation(long page, long i) { return {GOVObjectKind::kAnnotation, page, i}; }
    static GOVObjectRef Content(long page, long i) { return {GOVObjectKind::kContent, page, i}; }

    bool operator==(const GOVObjectRef& o) const {
        return kind == o.kind && pageIndex == o.pageIndex && index == o.index;
    }
    bool operator!=(const GOVObjectRef& o) const { return !(*this == o); }
    bool operator<(const GOVObjectRef& o) const;
};

// The extent of one scope: which page (-1 = the document scope) and how many annotations and
// content objects it holds.
struct GOVScopeExtent {
    long pageIndex = -1;
    long numAnnotations = 0;
    long numContents = 0;

    bool IsDocument() const { return pageIndex < 0; }
    size_t GetSize() const { return 1 + size_t(numAnnotations) + size_t(numContents); }
    bool operator==(const GOVScopeExtent& o) const {
        return pageIndex == o.pageIndex && numAnnotations == o.numAnnotations && numContents == o.numContents;
    }
    bool operator!=(const GOVScopeExtent& o) const { return !(*this == o); }
    // The bit position of an object of this scope, or -1 when it does not belong to it.
    long BitOf(const GOVObjectRef& ref) const;
    GOVObjectRef RefOf(size_t bit) const;
};

class GOVObjectSet {
public:
    // An empty set of the document scope (its bits sized like every other set of that extent).
    GOVObjectSet() : GOVObjectSet(GOVScopeExtent()) {}
    // An empty set of the scope.
    explicit GOVObjectSet(const GOVScopeExtent& extent);

    static GOVObjectSet None(const GOVScopeExtent& extent) { return GOVObjectSet(extent); }
    static GOVObjectSet All(const GOVScopeExtent& extent);

    const GOVScopeExtent& GetExtent() const { return fExtent; }

    bool Contains(const GOVObjectRef& ref) const;
    // Adds or removes an object; objects of another scope are ignored.
    void Add(const GOVObjectRef& ref);
    void Remove(const GOVObjectRef& ref);
    bool ContainsBit(size_t bit) const { return bit < fExtent.GetSize() && (fBits[bit >> 6] >> (bit & 63)) & 1u; }
    void SetBit(size_t bit, bool on) {
        if (bit >= fExtent.GetSize()) return;
        if (on)
            fBits[bit >> 6] |= uint64_t(1) << (bit & 63);
        else
            fBits[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
    }

    bool ContainsScopeObject() const { return ContainsBit(0); }
    bool ContainsAnnotation(long i) const { return i >= 0 && i < fExtent.numAnnotations && ContainsBit(1 + size_t(i)); }
    bool ContainsContent(long i) const {
        return i >= 0 && i < fExtent.numContents && ContainsBit(1 + size_t(fExtent.numAnnotations) + size_t(i));
    }

    size_t Count() const;
    bool IsEmpty() const { return Count() == 0; }
    // The objects of the set in scope order.
    std::vector<GOVObjectRef> GetObjects() const;

    // Set algebra; the other set must be of the same scope (a set of another scope counts
    // as empty there).
    GOVObjectSet& UnionWith(const GOVObjectSet& other);
    GOVObjectSet& IntersectWith(const GOVObjectSet& other);
    GOVObjectSet& Complement();

    bool operator==(const GOVObjectSet& o) const { return fExtent == o.fExtent && fBits == o.fBits; }
    bool operator!=(const GOVObjectSet& o) const { return !(*this == o); }

private:
    void ClearTail();

    GOVScopeExtent fExtent;
    std::vector<uint64_t> fBits;
};
