#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "GBuffer.h"
#include "GEncoding.h"

// The base framework's text: 16-bit Unicode, made from and turned into bytes of any
// encoding. Placeholders "%1" to "%9" are filled by SubstituteParams.
class GString {
public:
    GString() = default;
    // Text in the platform encoding (UTF-8).
    GString(const char* utf8);
    GString(const std::string& utf8);
    GString(const char* data, size_t size, const GEncoding& encoding);
    GString(const GBuffer& bytes, const GEncoding& encoding);
    GString(const char16_t* text) : fText(text ? text : u"") {}
    GString(std::u16string text) : fText(std::move(text)) {}
    explicit GString(long value);
    explicit GString(int value) : GString(static_cast<long>(value)) {}
    // A real number in the shortest form that keeps six significant digits ("%g").
    explicit GString(double value);

    static const GString cEmptyString;
    static GString FromUTF8(const std::string& utf8) { return GString(utf8); }

    // The text in an encoding. Returns 1 when every character was encoded, 0 otherwise.
    int GetBuffer(GBuffer& out, const GEncoding& encoding) const;
    GBuffer GetBuffer(const GEncoding& encoding) const;
    GBuffer GetBuffer() const { return GBuffer(GetUTF8()); }
    std::string GetUTF8() const;
    const std::u16string& GetUnicode() const { return fText; }
    std::u16string& GetUnicode() { return fText; }

    size_t GetLength() const { return fText.size(); }
    bool IsEmpty() const { return fText.empty(); }
    char16_t operator[](size_t i) const { return fText[i]; }
    void Clear() { fText.clear(); }

    // Numbers in the text; on failure 0 and *ok false.
    int32_t GetInt32(bool* ok = nullptr) const;
    double GetReal(bool* ok = nullptr) const;
    void Set(long value) { *this = GString(value); }
    void Set(double value, int precision = 6);
    void SetWithHighPrecision(double value) { Set(value, 15); }

    // Replaces "%1" … "%9" by the parameters (missing ones stay as they are). "%%" stays.
    GString& SubstituteParams(const std::vector<GString>& params);
    GString& SubstituteParams(const GString& p1);
    GString& SubstituteParams(const GString& p1, const GString& p2);
    GString& SubstituteParams(const GString& p1, const GString& p2, const GString& p3);

    GString& ToUpper();
    GString& ToLower();
    GString& Trim();
    // Position of the first occurrence at or after start, or -1.
    long Find(const GString& sub, size_t start = 0) const;
    long Find(char16_t c, size_t start = 0) const;
    bool StartsWith(const GString& prefix) const;
    bool EndsWith(const GString& suffix) const;
    // Replaces every occurrence; returns the number of replacements.
    int Replace(const GString& from, const GString& to);
    GString SubString(size_t start, size_t length = std::u16string::npos) const;
    // Case-insensitive comparison (ASCII and Latin-1 letters fold).
    int CompareNoCase(const GString& other) const;

    GString& Append(const GString& other) {
        fText += other.fText;
        return *this;
    }
    GString& Append(char16_t c) {
        fText.push_back(c);
        return *this;
    }
    GString& operator+=(const GString& other) { return Append(other); }
    friend GString operator+(GString a, const GString& b) {
        a += b;
        return a;
    }
    bool operator==(const GString& o) const { return fText == o.fText; }
    bool operator!=(const GString& o) const { return fText != o.fText; }
    bool operator<(const GString& o) const { return fText < o.fText; }

private:
    std::u16string fText;
};

struct GStringHash {
    size_t operator()(const GString& s) const { return std::hash<std::u16string>()(s.GetUnicode()); }
};
