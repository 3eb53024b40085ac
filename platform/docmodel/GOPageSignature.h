#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GBuffer.h"
#include "GGeometry.h"

class GOContent;
class GOContentObject;

// A fingerprint of a page's objects, so that objects named by position at one time can be
// found again after the page changed: one entry per content object (in the page-wide
// numbering of GOContent::Flatten) and then one per annotation. An entry holds the object's
// class, its box on the page and a key made of both (and the text of texts).
// A signature made from a content also knows the objects themselves (GetObjectAtIndex); one
// read back from storage knows only the entries.
class GOPageSignature {
public:
    enum EntryKind { eContentObject = 0, eAnnotation = 1 };
    struct Entry {
        EntryKind kind = eContentObject;
        uint32_t classBits = 0;
        uint64_t key = 0;
        GRect box;
        bool hasBox = false;
    };

    GOPageSignature() = default;
    GOPageSignature(const GOContent& content, const std::vector<GRect>& annotationRects = {});

    bool IsValid() const { return fValid; }
    long GetCount() const { return long(fEntries.size()); }
    const Entry& GetEntry(long i) const { return fEntries[size_t(i)]; }
    // The content object at an index of this signature (null for annotations, indices out of
    // range and signatures read back from storage).
    GOContentObject* GetObjectAtIndex(long index) const;
    // The box on the page of the entry at an index; false when it has none.
    bool GetBoxAtIndex(long index, GRect& box) const;
    // Where a report places the object of the entry at an index: an annotation by its
    // rectangle; a content object only when it is a painted element (text, path, clip path,
    // clip text, image, form, shading), by the box each element class answers on the page
    // (an empty box for one without extent). Only a signature made from a content knows its
    // objects; for others (and indices out of range) nothing is found.
    struct Place {
        GRect box;
        bool found = false;
        bool boxSet = false;  // box is set (an annotation without a box has none)
    };
    Place GetPlaceAtIndex(long index) const;

    // Finds the entries of a stored signature in a present one: for each stored index the
    // present indices of the same object (equal keys, in page order; then, for what is left, the
    // same class with nearly the same box). Returns false when either signature is invalid.
    static bool Match(const GOPageSignature& stored, const GOPageSignature& present, std::multimap<long, long>& out,
                      bool unused = false);
    bool Match(const GOPageSignature& stored, std::multimap<long, long>& out, bool unused = false) const {
        return Match(stored, *this, out, unused);
    }

    // Storage form (text) and back; a damaged text gives an invalid signature.
    GBuffer Serialize() const;
    // The same entries in a compact binary form, less than half the text's size, for what a
    // run keeps in memory (a signature for each page that findings name): it reads back
    // (Deserialize) to the very entries the text reads back to. The text where a box value is
    // beyond what the compact form holds exactly.
    GBuffer SerializeCompact() const;
    // Reads either form; a damaged one gives an invalid signature.
    static GOPageSignature Deserialize(const GBuffer& data);
    // The number of entries the storage form's heading names (-1 for a text without one),
    // read without reading the entries.
    static long StoredCount(const GBuffer& data);
    // Writes a box value of the storage form at `first` (room up to `last`) as printf's %.3f
    // writes it (std::to_chars' fixed form with three decimals); gives the end of what it wrote.
    static char* WriteBoxValue(char* first, char* last, double value);

private:
    bool fValid = false;
    std::vector<Entry> fEntries;
    std::vector<GOContentObject*> fObjects;
};
