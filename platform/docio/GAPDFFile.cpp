/*
 * Reads, overwrites and measures a document file on disk by its path. Each call opens the file
 * anew, so no handle stays open between calls; the only state carried along is the write position,
 * which the caller sets before Write and which Write advances. Input streams own a separate file
 * handle and outlive the object that made them.
 */
#include "GAPDFFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "GException.h"

int64_t GAPDFFile::GetLength() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(fPath.Path(), ec);
    if (ec) throw GException(kGErrFileRead, {fPath.GetNativeString()});
    return static_cast<int64_t>(size);
}

namespace {
// The bytes of a file from an offset on, read in place.
class FileTailInStream : public GInStream {
public:
    FileTailInStream(const GPathName& path, int64_t offset)
        : fPath(path), fOffset(offset), fIn(path.Path(), std::ios::binary) {
        if (!fIn) throw GException(kGErrFileRead, {path.GetNativeString()});
        fIn.seekg(offset);
    }
    size_t Read(void* data, size_t size) override {
        // A read past the end delivers what is left and sets the stream's fail state, so gcount
        // tells the real number of bytes and later reads give 0 until Reset.
        fIn.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
        return static_cast<size_t>(fIn.gcount());
    }
    bool Reset() override {
        // The fail state must go first: seekg does nothing on a failed stream.
        fIn.clear();
        fIn.seekg(fOffset);
        return static_cast<bool>(fIn);
    }
    bool IsEOF() const override { return fIn.eof() || fIn.peek() == std::ifstream::traits_type::eof(); }
    // The clone opens the file itself and starts at fOffset, not at the current read position.
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<FileTailInStream>(fPath, fOffset); }

private:
    GPathName fPath;
    int64_t fOffset;
    mutable std::ifstream fIn;
};
}  // namespace

std::unique_ptr<GInStream> GAPDFFile::CreateInStream(int64_t offset) const {
    // An offset equal to the length is allowed and gives an empty stream.
    if (offset < 0 || offset > GetLength())
        throw GException(kGErrBadArgument, {GString("file offset ") + GString(static_cast<long>(offset))});
    return std::make_unique<FileTailInStream>(fPath, offset);
}

void GAPDFFile::Write(const GBuffer& data) {
    // Opening with in and out together keeps the existing contents; out alone would truncate the
    // file.
    std::fstream out(fPath.Path(), std::ios::binary | std::ios::in | std::ios::out);
    if (!out || fWritePosition < 0) throw GException(kGErrFileWrite, {fPath.GetNativeString()});
    out.seekp(fWritePosition);
    out.write(data.GetData(), static_cast<std::streamsize>(data.GetSize()));
    // Closing flushes the buffer, so a failed flush shows in the test below and the position moves
    // only after success.
    out.close();
    if (!out) throw GException(kGErrFileWrite, {fPath.GetNativeString()});
    fWritePosition += static_cast<int64_t>(data.GetSize());
}

std::vector<int64_t> GAPDFFile::GetUpdateSizes() const {
    std::ifstream in(fPath.Path(), std::ios::binary);
    if (!in) throw GException(kGErrFileRead, {fPath.GetNativeString()});
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int64_t> sizes;
    size_t start = 0;
    for (size_t pos = bytes.find("%%EOF"); pos != std::string::npos; pos = bytes.find("%%EOF", pos + 5)) {
        size_t end = pos + 5;
        if (end < bytes.size() && bytes[end] == '\r') ++end;
        if (end < bytes.size() && bytes[end] == '\n') ++end;
        // A marker counts only where a section ends: at the end of the file, or before the
        // next section's first object.
        sizes.push_back(static_cast<int64_t>(end - start));
        // With a marker at 995 and a line feed after it, end is 1001: the first section has 1001
        // bytes and the next is measured from 1001.
        start = end;
    }
    if (start < bytes.size()) {
        // Bytes after the last marker (a file without a final marker): one more section.
        if (sizes.empty() || bytes.find_first_not_of(" \t\r\n\f", start) != std::string::npos)
            sizes.push_back(static_cast<int64_t>(bytes.size() - start));
        else
            sizes.back() += static_cast<int64_t>(bytes.size() - start);
    }
    return sizes;
}
