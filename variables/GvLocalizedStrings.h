#pragma once
#include <utility>
#include <vector>

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include "GBuffer.h"
#include "GString.h"

// A text in several languages: ordered (language tag, text) entries. Tags are kept in IETF
// form ("en-US"); an empty tag marks a text without language.
class GvLocalizedStrings {
public:
    struct Entry {
        GString language;
        GString text;
        bool operator==(const Entry& o) const { return language == o.language && text == o.text; }
    };

    const std::vector<Entry>& GetEntries() const { return fEntries; }
    bool IsEmpty() const { return fEntries.empty(); }
    void Clear() { fEntries.clear(); }

    // The best text for the string pool's current language.
    GString GetText() const;
    // The best entry's text for a language; empty for an empty list.
    GString GetTextForLanguage(const GString& language) const;
    // Replaces every entry by one for the current language.
    void SetText(const GString& text);
    // Reads an element: its "lang" attribute (any namespace) and its text.
    void ReadElement(const xmlNode* element);
    // Writes one element per entry, with "xml:lang" when the tag is not empty.
    void WriteElements(xmlTextWriterPtr writer, const char* elementName) const;

    bool operator==(const GvLocalizedStrings& o) const { return fEntries == o.fEntries; }
    bool operator!=(const GvLocalizedStrings& o) const { return !(*this == o); }

private:
    friend void SetLocalizedText(GvLocalizedStrings& list, const GString& language, const GString& text);
    std::vector<Entry> fEntries;
};

// Normalises the tag, then replaces the text of the entry with exactly that tag or appends one.
void SetLocalizedText(GvLocalizedStrings& list, const GString& language, const GString& text);
// A language tag in the stored form: four-character codes without "-" become IETF tags.
GString NormalizeLanguageTag(const GString& language);
// The string pool's current language as an IETF tag.
GString GetCurrentLanguageTag();
// Scores an element's "lang" against the current language (6 best ... 1) and takes its
// text when the score beats bestScore.
void ChooseLocalizedElementText(const xmlNode* element, int& bestScore, GString& text);
