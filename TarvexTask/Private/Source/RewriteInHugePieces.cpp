// Build step of the worker: writes the linked executable anew and puts the new file in the
// old one's place. Its code (the executable segments of an ELF file), which the link aligns
// at 2 MB, is written in pieces of 2 MB at offsets that are multiples of 2 MB; the rest in
// pieces of 64 KB. Where the system keeps a file in page-cache blocks of the size it was
// written in (Linux with large page-cache blocks, such as ext4 from 6.x), the worker's code is
// then mapped from 2 MB blocks with huge pages: a process faults its code in with a few dozen
// faults instead of several hundred, and each child of the worker does so again. The rest
// stays in small blocks: a huge page of data that a job touches in one place would count
// whole in its memory. Elsewhere the file is only written again.
// Usage: tarvex_rewrite_in_huge_pieces <file>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace {
constexpr size_t kHuge = size_t(2) << 20;
constexpr size_t kSmall = size_t(64) << 10;

bool ReadWhole(int fd, std::vector<char>& bytes) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size < 0) return false;
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The file range of a 64-bit ELF file's section named name: {0, 0} when it has none.
std::pair<size_t, size_t> SectionRange(const std::vector<char>& bytes, const Elf64_Ehdr& header, const char* name) {
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum) return {0, 0};
    const auto sectionAt = [&](size_t index, Elf64_Shdr& section) {
        const size_t at = size_t(header.e_shoff) + index * sizeof(Elf64_Shdr);
        if (at > bytes.size() || bytes.size() - at < sizeof(Elf64_Shdr)) return false;
        std::memcpy(&section, bytes.data() + at, sizeof section);
        return true;
    };
    Elf64_Shdr names;
    if (!sectionAt(header.e_shstrndx, names) || names.sh_offset > bytes.size() ||
        bytes.size() - names.sh_offset < names.sh_size)
        return {0, 0};
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!sectionAt(i, section)) break;
        if (section.sh_name >= names.sh_size || names.sh_size - section.sh_name <= length) continue;
        const char* at = bytes.data() + names.sh_offset + section.sh_name;
        if (std::memcmp(at, name, length + 1) != 0 || section.sh_type != SHT_PROGBITS) continue;
        if (section.sh_offset > bytes.size() || bytes.size() - section.sh_offset < section.sh_size) return {0, 0};
        return {size_t(section.sh_offset), size_t(section.sh_offset + section.sh_size)};
    }
    return {0, 0};
}

// The file ranges of a 64-bit ELF file's executable loadable segments, widened to 2 MB
// boundaries (none for any other file). Where the link put the code that jobs run together
// (section kHotSection, first in its segment), only the segment's part up to the end of that
// code: the rest is code that a job seldom runs, of which a huge page would count whole in
// the job's memory for one function called.
constexpr const char* kHotSection = ".text.tarvexhot";

std::vector<std::pair<size_t, size_t>> CodeRanges(const std::vector<char>& bytes) {
    std::vector<std::pair<size_t, size_t>> ranges;
    Elf64_Ehdr header;
    if (bytes.size() < sizeof header) return ranges;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_phentsize != sizeof(Elf64_Phdr))
        return ranges;
    const std::pair<size_t, size_t> hot = SectionRange(bytes, header, kHotSection);
    for (size_t i = 0; i < header.e_phnum; ++i) {
        const size_t at = size_t(header.e_phoff) + i * sizeof(Elf64_Phdr);
        if (at > bytes.size() || bytes.size() - at < sizeof(Elf64_Phdr)) break;
        Elf64_Phdr segment;
        std::memcpy(&segment, bytes.data() + at, sizeof segment);
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X) || segment.p_filesz == 0) continue;
        size_t last = size_t(segment.p_offset + segment.p_filesz);
        if (hot.second > size_t(segment.p_offset) && hot.second <= last) last = hot.second;
        const size_t begin = size_t(segment.p_offset) / kHuge * kHuge;
        const size_t end = (last + kHuge - 1) / kHuge * kHuge;
        ranges.emplace_back(begin, end);
    }
    return ranges;
}

bool WriteInPieces(int fd, const std::vector<char>& bytes) {
    const std::vector<std::pair<size_t, size_t>> code = CodeRanges(bytes);
    for (size_t at = 0; at < bytes.size();) {
        size_t piece = kSmall - at % kSmall;
        for (const auto& [begin, end] : code)
            if (at >= begin && at < end) piece = kHuge - at % kHuge;
        const size_t want = std::min(piece, bytes.size() - at);
        const ssize_t n = pwrite(fd, bytes.data() + at, want, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    std::vector<char> bytes;
    if (in < 0 || fstat(in, &st) != 0 || !ReadWhole(in, bytes)) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], path.c_str(), std::strerror(errno));
        return 1;
    }
    close(in);
    std::string temp = path + ".XXXXXX";
    const int out = mkstemp(temp.data());
    if (out < 0) {
        std::fprintf(stderr, "%s: cannot write beside %s: %s\n", argv[0], path.c_str(), std::strerror(errno));
        return 1;
    }
    const bool written = WriteInPieces(out, bytes) && fchmod(out, st.st_mode & 07777) == 0;
    const bool closed = close(out) == 0;
    if (!written || !closed || rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], path.c_str(), std::strerror(errno));
        unlink(temp.c_str());
        return 1;
    }
    return 0;
}
