/*
 * Asks Linux's /proc for the running executable's resolved path and returns its parent folder.
 */
#include "GExecutableFolder.h"

#include <system_error>

std::filesystem::path GExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || executable.empty()) return {};
    return executable.parent_path();
}
