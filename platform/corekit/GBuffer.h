#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A byte buffer: the base framework's carrier for raw bytes, encoded texts,
// preference keys and stream data.
class GBuffer {
public:
    GBuffer() = default;
    GBuffer(const char* text) : fData(text ? text : "") {}
    GBuffer(const char* data, size_t size) : fData(data, size) {}
    GBuffer(const void* data, size_t size) : fData(static_cast<const char*>(data), size) {}
    GBuffer(std::string data) : fData(std::move(data)) {}
    GBuffer(std::string_view data) : fData(data) {}
    // The decimal text of a number.
    explicit GBuffer(long value) : fData(std::to_string(value)) {}

    static const GBuffer cEmptyBuffer;

    const char* GetData() const { return fData.data(); }
    char* GetData() { return fData.data(); }
    const uint8_t* GetBytes() const { return reinterpret_cast<const uint8_t*>(fData.data()); }
    size_t GetSize() const { return fData.size(); }
    size_t GetLength() const { return fData.size(); }
    bool IsEmpty() const { return fData.empty(); }
    const std::string& Str() const { return fData; }
    std::string& Str() { return fData; }
    std::string_view View() const { return fData; }

    void Set(const char* data, size_t size) { fData.assign(data, size); }
    void Set(const char* text) { fData.assign(text ? text : ""); }
    void Set(const std::string& data) { fData = data; }
    void Set(long value) { fData = std::to_string(value); }
    void Append(const char* data, size_t size) { fData.append(data, size); }
    void Append(const GBuffer& other) { fData.append(other.fData); }
    void Append(char c) { fData.push_back(c); }
    void Clear() { fData.clear(); }
    void Resize(size_t size) { fData.resize(size); }
    void Reserve(size_t size) { fData.reserve(size); }

    // Numbers in the buffer's text. On failure the result is 0 and *ok (when given) false.
    double GetReal(bool* ok = nullptr) const;
    int32_t GetInt32(bool* ok = nullptr) const;
    uint32_t GetUInt32(bool* ok = nullptr) const;
    int64_t GetInt64(bool* ok = nullptr) const;

    // Position of the first occurrence of sub at or after start, or -1.
    long FindSubBuffer(const GBuffer& sub, size_t start = 0) const;
    bool StartsWith(const GBuffer& prefix) const { return fData.compare(0, prefix.GetSize(), prefix.fData) == 0; }
    GBuffer SubBuffer(size_t start, size_t length = std::string::npos) const {
        return GBuffer(fData.substr(start, length));
    }

    char operator[](size_t i) const { return fData[i]; }
    char& operator[](size_t i) { return fData[i]; }
    GBuffer& operator+=(const GBuffer& other) {
        fData += other.fData;
        return *this;
    }
    GBuffer& operator+=(const char* text) {
        fData += text;
        return *this;
    }
    friend GBuffer operator+(GBuffer a, const GBuffer& b) {
        a += b;
        return a;
    }
    bool operator==(const GBuffer& o) const { return fData == o.fData; }
    bool operator!=(const GBuffer& o) const { return fData != o.fData; }
    bool operator<(const GBuffer& o) const { return fData < o.fData; }
    bool operator==(const char* text) const { return fData == (text ? text : ""); }
    bool operator!=(const char* text) const { return !(*this == text); }

private:
    std::string fData;
};

struct GBufferHash {
    size_t operator()(const GBuffer& b) const { return std::hash<std::string>()(b.Str()); }
};

// Hex text of bytes (upper case unless lowerCase) and back; decoding skips white space
// and fails (returns false) on any other non-hex character or an odd digit count.
GBuffer GHexEncode(const GBuffer& data, bool lowerCase = false);
bool GHexDecode(const GBuffer& hex, GBuffer& out);
