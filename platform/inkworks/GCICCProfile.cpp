#include "GCICCProfile.h"

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>

#include "GCColorManipulationEnums.h"
#include "GCColorTransformCache.h"

namespace {
// The colour engine reports problems of broken profiles through its error handler; they
// reach callers as profiles that are not valid, so nothing is printed.
void QuietErrorHandler(cmsContext, cmsUInt32Number, const char*) {}

uint64_t NextProfileId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// A read-only colour engine stream over shared bytes: the handler holds a reference to the
// bytes until the engine closes it with the profile.
struct SharedBytesStream {
    std::shared_ptr<const std::string> bytes;
    cmsUInt32Number pointer = 0;
};

SharedBytesStream& StreamOf(cmsIOHANDLER* io) {
    return *static_cast<SharedBytesStream*>(io->stream);
}

cmsUInt32Number SharedRead(cmsIOHANDLER* io, void* buffer, cmsUInt32Number size, cmsUInt32Number count) {
    SharedBytesStream& s = StreamOf(io);
    const uint64_t length = uint64_t(size) * count;
    if (length == 0 || s.pointer + length > s.bytes->size()) return 0;
    std::memcpy(buffer, s.bytes->data() + s.pointer, size_t(length));
    s.pointer += cmsUInt32Number(length);
    return count;
}

cmsBool SharedSeek(cmsIOHANDLER* io, cmsUInt32Number offset) {
    SharedBytesStream& s = StreamOf(io);
    if (offset > s.bytes->size()) return FALSE;
    s.pointer = offset;
    return TRUE;
}

cmsUInt32Number SharedTell(cmsIOHANDLER* io) {
    return StreamOf(io).pointer;
}

cmsBool SharedWrite(cmsIOHANDLER*, cmsUInt32Number, const void*) {
    return FALSE;
}

cmsBool SharedClose(cmsIOHANDLER* io) {
    delete static_cast<SharedBytesStream*>(io->stream);
    delete io;
    return TRUE;
}

// A read-only colour engine stream over an open profile file, read where the engine asks
// (no file position shared with another process). The engine reads a profile's header and
// tags a few bytes at a time: short reads are served from a block of the file read once
// (kBlock bytes from where the first of them starts). The handler owns the descriptor until
// the engine closes it with the profile. A file that shrinks meanwhile gives short reads,
// which the engine takes as a broken profile.
struct FileStream {
    static constexpr cmsUInt32Number kBlock = 16 * 1024;
    int fd = -1;
    cmsUInt32Number size = 0;
    cmsUInt32Number pointer = 0;
    std::unique_ptr<char[]> block;  // the bytes of [blockStart, blockStart + blockSize)
    cmsUInt32Number blockStart = 0;
    cmsUInt32Number blockSize = 0;
};

FileStream& FileOf(cmsIOHANDLER* io) {
    return *static_cast<FileStream*>(io->stream);
}

// Reads `length` bytes of a file at `offset` into `out`; false when the file gives fewer.
bool ReadAt(int fd, char* out, uint64_t length, uint64_t offset) {
    uint64_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, out + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += uint64_t(n);
    }
    return true;
}

cmsUInt32Number FileRead(cmsIOHANDLER* io, void* buffer, cmsUInt32Number size, cmsUInt32Number count) {
    FileStream& s = FileOf(io);
    const uint64_t length = uint64_t(size) * count;
    if (length == 0 || s.pointer + length > s.size) return 0;
    if (length >= FileStream::kBlock) {
        if (!ReadAt(s.fd, static_cast<char*>(buffer), length, s.pointer)) return 0;
    } else {
        if (s.pointer < s.blockStart || s.pointer + length > uint64_t(s.blockStart) + s.blockSize) {
            // A block from here (as much of it as the file has).
            if (!s.block) s.block = std::make_unique<char[]>(FileStream::kBlock);
            const cmsUInt32Number fill = std::min(FileStream::kBlock, s.size - s.pointer);
            s.blockSize = 0;
            if (!ReadAt(s.fd, s.block.get(), fill, s.pointer)) return 0;
            s.blockStart = s.pointer;
            s.blockSize = fill;
        }
        std::memcpy(buffer, s.block.get() + (s.pointer - s.blockStart), size_t(length));
    }
    s.pointer += cmsUInt32Number(length);
    return count;
}

cmsBool FileSeek(cmsIOHANDLER* io, cmsUInt32Number offset) {
    FileStream& s = FileOf(io);
    if (offset > s.size) return FALSE;
    s.pointer = offset;
    return TRUE;
}

cmsUInt32Number FileTell(cmsIOHANDLER* io) {
    return FileOf(io).pointer;
}

cmsBool FileClose(cmsIOHANDLER* io) {
    FileStream* s = static_cast<FileStream*>(io->stream);
    ::close(s->fd);
    delete s;
    delete io;
    return TRUE;
}

