#include "VariablesTestSupport.h"

#include <fstream>
#include <iterator>

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The script engine library keeps allocations in its own global data until the process
// ends; leak checks of sanitizer builds ignore them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt5Script\n";
}
