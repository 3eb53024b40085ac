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

// UTF-8 <-> UTF-16 helpers used throughout.
std::u16string GUTF8ToUTF16(const std::string& utf8);
std::string GUTF16ToUTF8(const std::u16string& utf16);
