// Build step of the worker: writes the linked executable anew, in pieces of 2 MB at offsets
// that are multiples of 2 MB, and puts the new file in the old one's place. The system's page
// cache then holds the file in blocks of 2 MB where it can (Linux with large page-cache blocks,
// such as ext4 from 6.x), and the worker's segments, which the link aligns at 2 MB, are mapped
// from those blocks with huge pages: a process faults its code and read-only data in with a
// few dozen faults instead of several hundred, and each child of the worker does so again.
// Elsewhere the file is only written again. Usage: tarvex_rewrite_in_huge_pieces <file>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr size_t kPiece = size_t(2) << 20;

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

bool WriteInPieces(int fd, const std::vector<char>& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const size_t want = std::min(kPiece, bytes.size() - at);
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
