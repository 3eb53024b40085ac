#pragma once
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GEncoding.h"

// The encoding of a simple (one-byte) font: a glyph name and a Unicode value per code, made
// from a base encoding and a list of differences as a font dictionary's /Encoding gives them.
class GFSimpleEncoding : public GEncoding {
public:
    enum BaseEncoding { eNone = 0, eStandard, eWinAnsi, eMacRoman, eMacExpert, eSymbol, eZapfDingbats };

    explicit GFSimpleEncoding(BaseEncoding base = eStandard);
    // The base encoding of a PDF name ("WinAnsiEncoding", ...); eNone for others.
    static BaseEncoding BaseFromName(const std::string& name);
    static const char* BaseName(BaseEncoding base);

    const char* GetName() const override { return "FontEncoding"; }
    std::u16string Decode(const char* data, size_t size) const override;
    bool Encode(const std::u16string& text, std::string& out) const override;
    bool CanEncode(char16_t c) const override;

    BaseEncoding GetBase() const { return fBase; }
    // Replaces the glyph of a code (a /Differences entry); the Unicode value follows the name.
    void SetDifference(int code, const std::string& glyphName);
    // Sets the Unicode value of a code (from a ToUnicode map), keeping its glyph name.
    void SetUnicode(int code, char32_t unicode);
    const std::string& GetGlyphName(int code) const { return fNames[code & 0xFF]; }
    char32_t GetUnicode(int code) const { return fUnicode[code & 0xFF]; }
    // The code of a character, or -1.
    int GetCode(char32_t unicode) const;
    // The codes changed against the base, in code order.
    const std::vector<std::pair<int, std::string>>& GetDifferences() const { return fDifferences; }

private:
    BaseEncoding fBase;
    std::array<std::string, 256> fNames;
    std::array<char32_t, 256> fUnicode{};
    std::vector<std::pair<int, std::string>> fDifferences;
};

// Makes simple encodings for sets of characters.
class GFEncodingCreator {
public:
    // An encoding that holds every given character: WinAnsiEncoding as the base, characters it
    // lacks put on codes that WinAnsiEncoding leaves free (as differences). nullptr when the
    // characters do not fit into one byte.
    static std::shared_ptr<GFSimpleEncoding> Create(const std::u16string& characters);
};
