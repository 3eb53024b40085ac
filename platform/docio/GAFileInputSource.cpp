#include "GAFileInputSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <qpdf/QPDFExc.hh>

std::shared_ptr<GAFileInputSource> GAFileInputSource::Open(const std::string& path, const std::string& description,
                                                           size_t windowSize) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    return std::shared_ptr<GAFileInputSource>(new GAFileInputSource(fd, description, windowSize));
}

namespace {
// A window larger than the file would stay unused past the file's end, yet its size in
// fresh memory counts all the same where memory comes in huge pages (an input's child): no
// larger than the file as it is at the open, in whole pages. (A file that grows after it
// is read in more pieces.)
size_t WindowFor(int fd, size_t windowSize) {
    windowSize = std::max<size_t>(windowSize, 1);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return windowSize;
    constexpr size_t kPage = 4096;
    const uint64_t size = (uint64_t(st.st_size) + kPage) / kPage * kPage;
    return size < windowSize ? size_t(size) : windowSize;
}
}  // namespace

GAFileInputSource::GAFileInputSource(int fd, const std::string& description, size_t windowSize)
    : fFD(fd),
      fName(description),
      fWindowSize(WindowFor(fd, windowSize)),
      fFillSize(std::min(kFirstFill, fWindowSize)),
      // Left uninitialised: only what a read put there is ever looked at, and the pages of
      // the window that a small file never reaches are then never touched.
      fWindow(new char[fWindowSize]) {}

GAFileInputSource::~GAFileInputSource() {
    ::close(fFD);
}

qpdf_offset_t GAFileInputSource::FileSize() {
    struct stat st;
    if (::fstat(fFD, &st) != 0)
        throw QPDFExc(qpdf_e_system, fName, "", fPosition, std::string("size of the file: ") + std::strerror(errno));
    return static_cast<qpdf_offset_t>(st.st_size);
}

size_t GAFileInputSource::ReadAt(char* buffer, size_t length, qpdf_offset_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fFD, buffer, length, static_cast<off_t>(offset));
        if (got >= 0) {
            fBytesRead += static_cast<uint64_t>(got);
            return static_cast<size_t>(got);
        }
        if (errno == EINTR) continue;
        throw QPDFExc(qpdf_e_system, fName, "", offset,
                      std::string("read ") + std::to_string(length) + " bytes: " + std::strerror(errno));
    }
}

bool GAFileInputSource::Fill(qpdf_offset_t offset) {
    const qpdf_offset_t end = fWindowStart + static_cast<qpdf_offset_t>(fWindowLength);
    if (offset >= fWindowStart && offset < end) return true;
    // A miss at the window's end (or just past it) goes on reading through the file: the
    // piece doubles. A jump elsewhere reads a small piece again.
    const bool onwards = fWindowLength > 0 && offset >= end && offset - end < static_cast<qpdf_offset_t>(fFillSize);
    const qpdf_offset_t keptStart = fWindowStart;
    const size_t keptLength = fWindowLength;
    const size_t keptFillSize = fFillSize;
    fFillSize = onwards ? std::min(fFillSize * 2, fWindowSize) : std::min(kFirstFill, fWindowSize);
    fWindowLength = 0;
    fWindowStart = offset;
    // A short read is not the end of the file unless the file says so: read on until the
    // piece is in or nothing more comes.
    while (fWindowLength < fFillSize) {
        const size_t got = ReadAt(fWindow.get() + fWindowLength, fFillSize - fWindowLength,
                                  offset + static_cast<qpdf_offset_t>(fWindowLength));
        if (got == 0) break;
        fWindowLength += got;
    }
    if (fWindowLength == 0) {
        // Nothing there (at or past the end): the read put nothing into the window, so the
        // bytes it held stay for the look-ups that come back to them (the library reads
        // past the end, then steps back to the file's last bytes).
        fWindowStart = keptStart;
        fWindowLength = keptLength;
        fFillSize = keptFillSize;
        return false;
    }
    return true;
}

void GAFileInputSource::seek(qpdf_offset_t offset, int whence) {
    qpdf_offset_t base = 0;
    switch (whence) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            base = fPosition;
            break;
        case SEEK_END:
            base = FileSize();
            break;
        default:
            throw std::logic_error("seek in " + fName + ": unknown origin " + std::to_string(whence));
    }
    const qpdf_offset_t target = base + offset;
    if (target < 0)
        throw std::runtime_error("seek to " + fName + ", offset " + std::to_string(offset) + " (" +
                                 std::to_string(whence) + "): " + std::strerror(EINVAL));
    fPosition = target;
}

size_t GAFileInputSource::read(char* buffer, size_t length) {
    last_offset = fPosition;
    size_t done = 0;
    while (done < length) {
        const size_t want = length - done;
        if (want >= fFillSize &&
            !(fPosition >= fWindowStart && fPosition < fWindowStart + static_cast<qpdf_offset_t>(fWindowLength))) {
            // A large read outside the window goes straight into the caller's buffer.
            const size_t got = ReadAt(buffer + done, want, fPosition);
            if (got == 0) break;
            done += got;
            fPosition += static_cast<qpdf_offset_t>(got);
            continue;
        }
        if (!Fill(fPosition)) break;
        const size_t at = static_cast<size_t>(fPosition - fWindowStart);
        const size_t n = std::min(want, fWindowLength - at);
        std::memcpy(buffer + done, fWindow.get() + at, n);
        done += n;
        fPosition += static_cast<qpdf_offset_t>(n);
    }
    if (done == 0 && length > 0) {
        // Nothing to read: the position goes to the end of the file.
        fPosition = FileSize();
        last_offset = fPosition;
    }
    return done;
}

qpdf_offset_t GAFileInputSource::findAndSkipNextEOL() {
    // The offset of the next end-of-line character; the position moves past it and every
    // end-of-line character after it. Without one, the end of the file.
    qpdf_offset_t eol = -1;
    while (eol < 0) {
        if (!Fill(fPosition)) {
            fPosition = FileSize();
            last_offset = fPosition;
            return fPosition;
        }
        const char* begin = fWindow.get() + (fPosition - fWindowStart);
        const char* end = fWindow.get() + fWindowLength;
        const char* p = begin;
        while (p < end && *p != '\r' && *p != '\n') ++p;
        fPosition += p - begin;
        if (p < end) eol = fPosition;
    }
    ++fPosition;
    for (;;) {
        if (!Fill(fPosition)) {
            fPosition = FileSize();
            last_offset = fPosition;
            return eol;
        }
        const char c = fWindow[static_cast<size_t>(fPosition - fWindowStart)];
        if (c != '\r' && c != '\n') {
            // Where the library's file input last read: the character it put back.
            last_offset = fPosition;
            return eol;
        }
        ++fPosition;
    }
}

void GAFileInputSource::unreadCh(char) {
    // The library puts back only the character it has just read: step back over it.
    if (fPosition > 0) --fPosition;
}
