#pragma once
#include <string>

#include "GBuffer.h"

// A byte encoding of Unicode text. Texts are held as UTF-16 code units inside GString;
// an encoding turns bytes into them and back.
class GEncoding {
public:
    virtual ~GEncoding() = default;
    virtual const char* GetName() const = 0;
    // Decodes bytes into UTF-16 code units.
    virtual std::u16string Decode(const char* data, size_t size) const = 0;
    // Encodes UTF-16 text; returns true when every character could be encoded
    // (characters that cannot are written as '?').
    virtual bool Encode(const std::u16string& text, std::string& out) const = 0;
    // True when the character has a code in this encoding.
    virtual bool CanEncode(char16_t c) const;

    // The encoding of the given name ("UTF-8", "WinAnsiEncoding", "PDFDocEncoding", ...), or nullptr.
    static const GEncoding* GetByName(const std::string& name);
};

// One-byte encodings defined by a table of 256 code points (0xFFFF: no character).
class GTableEncoding : public GEncoding {
public:
    GTableEncoding(const char* name, const char16_t* table);
    const char* GetName() const override { return fName; }
    std::u16string Decode(const char* data, size_t size) const override;
    bool Encode(const std::u16string& text, std::string& out) const override;
    bool CanEncode(char16_t c) const override;
    char16_t ToUnicode(unsigned char code) const { return fTable[code]; }
    // The byte for a character, or -1.
    int FromUnicode(char16_t c) const;

private:
    const char* fName;
    const char16_t* fTable;
};

class GUTF8Encoding : public GEncoding {
public:
    static const GUTF8Encoding& GetInstance();
    const char* GetName() const override { return "UTF-8"; }
    std::u16string Decode(const char* data, size_t size) const override;
    bool Encode(const std::u16string& text, std::string& out) const override;
};

// The platform's byte encoding of file names and console text: UTF-8 here.
class GPlatformEncoding : public GUTF8Encoding {
public:
    static const GPlatformEncoding& GetInstance();
    const char* GetName() const override { return "Platform"; }
};

class GASCIIEncoding : public GEncoding {
public:
    static const GASCIIEncoding& GetInstance();
    const char* GetName() const override { return "ASCII"; }
    std::u16string Decode(const char* data, size_t size) const override;
    bool Encode(const std::u16string& text, std::string& out) const override;
    bool CanEncode(char16_t c) const override { return c < 0x80; }
};

// 16-bit Unicode as big-endian bytes (the PDF text-string form). Decoding skips a leading BOM.
class GUnicodeEncoding : public GEncoding {
public:
    static const GUnicodeEncoding& GetInstance();
    const char* GetName() const override { return "Unicode"; }
    std::u16string Decode(const char* data, size_t size) const override;
    bool Encode(const std::u16string& text, std::string& out) const override;
    bool CanEncode(char16_t) const override { return true; }
};

class GWinAnsiEncoding {
public:
    static const GTableEncoding& GetInstance();
};
class GPDFDocEncoding {
public:
    static const GTableEncoding& GetInstance();
};
class GLatin1Encoding {
public:
    static const GTableEncoding& GetInstance();
};
class GMacRomanEncoding {
public:
    static const GTableEncoding& GetInstance();
};
class GStandardEncoding {
public:
    static const GTableEncoding& GetInstance();
};

// Appends the one-byte codes of `text` to `out`, each code from codeOf(char16_t); a
// negative code (not encodable) is written as '?'. False when one was not encodable.
template <class CodeOf>
bool GEncodeBytes(const std::u16string& text, std::string& out, CodeOf codeOf) {
    bool complete = true;
    for (char16_t c : text) {
        int code = codeOf(c);
        if (code < 0) {
            complete = false;
            code = '?';
        }
        out.push_back(static_cast<char>(code));
    }
    return complete;
}

// UTF-8 <-> UTF-16 helpers used throughout.
std::u16string GUTF8ToUTF16(const std::string& utf8);
std::string GUTF16ToUTF8(const std::u16string& utf16);
// The code point at s[i]: a surrogate pair is read whole (i moves to its second unit), a
// lone surrogate gives U+FFFD.
char32_t GUTF16CodePointAt(const std::u16string& s, size_t& i);
// Appends the UTF-8 bytes of code point cp.
void GAppendUTF8(std::string& out, char32_t cp);