// The profile of a regular file, read through a FileStream; null when the file cannot be
// opened or is no profile.
cmsHPROFILE OpenProfileFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Only a regular file of a size a profile can have is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || uint64_t(st.st_size) > 0xFFFFFFFFu) {
        ::close(fd);
        return nullptr;
    }
    auto* io = new cmsIOHANDLER{};
    io->stream = new FileStream{fd, cmsUInt32Number(st.st_size), 0};
    io->ReportedSize = cmsUInt32Number(st.st_size);
    io->Read = FileRead;
    io->Seek = FileSeek;
    io->Tell = FileTell;
    io->Write = SharedWrite;
    io->Close = FileClose;
    // The engine closes the handler with the profile, or at once when the file is no profile.
    return cmsOpenProfileFromIOhandlerTHR(nullptr, io);
}

// The size a profile's header gives (its first four bytes, big-endian); 0 for fewer bytes
// than a header has.
uint32_t HeaderSize(const std::string& bytes) {
    if (bytes.size() < 128) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// The bytes of a profile read from a file or a buffer, as its source holds them: as many as
// its header says the profile has (a source may hold more). Null for a profile made in memory,
// and for a source that cannot be read again or holds fewer bytes than the header says.
std::shared_ptr<const std::string> SourceBytes(cmsHPROFILE handle) {
    cmsIOHANDLER* io = cmsGetProfileIOhandler(handle);
    if (!io || !io->stream) return nullptr;
    std::shared_ptr<const std::string> bytes;
    if (io->Read == SharedRead) {
        bytes = StreamOf(io).bytes;
    } else if (io->Read == FileRead) {
        const FileStream& s = FileOf(io);
        std::string data(s.size, '\0');
        if (!ReadAt(s.fd, data.data(), s.size, 0)) return nullptr;
        bytes = std::make_shared<const std::string>(std::move(data));
    }
    if (!bytes) return nullptr;
    const uint32_t size = HeaderSize(*bytes);
    if (size < 128 || size > bytes->size()) return nullptr;
    if (size == bytes->size()) return bytes;
    return std::make_shared<const std::string>(*bytes, 0, size);
}

// A colour engine stream that a profile is written into, growing with what is written.
struct GrowingBytesStream {
    std::string bytes;
    cmsUInt32Number pointer = 0;
    bool failed = false;
};

GrowingBytesStream& GrowingOf(cmsIOHANDLER* io) {
    return *static_cast<GrowingBytesStream*>(io->stream);
}

cmsUInt32Number GrowingRead(cmsIOHANDLER*, void*, cmsUInt32Number, cmsUInt32Number) {
    return 0;
}

cmsBool GrowingSeek(cmsIOHANDLER* io, cmsUInt32Number offset) {
    GrowingBytesStream& s = GrowingOf(io);
    if (offset > s.bytes.size()) return FALSE;
    s.pointer = offset;
    return TRUE;
}

cmsUInt32Number GrowingTell(cmsIOHANDLER* io) {
    return GrowingOf(io).pointer;
}

cmsBool GrowingWrite(cmsIOHANDLER* io, cmsUInt32Number size, const void* data) {
    GrowingBytesStream& s = GrowingOf(io);
    if (size == 0) return TRUE;
    const uint64_t end = uint64_t(s.pointer) + size;
    if (end > 0xFFFFFFFFu) {
        s.failed = true;
        return FALSE;
    }
    // The header comes first, and its first field is the size of the whole profile.
    if (s.bytes.empty() && s.pointer == 0 && size >= 4) {
        const auto* b = static_cast<const unsigned char*>(data);
        s.bytes.reserve((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]));
    }
    if (s.pointer == s.bytes.size()) {
        s.bytes.append(static_cast<const char*>(data), size);
    } else {
        if (end > s.bytes.size()) s.bytes.resize(size_t(end));
        std::memcpy(&s.bytes[s.pointer], data, size);
    }
    s.pointer = cmsUInt32Number(end);
    if (s.pointer > io->UsedSpace) io->UsedSpace = s.pointer;
    return TRUE;
}

cmsBool GrowingClose(cmsIOHANDLER*) {
    return TRUE;
}
}  // namespace

GCICCProfile::GCICCProfile(const GPathName& path)
    : GCICCProfile(path, [&] {
          std::error_code ec;
          return std::filesystem::is_regular_file(path.Path(), ec);
      }()) {}

GCICCProfile::GCICCProfile(const GPathName& path, bool regularFile) : fPath(path), fId(NextProfileId()) {
    static const bool quiet = (cmsSetLogErrorHandler(QuietErrorHandler), true);
    (void)quiet;
    // A folder or a device is never opened: only regular files are profiles.
    if (!regularFile) return;
    fHandle = OpenProfileFile(path.GetNativePath());
}

GCICCProfile::GCICCProfile(void* handle, const GString& name) : fPath(name), fHandle(handle), fId(NextProfileId()) {}

