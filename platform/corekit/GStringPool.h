#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "GNonCopyable.h"
#include "GBuffer.h"
#include "GPathName.h"
#include "GString.h"

struct GStringPoolEntry {
    int32_t id;
    const char* text;
};

// The process-wide table of localised texts by numeric id. Every layer adds its own
// English table ("enUS") at start; other languages may be added from language files.
// A text is looked up in the current language, then in "enUS".
//
// The tables the layers add are static arrays of encoded bytes, some thousands of texts, of
// which a job shows a few dozen: they are kept as they are and a text is decoded the first time
// it is looked up. (Decoding them all at start cost a short job more than anything else its
// start does.) Nor are their texts copied into one table sorted by id: a look-up asks the
// tables from the one added last, skipping those whose range of ids lies apart, and finds the
// id in a table by halving (in each of its runs in id order, for a table not in id order).
// Copying and sorting some thousands of texts at every start cost more than all
// the look-ups of a job.
class GStringPool {
public:
    static GStringPool& GetInstance();

    // The language-neutral table: texts that are the same in every language (product
    // names and the like). It is looked up last and is not one of the available languages.
    static constexpr const char* cNeutral = "\x01neutral";

    // Adds or replaces texts of a language (adding the same table again changes nothing).
    void AddString(const GBuffer& language, int32_t id, const GString& text);
    // The entries' texts, and the encoding, must live as long as the process (static tables).
    void AddStrings(const GBuffer& language, const GStringPoolEntry* entries, size_t count, const GEncoding& encoding);
    void RemoveStrings(const GBuffer& language, int32_t firstId, int32_t lastId);

    // Adds or replaces one text of a language (also of the neutral table).
    void SetString(const GBuffer& language, int32_t id, const GString& text) { AddString(language, id, text); }

    // The text of the id in the current language (or "enUS", then the neutral table); empty when unknown.
    GString GetString(int32_t id) const;
    GString GetString(const GBuffer& language, int32_t id) const;
    bool HasString(int32_t id) const;

    // Kept for callers that put the tables in order before a fork: the tables are looked up
    // as they stand, and a look-up writes nothing of them but the texts it decodes, so there
    // is nothing to do.
    void OrderAll();

    GBuffer GetLanguage() const;
    void SetLanguage(const GBuffer& language);
    std::vector<GBuffer> GetAvailableLanguages() const;

    // Sets a language for the lifetime of the object and restores the previous one.
    class TempLanguageForcer : GNonCopyable {
    public:
        explicit TempLanguageForcer(const GBuffer& language);
        ~TempLanguageForcer();

    private:
        GBuffer fPrevious;
    };

private:
    // The texts of one language, in the parts added to it (defined with the pool).
    struct Part;
    struct Table;
    GStringPool();
    ~GStringPool();
    // The table of a language, made when it has none; under fLock.
    Table& TableOf(const GBuffer& language);
    // The text of an id, decoded at its first look-up; nullptr when the table has none. Under
    // fLock.
    static const GString* Find(Table& table, int32_t id);

    mutable std::mutex fLock;
    GBuffer fLanguage = "enUS";
    mutable std::map<GBuffer, std::unique_ptr<Table>> fTables;
    GBuffer fLastLanguage;  // the language last added to, and its table
    Table* fLastTable = nullptr;
};

class GStringPoolSupport {
public:
    // Adds a table of texts given in the named byte encoding (as "WinAnsiEncoding").
    static void AddStringPoolData(const char* language, const char* encoding, const GStringPoolEntry* entries,
                                  size_t count, bool unused = false);
    // Adds a whole table of English texts given in the named byte encoding.
    template <size_t N>
    static void AddEnglishTexts(const char* encoding, const GStringPoolEntry (&entries)[N]) {
        AddStringPoolData("enUS", encoding, entries, N);
    }
    // Reads the language files ("*.lng") of a folder into the pool and returns how many were
    // read. A language file is UTF-8 text: a first line "#LNG <language> <product code>
    // <version>", then one "<id><TAB><text>" line per text (text escapes \n, \t, \\). A file is
    // read when its product code is productCode (or "*") and its version lies in
    // [minVersion, maxVersion]; other files and lines that are not texts are skipped.
    // `flags` is kept for callers that pass the reading mode; it has no effect.
    static int ReadStringFiles(const GPathName& folder, const GBuffer& productCode, int32_t minVersion,
                               int32_t maxVersion, int32_t flags = 0);
    // The IETF tag of a language code: "enUS" -> "en-US", "de" -> "de"; IETF tags pass unchanged.
    static GBuffer ToIETF(const GBuffer& language);
};

// A localised text by id with parameters, resolved through the string pool when read.
class GLngString {
public:
    GLngString() = default;
    explicit GLngString(int32_t id) : fID(id) {}
    GLngString(int32_t id, std::vector<GString> params) : fID(id), fParams(std::move(params)) {}

    int32_t GetID() const { return fID; }
    const std::vector<GString>& GetParams() const { return fParams; }
    void AddParam(const GString& p) { fParams.push_back(p); }
    // Appends a further localised text to the line: GetText gives both, joined by a space.
    void AddLngString(const GLngString& next) { fFollowing.push_back(next); }
    // Appends a parameter: a text as it stands, the text of a string id in the current
    // language, or a length in points written in the user's unit (GUnitSupport's default
    // unit, with its symbol).
    void AddString(const GString& text) { fParams.push_back(text); }
    void AddStringID(int32_t id);
    void AddMeasurement(double points);
    const std::vector<GLngString>& GetFollowing() const { return fFollowing; }

    // The text in the current language with the parameters substituted; id 0 with a
    // parameter is a literal text, the parameter itself (GLngString(0, {name})).
    GString GetText() const;
    // A self-contained form that FromString turns back into the same id and parameters.
    GString ToString() const;
    // Reads the form of ToString; false when the text is not one.
    bool FromString(const GString& text);

private:
    int32_t fID = 0;
    std::vector<GString> fParams;
    std::vector<GLngString> fFollowing;
};

// Adds a table of English texts when constructed: a file-level constant of this type has
// the texts in the pool before main.
class GStringPoolRegistrar {
public:
    template <size_t N>
    GStringPoolRegistrar(const char* encoding, const GStringPoolEntry (&entries)[N]) {
        GStringPoolSupport::AddEnglishTexts(encoding, entries);
    }
};
