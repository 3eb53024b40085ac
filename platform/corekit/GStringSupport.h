#pragma once
#include "GContainers.h"
#include "GString.h"

// Lists of texts kept in one text ("a, b, c").
class GStringSupport {
public:
    // The pieces of the text between separators, unchanged (an empty text gives no pieces;
    // "a," gives "a" and an empty piece).
    static GTable<GString> SeparatedStringToStringTable(const GString& text, char16_t separator = u',');
    // Strips leading and trailing white space from every entry.
    static void StripEntries(GTable<GString>& entries);
};

// A comma-separated list of texts matched by containment: an entry matches a text when the
// text contains it. A list that has an empty entry matches every text. Matching is
// case-sensitive unless ignoreCase is given.
class GTextListCondition {
public:
    explicit GTextListCondition(const GString& list, bool ignoreCase = false);

    // Whether the text contains one of the entries.
    bool ContainsAny(const GString& text) const;
    // The non-empty entries.
    const GTable<GString>& GetEntries() const { return fEntries; }
    bool HasEmptyEntry() const { return fHasEmpty; }
    // No entries at all (an empty entry counts as one).
    bool IsEmpty() const { return fEntries.IsEmpty() && !fHasEmpty; }

private:
    GTable<GString> fEntries;
    bool fHasEmpty = false;
    bool fIgnoreCase;
};
