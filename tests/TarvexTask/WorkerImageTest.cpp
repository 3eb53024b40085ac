#include <gtest/gtest.h>
#include <fcntl.h>
#include <elf.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "OutsideJudges.h"
#include "PagemapScan.h"
#include "ProcessRunner.h"
#include "ProcessSupport.h"
#include "TaskTestSupport.h"

#ifdef TARVEX_REWRITE_IN_HUGE_PIECES
namespace fs = std::filesystem;

namespace {
constexpr size_t kHuge = size_t(2) << 20;

// How much of `length` bytes of the file from `offset` (a multiple of 2 MB) a private
// read-only mapping at a 2 MB boundary maps with huge pages (FilePmdMapped of the mapping, in
// KB); -1 when it cannot be mapped.
long HugeMappedKB(const fs::path& file, size_t offset, size_t length) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    void* area = ::mmap(nullptr, length + kHuge, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        ::close(fd);
        return -1;
    }
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(area) + kHuge - 1) & ~(kHuge - 1));
    char* mapped =
        static_cast<char*>(::mmap(aligned, length, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, off_t(offset)));
    ::close(fd);
    long kb = -1;
    if (mapped != MAP_FAILED) {
        volatile char sum = 0;
        for (size_t i = 0; i < length; i += 4096) sum += mapped[i];
        std::ifstream smaps("/proc/self/smaps");
        std::ostringstream start;
        start << std::hex << reinterpret_cast<uintptr_t>(mapped) << "-";
        bool inside = false;
        for (std::string line; std::getline(smaps, line);) {
            if (line.rfind(start.str(), 0) == 0) {
                inside = true;
            } else if (inside && line.rfind("FilePmdMapped:", 0) == 0) {
                kb = std::stol(line.substr(14));
                break;
            }
        }
    }
    ::munmap(area, length + kHuge);
    return kb;
}

