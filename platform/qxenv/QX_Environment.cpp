/*
 * Settles the process's number format and temporary folder, and hands out a variable's name
 * through a caller's buffer.
 */
#include "QX_Environment.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "WidePath.h"

namespace {
const char kTreeVariable[] = "QX_CLIENT_ROOT";
}

bool QX_EnvironmentSetup() {
    std::setlocale(LC_NUMERIC, "C");
    std::error_code ec;
    std::string tmp = getenv_utf8("TMPDIR");
    if (tmp.empty() || !std::filesystem::is_directory(tmp, ec)) {
        if (!std::filesystem::is_directory("/tmp", ec)) return false;
        ::setenv("TMPDIR", "/tmp", 1);
    }
    return true;
}

size_t Product_GetTreeName(char* buffer, size_t size) {
    size_t length = std::strlen(kTreeVariable);
    // A null buffer or a size of 0 just asks for the length; without the size test, size - 1 would
    // wrap around.
    if (buffer && size > 0) {
        // With size 8, n is 7: the buffer receives "QX_CLIE" and the result is still 14.
        size_t n = length < size - 1 ? length : size - 1;
        std::memcpy(buffer, kTreeVariable, n);
        buffer[n] = '\0';
    }
    return length;
}
