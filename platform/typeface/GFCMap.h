#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A character map of a composite font or a ToUnicode map: code-space ranges that split a
// string into character codes, and the mappings of codes to CIDs or to Unicode text.
// Predefined maps are read by name from the "CMap" resource folder (directly or in one of
// its character-collection sub-folders), embedded ones from their stream data.
class GFCMap {
public:
    // Parses CMap data; names in "usecmap" are loaded as predefined maps. Never throws for
    // bad data: what cannot be read is left out (a map without code spaces reads 2-byte codes).
    static std::shared_ptr<GFCMap> Parse(const std::string& data, int depth = 0);
    // A predefined map by name ("Identity-H", "UniJIS-UCS2-H", ...), cached; nullptr when unknown.
    static std::shared_ptr<const GFCMap> GetPredefined(const std::string& name);

    const std::string& GetName() const { return fName; }
    int GetWMode() const { return fWMode; }
    bool IsIdentity() const { return fIdentity; }
    // The character collection the map's CIDs belong to (its CIDSystemInfo; empty texts and
    // a supplement of -1 when the map does not say), and the map it is built on ("usecmap").
    const std::string& GetRegistry() const { return fRegistry; }
    const std::string& GetOrdering() const { return fOrdering; }
    int GetSupplement() const { return fSupplement; }
    const std::string& GetUseCMapName() const { return fUseCMap; }

    // Reads the next character code of a string at pos; advances pos by the code's length
    // (at least one byte) and returns the code and its length in bytes.
    uint32_t NextCode(std::string_view bytes, size_t& pos, int* length = nullptr) const;
    // The CID of a code (0 when the map does not cover it).
    uint32_t GetCID(uint32_t code, int length) const;
    // The Unicode text (UTF-16) of a code; empty when unmapped.
    std::u16string GetUnicode(uint32_t code, int length) const;
    bool HasUnicodeMappings() const { return !fUnicode.empty(); }
    // Every code with its length, for maps that give Unicode; used to encode text back.
    const std::map<std::pair<int, uint32_t>, std::u16string>& GetUnicodeMappings() const { return fUnicode; }
    // Adds a code-space range (codes of `length` bytes from lo to hi).
    void AddCodeSpace(int length, uint32_t lo, uint32_t hi) { fCodeSpaces.push_back({length, lo, hi}); }

private:
    struct CodeSpace {
        int length;
        uint32_t lo, hi;
    };
    struct CIDRange {
        int length;
        uint32_t lo, hi, cid;
        bool operator<(const CIDRange& o) const { return length != o.length ? length < o.length : lo < o.lo; }
    };
    void Merge(const GFCMap& base);
    void Finish();

    std::string fName;
    int fWMode = 0;
    std::string fRegistry, fOrdering, fUseCMap;
    int fSupplement = -1;
    bool fIdentity = false;
    std::vector<CodeSpace> fCodeSpaces;
    std::vector<CIDRange> fCIDRanges;
    uint32_t fMaxSpan = 0;
    std::map<std::pair<int, uint32_t>, std::u16string> fUnicode;
};
