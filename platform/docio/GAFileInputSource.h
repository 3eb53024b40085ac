#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <qpdf/InputSource.hh>

// The PDF library's input from a file, read through a window of its own with positioned
// reads (pread). The library jumps about the file (cross-reference data, then object after
// object, each object's length checked by a look ahead); within the window a jump is only
// a change of position. A stdio stream, even with a large buffer, asks the kernel for the
// file position on every seek, which made one system call per object and token look-up.
//
// It behaves as the library's own file input: positions past the end are allowed and read
// nothing; a read that gets nothing leaves the position at the end of the file; a read
// error raises the library's system error. The file is read where it is at the time of
// each read (a file that grows or shrinks is seen as it is then).
//
// The window fills as the reading goes: a miss far from the window reads a small piece
// (the library looks up an object's header, then jumps over a stream's data to check its
// end: the data in between are never read), a miss where the window ends doubles the
// piece up to the whole window (a run through the file reads large pieces). The window is
// no larger than the file at the open (in whole pages): memory it could never use is not
// taken.
class GAFileInputSource : public InputSource {
public:
    // The input over the file at `path`, named `description` in the library's messages;
    // null when the file cannot be opened.
    static std::shared_ptr<GAFileInputSource> Open(const std::string& path, const std::string& description,
                                                   size_t windowSize = kDefaultWindow);
    ~GAFileInputSource() override;
    GAFileInputSource(const GAFileInputSource&) = delete;
    GAFileInputSource& operator=(const GAFileInputSource&) = delete;

    static constexpr size_t kDefaultWindow = 256 * 1024;
    // What a fill after a jump reads (at most the window).
    static constexpr size_t kFirstFill = 16 * 1024;

    // The bytes read from the file so far.
    uint64_t GetBytesRead() const { return fBytesRead; }

    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return fName; }
    qpdf_offset_t tell() override { return fPosition; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { fPosition = 0; }
    size_t read(char* buffer, size_t length) override;
    void unreadCh(char ch) override;

private:
    GAFileInputSource(int fd, const std::string& description, size_t windowSize);
    // Makes the window hold the byte at `offset` when the file has one; false at or past
    // the end of the file.
    bool Fill(qpdf_offset_t offset);
    // Reads from the file at `offset`, retrying after signals; raises the library's system
    // error on a failed read.
    size_t ReadAt(char* buffer, size_t length, qpdf_offset_t offset);
    qpdf_offset_t FileSize();

    int fFD;
    std::string fName;
    size_t fWindowSize;
    size_t fFillSize;
    std::unique_ptr<char[]> fWindow;
    qpdf_offset_t fWindowStart = 0;
    size_t fWindowLength = 0;
    qpdf_offset_t fPosition = 0;
    uint64_t fBytesRead = 0;
};
