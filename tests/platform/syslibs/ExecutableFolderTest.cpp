#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "GExecutableFolder.h"

namespace fs = std::filesystem;

namespace {

// What a shell command printed on one line, and whether it ended well.
struct Printed {
    bool ok = false;
    std::string line;
};

Printed RunShell(const std::string& command) {
    Printed result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) result.line += buffer;
    const int status = pclose(pipe);
    result.ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.line.empty() && result.line.back() == '\n') result.line.pop_back();
    return result;
}

// The paths made here hold no single quote.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

// The folder is that of the executable file as it lies, however the program was started:
// not the folder of a link it was started through, nor the working folder, nor the folder it
// was built in when it has been copied elsewhere. The worker finds its modules and resources
// from it.
TEST(ExecutableFolder, IsTheFolderOfTheExecutableFileHoweverItWasStarted) {
    const fs::path probe = fs::canonical(TARVEX_FOLDER_PROBE);
    const fs::path built = probe.parent_path();
    const fs::path scratch = fs::temp_directory_path() / "folder with space";
    fs::remove_all(scratch);
    fs::create_directories(scratch / "links");
    fs::create_directories(scratch / "copy");
    fs::create_symlink(probe, scratch / "links" / "probe-link");
    fs::create_directory_symlink(built, scratch / "folder-link");
    fs::copy_file(probe, scratch / "copy" / "probe");
    fs::permissions(scratch / "copy" / "probe", fs::perms::owner_exec, fs::perm_options::add);

    struct Case {
        const char* how;
        std::string command;
        fs::path expected;
    };
    const Case cases[] = {
        {"by its path", Quoted(probe), built},
        {"through a link to the file", Quoted(scratch / "links" / "probe-link"), built},
        {"through a link to its folder", Quoted(scratch / "folder-link" / probe.filename()), built},
        {"by a relative path from its folder", "cd " + Quoted(built) + " && ./" + probe.filename().string(), built},
        {"from the working folder of a link", "cd " + Quoted(scratch / "links") + " && ./probe-link", built},
        {"as a copy in another folder", Quoted(scratch / "copy" / "probe"), fs::canonical(scratch / "copy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const Printed printed = RunShell(c.command);
        ASSERT_TRUE(printed.ok) << c.command;
        EXPECT_EQ(fs::path(printed.line), c.expected);
    }
}

// In this process too (the test executable's own folder), as an absolute folder that holds
// the running file.
TEST(ExecutableFolder, NamesTheRunningTestsFolder) {
    const fs::path folder = GExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_EQ(folder, fs::canonical(TARVEX_SYSLIBS_TESTS_DIR));
}
