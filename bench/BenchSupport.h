#pragma once
// What the benchmarks share: wall-clock timing, the peak memory of the process, the
// reference run of `qpdf --check` that each benchmark measures itself against, and the
// objects their generated documents are made of.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

// One "--name VALUE" option of a benchmark's command line and what to do with its value.
struct Option {
    const char* name;
    std::function<void(const char* value)> take;
};
inline Option IntOption(const char* name, int& v) {
    return {name, [&v](const char* value) { v = std::atoi(value); }};
}
inline Option LongOption(const char* name, long& v) {
    return {name, [&v](const char* value) { v = std::atol(value); }};
}
inline Option RealOption(const char* name, double& v) {
    return {name, [&v](const char* value) { v = std::atof(value); }};
}
inline Option TextOption(const char* name, std::string& v) {
    return {name, [&v](const char* value) { v = value; }};
}

// Reads the command line into the options. True when every argument was an option with its
// value; otherwise the usage line is printed and `exitStatus` is what the program should
// end with (0 for --help, 2 for anything else).
inline bool ParseOptions(int argc, char** argv, const char* usage, std::initializer_list<Option> options,
                         int& exitStatus) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const Option* found = nullptr;
        for (const Option& o : options)
            if (a == o.name) found = &o;
        if (!found || i + 1 >= argc) {
            std::cout << usage << "\n";
            exitStatus = a == "--help" ? 0 : 2;
            return false;
        }
        found->take(argv[++i]);
    }
    return true;
}

// The median of the values (0 for none).
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Processor time (user and system) used so far by this process, and by its children that
// have ended (the reference check, child processes of the run), in seconds. Less sensitive
// than wall-clock time to other work on the machine.
inline double CPUSeconds(int who) {
    struct rusage u;
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
inline double SelfCPUSeconds() {
    return CPUSeconds(RUSAGE_SELF);
}
inline double ChildrenCPUSeconds() {
    return CPUSeconds(RUSAGE_CHILDREN);
}

// The peak resident memory of this process so far, in KiB.
inline long PeakRSSKiB() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Runs `qpdf --check` on the file, its output discarded; qpdf's exit status, or -1 when it
// could not be run. The file name goes to qpdf as an argument of its own (no shell), so any
// name the benchmark is given is safe.
inline int QpdfCheck(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "qpdf", check = "--check", file = path;
    char* argv[] = {program.data(), check.data(), file.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "qpdf", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A standard Type 1 font (not embedded, WinAnsiEncoding) as an indirect object.
inline QPDFObjectHandle StandardFont(QPDF& pdf, const std::string& baseFont) {
    return pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont +
                                                          " /Encoding /WinAnsiEncoding >>"));
}

// An 8-bit RGB image XObject of size x size pixels with the given samples (unfiltered; the
// writer compresses them).
inline QPDFObjectHandle RGBImage(QPDF& pdf, int size, const std::string& samples) {
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, samples);
    QPDFObjectHandle d = image.getDict();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    d.replaceKey("/Width", QPDFObjectHandle::newInteger(size));
    d.replaceKey("/Height", QPDFObjectHandle::newInteger(size));
    d.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    d.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    return image;
}

}  // namespace bench