std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Whether this system maps a file written in 2 MB pieces with huge pages at all (a probe file
// of two pieces in the folder tells).
bool MapsFilesOfHugePiecesHuge(const TestFolder& folder) {
    const fs::path probe = folder / "probe";
    {
        const std::string piece = Bytes(kHuge);
        std::ofstream out(probe, std::ios::binary);
        out.rdbuf()->pubsetbuf(nullptr, 0);
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    return HugeMappedKB(probe, 0, 2 * kHuge) > 0;
}
}  // namespace

// The build step writes the worker anew with the same bytes and permissions; where the system
// keeps files written in 2 MB pieces as 2 MB blocks (a file written so by the test itself
// shows it), the code of a written ELF file (its executable segments) maps with huge pages
// and the rest does not.
TEST(WorkerImage, RewriteInHugePiecesKeepsBytesAndModeAndMapsCodeHuge) {
    TestFolder folder;
    struct Case {
        const char* name;
        size_t size;
    } cases[] = {{"empty", 0}, {"less than a piece", 4097}, {"pieces and a rest", 2 * kHuge + 12345}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Bytes(c.size);
        const fs::path file = folder.Write("image", bytes);
        ASSERT_EQ(::chmod(file.c_str(), 0751), 0);
        ProcessResult r = RunProgram(TARVEX_REWRITE_IN_HUGE_PIECES, {file.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(TestFolder::Read(file), bytes);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0751u);
        for (const fs::directory_entry& e : fs::directory_iterator(folder.Path()))
            EXPECT_EQ(e.path().filename(), "image") << "left behind: " << e.path();
    }
    if (!MapsFilesOfHugePiecesHuge(folder)) GTEST_SKIP() << "this system maps no file with huge pages";
    // An ELF file of 8 MB whose one executable segment lies from 2 MB to 6 MB, and a file of
    // the same bytes that is no ELF file.
    std::string elf = Bytes(4 * kHuge);
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_phoff = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 2;
    Elf64_Phdr code{}, data{};
    code.p_type = data.p_type = PT_LOAD;
    code.p_flags = PF_R | PF_X;
    code.p_offset = kHuge;
    code.p_filesz = 2 * kHuge - 100;
    data.p_flags = PF_R;
    data.p_offset = 3 * kHuge;
    data.p_filesz = kHuge;
    std::memcpy(elf.data(), &header, sizeof header);
    std::memcpy(elf.data() + sizeof header, &code, sizeof code);
    std::memcpy(elf.data() + sizeof header + sizeof code, &data, sizeof data);
    const fs::path image = folder.Write("image", elf);
    const fs::path other = folder.Write("other", std::string(4, 'x') + elf.substr(4));
    for (const fs::path& file : {image, other})
        ASSERT_EQ(RunProgram(TARVEX_REWRITE_IN_HUGE_PIECES, {file.string()}).exitCode, 0);
    EXPECT_EQ(HugeMappedKB(image, kHuge, 2 * kHuge), 4096) << "the code";
    EXPECT_EQ(HugeMappedKB(image, 3 * kHuge, kHuge), 0) << "the data";
    EXPECT_EQ(HugeMappedKB(image, 0, kHuge), 0) << "the headers";
    EXPECT_EQ(HugeMappedKB(other, kHuge, 2 * kHuge), 0) << "no ELF file";

    // The same file with the section of hot code (first in the code segment, 1 MB of it):
    // only the code's 2 MB piece that holds it maps with huge pages.
    const char names[] = "\0.shstrtab\0.text.tarvexhot\0";
    const size_t namesAt = 3 * kHuge + 4096, sectionsAt = 3 * kHuge + 8192;
    Elf64_Shdr sections[3]{};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = namesAt;
    sections[1].sh_size = sizeof names;
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_PROGBITS;
    sections[2].sh_flags = SHF_ALLOC | SHF_EXECINSTR;
    sections[2].sh_offset = kHuge + 0x100;
    sections[2].sh_size = kHuge / 2;
    header.e_shoff = sectionsAt;
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = 3;
    header.e_shstrndx = 1;
    std::memcpy(elf.data(), &header, sizeof header);
    std::memcpy(elf.data() + namesAt, names, sizeof names);
    std::memcpy(elf.data() + sectionsAt, sections, sizeof sections);
    const fs::path hot = folder.Write("hot", elf);
    ASSERT_EQ(RunProgram(TARVEX_REWRITE_IN_HUGE_PIECES, {hot.string()}).exitCode, 0);
    EXPECT_EQ(TestFolder::Read(hot), elf);
    EXPECT_EQ(HugeMappedKB(hot, kHuge, kHuge), 2048) << "the hot code";
    EXPECT_EQ(HugeMappedKB(hot, 2 * kHuge, kHuge), 0) << "the rest of the code";
    EXPECT_EQ(HugeMappedKB(hot, 3 * kHuge, kHuge), 0) << "the data";
}

TEST(WorkerImage, CannotRewriteWhatItCannotRead) {
    TestFolder folder;
    ProcessResult r = RunProgram(TARVEX_REWRITE_IN_HUGE_PIECES, {(folder / "missing").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
}

// The worker's loadable segments start at 2 MB boundaries of the file and of the address space
// (the loader then places the worker at a 2 MB boundary).
TEST(WorkerImage, TheWorkersSegmentsLieAtHugePageBoundaries) {
    RequireTools("readelf");
    const GTestCommandResult headers = RunTestCommand("readelf -l -W " + ShellQuote(WorkerPath()));
    ASSERT_EQ(headers.exitCode, 0);
    const std::regex load(R"(LOAD\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+[RWE ]+\s+0x([0-9a-f]+))");
    size_t segments = 0;
    std::istringstream lines(headers.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, load)) continue;
        ++segments;
        EXPECT_EQ(std::stoull(m[3], nullptr, 16), kHuge) << line;
        EXPECT_EQ(std::stoull(m[1], nullptr, 16) % kHuge, std::stoull(m[2], nullptr, 16) % kHuge) << line;
    }
    EXPECT_GE(segments, 2u) << headers.output;
}

#ifdef TARVEX_WORKER_HOT_CODE
namespace {
// The file offset and size of the worker's section of hot code, as readelf lists it; false
// (with a failure) where it lists none.
bool WorkersHotCode(size_t& at, size_t& size) {
    const GTestCommandResult sections = RunTestCommand("readelf -S -W " + ShellQuote(WorkerPath()));
    EXPECT_EQ(sections.exitCode, 0);
    std::smatch m;
    const std::regex hot(R"(\.text\.tarvexhot\s+PROGBITS\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+))");
    if (!std::regex_search(sections.output, m, hot)) {
        ADD_FAILURE() << "no hot code section: " << sections.output;
        return false;
    }
    at = std::stoull(m[1], nullptr, 16);
    size = std::stoull(m[2], nullptr, 16);
    return true;
}
}  // namespace

// The code that jobs run lies first in the worker's code segment, within its first two huge
// pages, and the link found most of what the list of it names (a list that no longer fits the
// code is written anew with scripts/hot-code).
TEST(WorkerImage, TheWorkersHotCodeLiesFirstInItsCodeAndFitsItsList) {
    RequireTools("readelf");
    const GTestCommandResult segments = RunTestCommand("readelf -l -W " + ShellQuote(WorkerPath()));
    ASSERT_EQ(segments.exitCode, 0);
    std::smatch m;
    const std::regex code(R"(LOAD\s+0x([0-9a-f]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+R E\s)");
    ASSERT_TRUE(std::regex_search(segments.output, m, code)) << segments.output;
    const size_t codeAt = std::stoull(m[1], nullptr, 16);
    size_t hotAt = 0, hotSize = 0;
    ASSERT_TRUE(WorkersHotCode(hotAt, hotSize));
    EXPECT_LT(hotAt - codeAt, size_t(64) << 10) << "first in the code segment";
    EXPECT_LE(hotAt + hotSize - codeAt, 2 * kHuge) << "within two huge pages";
    std::ifstream list(TARVEX_WORKER_HOT_CODE);
    std::string first, second;
    ASSERT_TRUE(std::getline(list, first) && std::getline(list, second));
    ASSERT_TRUE(std::regex_search(second, m, std::regex(R"((\d+) bytes)"))) << second;
    EXPECT_GE(hotSize, std::stoull(m[1]) / 2) << "most of the listed code found";
}

namespace {
// Whether the kernel answers the pagemap's scan of a range (Linux 6.7), with which the worker
// tells how its hot code is mapped.
bool PagemapScans() {
    PagemapScan::Arguments scan{};
    PagemapScan::Region region{};
    scan.size = sizeof scan;
    static const char here = 0;
    scan.start = reinterpret_cast<uintptr_t>(&here) & ~uintptr_t(4095);
    scan.end = scan.start + 4096;
    scan.vec = reinterpret_cast<uintptr_t>(&region);
    scan.vecLength = 1;
    scan.categoryMask = scan.returnMask = PagemapScan::kIsPresent;
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool answers = ::ioctl(fd, PagemapScan::kRequest, &scan) >= 0;
    ::close(fd);
    return answers;
}
}  // namespace

// A worker whose file the system has dropped from its cache and read back in small blocks
// (here: written 4 KB at a time, dropped, and read through a mapping of this test) reads its
// hot code back in 2 MB blocks at its start and maps it with huge pages, as does every worker
// after it; but not while another worker runs (one holds a shared lock on the file), whose
// mapped blocks it would only read again.
TEST(WorkerImage, AWorkerRunningAloneReadsItsHotCodeBackInHugeBlocks) {
    RequireTools("readelf");
    TestFolder folder;
    std::ifstream modes("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(modes, mode);
    if (mode.find("[never]") != std::string::npos || mode.empty())
        GTEST_SKIP() << "this system gives no huge pages on request";
    if (!PagemapScans()) GTEST_SKIP() << "this kernel has no pagemap scan";
    if (!MapsFilesOfHugePiecesHuge(folder)) GTEST_SKIP() << "this system maps no file with huge pages";

    // The worker's hot code: the 2 MB pieces of the file that hold it.
    size_t hotAt = 0, hotSize = 0;
    ASSERT_TRUE(WorkersHotCode(hotAt, hotSize));
    const size_t from = hotAt & ~(kHuge - 1), to = (hotAt + hotSize + kHuge - 1) & ~(kHuge - 1);
    const long expectedKB = static_cast<long>((to - from) >> 10);

    // A copy of the worker, written 4 KB at a time and dropped from the cache.
    const fs::path worker = folder / "tarvextask";
    {
        const std::string bytes = TestFolder::Read(WorkerPath());
        const int fd = ::open(worker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
        ASSERT_GE(fd, 0);
        for (size_t at = 0; at < bytes.size(); at += 4096)
            ASSERT_EQ(::write(fd, bytes.data() + at, std::min<size_t>(4096, bytes.size() - at)),
                      static_cast<ssize_t>(std::min<size_t>(4096, bytes.size() - at)));
        ASSERT_EQ(::fsync(fd), 0);
        ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
        ASSERT_EQ(::close(fd), 0);
    }
    // Read back in small blocks (a mapping not marked for huge pages reads so).
    ASSERT_EQ(HugeMappedKB(worker, from, to - from), 0) << "read back in small blocks";
    // A start without a ticket ends at once, after the program's pre-initialisation.
    auto start = [&] { RunProgram(worker.string(), {}); };
    {
        // Another worker runs.
        const int running = ::open(worker.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(running, 0);
        ASSERT_EQ(::flock(running, LOCK_SH), 0);
        start();
        EXPECT_EQ(HugeMappedKB(worker, from, to - from), 0) << "dropped while another worker runs";
        ::close(running);
    }
    start();
    EXPECT_EQ(HugeMappedKB(worker, from, to - from), expectedKB) << "read back in 2 MB blocks";
    start();
    EXPECT_EQ(HugeMappedKB(worker, from, to - from), expectedKB) << "kept in 2 MB blocks";
}
#endif
#endif
