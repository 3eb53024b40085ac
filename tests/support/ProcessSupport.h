#pragma once
#include <string>

// Running outside tools from tests.
struct GTestCommandResult {
    int exitCode = -1;
    std::string output;  // standard output
};

// Runs a shell command line and collects its standard output.
GTestCommandResult RunTestCommand(const std::string& commandLine);
// Whether a program is on the PATH.
bool HasTestTool(const std::string& program);
// The text quoted for a POSIX shell.
std::string ShellQuote(const std::string& text);