GCICCProfile::GCICCProfile(std::shared_ptr<const std::string> bytes) : fId(NextProfileId()) {
    static const bool quiet = (cmsSetLogErrorHandler(QuietErrorHandler), true);
    (void)quiet;
    if (!bytes || bytes->empty() || bytes->size() > 0xFFFFFFFFu) return;
    auto* io = new cmsIOHANDLER{};
    const cmsUInt32Number size = cmsUInt32Number(bytes->size());
    io->stream = new SharedBytesStream{std::move(bytes), 0};
    io->ReportedSize = size;
    io->Read = SharedRead;
    io->Seek = SharedSeek;
    io->Tell = SharedTell;
    io->Write = SharedWrite;
    io->Close = SharedClose;
    // The engine closes the handler with the profile, or at once when the bytes are no profile.
    fHandle = cmsOpenProfileFromIOhandlerTHR(nullptr, io);
}

std::shared_ptr<const std::string> GCICCProfile::GetBytes() const {
    std::call_once(fWritten, [this] {
        if (!fHandle) return;
        auto handle = static_cast<cmsHPROFILE>(fHandle);
        // A profile read from a file or a buffer is its bytes there: the engine would write its
        // own description text and header fields into a copy, which another copy of the same
        // profile (one a document embeds) would then no longer equal.
        if ((fBytes = SourceBytes(handle))) return;
        // A file that no longer holds the profile (cut or changed since) has no tags left to
        // copy either: the engine would fail while writing (and lose what it held for it).
        const cmsIOHANDLER* source = cmsGetProfileIOhandler(handle);
        if (source && source->Read == FileRead) return;
        // Written straight into the bytes: the engine measures the profile in a first pass
        // of its own anyway, so no pass of ours measures it before (nor fills a buffer first).
        GrowingBytesStream stream;
        cmsIOHANDLER io{};
        io.stream = &stream;
        io.ContextID = cmsGetProfileContextID(handle);
        io.Read = GrowingRead;
        io.Seek = GrowingSeek;
        io.Tell = GrowingTell;
        io.Write = GrowingWrite;
        io.Close = GrowingClose;
        const cmsUInt32Number size = cmsSaveProfileToIOhandler(handle, &io);
        if (size == 0 || stream.failed || stream.bytes.size() > size) return;
        // The size the engine measured, as a buffer of that size would hold it.
        stream.bytes.resize(size);
        fBytes = std::make_shared<const std::string>(std::move(stream.bytes));
    });
    return fBytes;
}

GCICCProfile::~GCICCProfile() {
    // Transforms made with the profile can never be asked for again.
    if (fHandle) GCColorTransformCache::GetInstance().ForgetProfile(fId);
    if (fHandle) cmsCloseProfile(static_cast<cmsHPROFILE>(fHandle));
}

int32_t GCICCProfile::ColorTypeOfSignature(uint32_t signature) {
    switch (signature) {
        case cmsSigGrayData:
            return GCColorManipulationEnums::kColorGray;
        case cmsSigRgbData:
            return GCColorManipulationEnums::kColorRGB;
        case cmsSigCmykData:
            return GCColorManipulationEnums::kColorCMYK;
        case cmsSigLabData:
            return GCColorManipulationEnums::kColorLab;
        case cmsSigXYZData:
            return GCColorManipulationEnums::kColorXYZ;
        default:
            return GCColorManipulationEnums::kColorOther;
    }
}

int32_t GCICCProfile::GetICCColorSpace() const {
    if (!fHandle) return GCColorManipulationEnums::kColorNone;
    return ColorTypeOfSignature(cmsGetColorSpace(static_cast<cmsHPROFILE>(fHandle)));
}

int32_t GCICCProfile::GetConnectionSpace() const {
    if (!fHandle) return GCColorManipulationEnums::kColorNone;
    return ColorTypeOfSignature(cmsGetPCS(static_cast<cmsHPROFILE>(fHandle)));
}

GBuffer GCICCProfile::GetDeviceClass() const {
    if (!fHandle) return GBuffer();
    uint32_t sig = cmsGetDeviceClass(static_cast<cmsHPROFILE>(fHandle));
    char text[4] = {char(sig >> 24), char(sig >> 16), char(sig >> 8), char(sig)};
    return GBuffer(text, 4);
}

GString GCICCProfile::GetDescription() const {
    if (!fHandle) return GString();
    char buffer[512] = {0};
    cmsUInt32Number n = cmsGetProfileInfoASCII(static_cast<cmsHPROFILE>(fHandle), cmsInfoDescription, "en", "US",
                                               buffer, sizeof buffer);
    if (n == 0) return GString();
    return GString(std::string(buffer));
}

int32_t GCICCProfile::GetVersion() const {
    if (!fHandle) return 0;
    double v = cmsGetProfileVersion(static_cast<cmsHPROFILE>(fHandle));
    return static_cast<int32_t>(v * 100.0 + 0.5);
}
