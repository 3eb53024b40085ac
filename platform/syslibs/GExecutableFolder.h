#pragma once
#include <filesystem>

// The folder that holds the running program's executable file, as the system names it: links
// resolved, so a program started through a link still finds what lies next to its real file
// (its modules, and above it its resources). Empty when the system does not say.
std::filesystem::path GExecutableFolder();
