// Built into every test executable. CTest runs each test case as a process of its own,
// many at a time; tests that write fixed file names into the temporary folder would read
// each other's half-written files. Each test process therefore gets a temporary folder of
// its own (TMPDIR and TEST_TMPDIR, which GoogleTest's TempDir() and
// std::filesystem::temp_directory_path() follow), removed again when the process ends.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {
struct ProcessTempDir {
    std::string path;
    pid_t owner = 0;

    ProcessTempDir() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvex-test-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        path = pattern;
        owner = getpid();
        setenv("TMPDIR", path.c_str(), 1);
        setenv("TEST_TMPDIR", path.c_str(), 1);
    }
    ~ProcessTempDir() {
        // A forked child that ends through exit() must not remove its parent's folder.
        if (path.empty() || getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
const ProcessTempDir gProcessTempDir;
}  // namespace
