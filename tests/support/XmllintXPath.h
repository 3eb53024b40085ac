#pragma once
// xmllint as the judge of XML files the code under test wrote.
#include <filesystem>
#include <string>

#include "ProcessSupport.h"

// What `xmllint --xpath` prints for the expression over the file, without the line breaks at
// its end (empty when xmllint finds nothing or is missing).
inline std::string XmllintXPath(const std::filesystem::path& file, const std::string& expression) {
    std::string out =
        RunTestCommand("xmllint --xpath " + ShellQuote(expression) + " " + ShellQuote(file.string()) + " 2>/dev/null")
            .output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
