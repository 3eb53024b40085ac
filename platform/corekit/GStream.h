#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "GBuffer.h"
#include "GNonCopyable.h"
#include "GPathName.h"

// Byte input stream. Read returns the number of bytes read; 0 at the end.
class GInStream : GNonCopyable {
public:
    virtual ~GInStream() = default;
    virtual size_t Read(void* data, size_t size) = 0;
    // Back to the first byte; false when the stream cannot go back.
    virtual bool Reset() { return false; }
    virtual bool IsEOF() const = 0;
    // Skips up to count bytes; returns the number skipped.
    virtual size_t Skip(size_t count);
    // Reads exactly size bytes or raises GException kGErrStreamEnd.
    void ReadFully(void* data, size_t size);
    // Reads everything that is left.
    GBuffer ReadAll();
    // A new independent stream over the same bytes from the start, or nullptr when not possible.
    virtual std::unique_ptr<GInStream> Clone() const { return nullptr; }
};

// Byte output stream. Write returns the number of bytes written.
class GOutStream : GNonCopyable {
public:
    virtual ~GOutStream() = default;
    virtual size_t Write(const GBuffer& data) { return Write(data.GetData(), data.GetSize()); }
    virtual size_t Write(const void* data, size_t size) = 0;
    virtual void Flush() {}
    virtual bool Reset() { return false; }
    // Writes count zero bytes.
    virtual size_t Skip(size_t count);
    size_t Write(const char* text) { return Write(text, std::char_traits<char>::length(text)); }
};

class GMemoryInStream : public GInStream {
public:
    explicit GMemoryInStream(GBuffer data) : fData(std::move(data)) {}
    size_t Read(void* data, size_t size) override;
    bool Reset() override {
        fPos = 0;
        return true;
    }
    bool IsEOF() const override { return fPos >= fData.GetSize(); }
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<GMemoryInStream>(fData); }
    const GBuffer& GetData() const { return fData; }

private:
    GBuffer fData;
    size_t fPos = 0;
};

class GMemoryOutStream : public GOutStream {
public:
    size_t Write(const void* data, size_t size) override;
    using GOutStream::Write;
    bool Reset() override {
        fData.Clear();
        return true;
    }
    const GBuffer& GetData() const { return fData; }
    GBuffer TakeData() {
        GBuffer d = std::move(fData);
        fData.Clear();
        return d;
    }

private:
    GBuffer fData;
};

class GFileInStream : public GInStream {
public:
    // Raises GException kGErrFileNotFound / kGErrFileRead when the file cannot be opened.
    explicit GFileInStream(const GPathName& path);
    ~GFileInStream() override;
    size_t Read(void* data, size_t size) override;
    bool Reset() override;
    bool IsEOF() const override;
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<GFileInStream>(fPath); }

private:
    GPathName fPath;
    std::FILE* fFile = nullptr;
};

class GFileOutStream : public GOutStream {
public:
    // Creates or truncates (append = false) the file; raises kGErrFileWrite on failure.
    explicit GFileOutStream(const GPathName& path, bool append = false);
    ~GFileOutStream() override;
    size_t Write(const void* data, size_t size) override;
    using GOutStream::Write;
    void Flush() override;
    void Close();

private:
    GPathName fPath;
    std::FILE* fFile = nullptr;
};

// A window of another stream: bytes [offset, offset + length) of it (length -1: to its end).
class GPartialInStream : public GInStream {
public:
    GPartialInStream(GInStream& source, size_t offset, int64_t length = -1);
    size_t Read(void* data, size_t size) override;
    bool Reset() override;
    bool IsEOF() const override;

private:
    GInStream& fSource;
    size_t fOffset;
    int64_t fLength;
    size_t fPos = 0;
    bool fPositioned = false;
};

// Joins an input stream to an output stream through a filter: everything read from the
// source passes the filter's Process before it is written.
class GStreamFilter {
public:
    virtual ~GStreamFilter() = default;
    virtual GBuffer Process(const GBuffer& input) = 0;
    virtual GBuffer Finish() { return GBuffer(); }
};

class GStreamSupport {
public:
    // Copies everything from in to out; returns the byte count.
    static size_t CopyStream(GInStream& in, GOutStream& out);
    static size_t CopyStream(GInStream& in, GOutStream& out, GStreamFilter& filter);
};

// Reads the remaining bytes of a stream through a filter into an output stream.
class GInStreamConnector {
public:
    GInStreamConnector(GInStream& in, GOutStream& out) : fIn(in), fOut(out) {}
    size_t Connect() { return GStreamSupport::CopyStream(fIn, fOut); }
    size_t Connect(GStreamFilter& filter) { return GStreamSupport::CopyStream(fIn, fOut, filter); }

private:
    GInStream& fIn;
    GOutStream& fOut;
};

// Quoted-string text streams used by preference and settings files.
class GText2BinStream {
public:
    explicit GText2BinStream(GOutStream& out) : fOut(out) {}
    // Writes "text" with \\, \" and control characters escaped.
    void WriteQuotedString(const GBuffer& text);
    void WriteString(const GBuffer& text) { fOut.Write(text); }
    void WriteEOL() { fOut.Write("\n", 1); }

private:
    GOutStream& fOut;
};

class GBin2TextStream {
public:
    explicit GBin2TextStream(GInStream& in) : fIn(in) {}
    // Reads a quoted string as written by GText2BinStream; false at the end or on a malformed string.
    bool ReadQuotedString(GBuffer& out);
    // Skips blanks (space, tab, CR, LF).
    void SkipChars();
    // Reads up to the end of the line (without it); false at the end.
    bool ReadLine(GBuffer& out);
    int Peek();
    int Get();

private:
    GInStream& fIn;
    int fPeeked = -2;
};
