#pragma once
// What the benchmarks share: wall-clock timing, the peak memory of the process, the
// reference run of `qpdf --check` that each benchmark measures itself against, and the
// objects their generated documents are made of.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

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

// Reads the command line into the options. Empty when every argument was an option with its
// value; otherwise the usage line is printed and the status the program should end with is
// returned (0 for --help, 2 for anything else).
inline std::optional<int> ParseOptions(int argc, char** argv, const char* usage,
                                       std::initializer_list<Option> options) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const Option* found = nullptr;
        for (const Option& o : options)
            if (a == o.name) found = &o;
        if (!found || i + 1 >= argc) {
            std::cout << usage << "\n";
            return a == "--help" ? 0 : 2;
        }
        found->take(argv[++i]);
    }
    return std::nullopt;
}

// The file a benchmark writes its document to: `keep` when given, otherwise
// /tmp/<stem>_<process id><extension>.
inline std::string WorkFile(const std::string& keep, const std::string& stem, const std::string& extension) {
    return keep.empty() ? "/tmp/" + stem + "_" + std::to_string(getpid()) + extension : keep;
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

// Lines of text of page `page` (0-based) of a generated document: line i in font
// /F<1 + i % fonts>, `size` pt, at x = 72 from y = top down by `leading`, reading "Page P
// line I of the generated benchmark document"; `colour` (operands and operator, then a
// space) comes before the position when given.
inline std::string TextLines(int page, int lines, int fonts, int size, int top, int leading,
                             const std::string& colour = std::string()) {
    std::string content;
    for (int line = 0; line < lines; ++line)
        content += "BT /F" + std::to_string(1 + line % fonts) + " " + std::to_string(size) + " Tf " + colour + "72 " +
                   std::to_string(top - leading * line) + " Td (Page " + std::to_string(page + 1) + " line " +
                   std::to_string(line) + " of the generated benchmark document) Tj ET\n";
    return content;
}

// A row of `count` filled rectangles at y = 300 in the colour (operands and operator): from
// x = left every `step` points, each width x height.
inline std::string RectangleRow(int count, const std::string& colour, int left, int step, int width, int height) {
    std::string content;
    for (int r = 0; r < count; ++r)
        content += "q " + colour + " " + std::to_string(left + step * r) + " 300 " + std::to_string(width) + " " +
                   std::to_string(height) + " re f Q\n";
    return content;
}

// A resource of a page: its name ("/F1") and the object.
struct NamedResource {
    const char* name;
    QPDFObjectHandle object;
};

// Adds a page of the dictionary (without /Resources) with the content and resources holding
// the fonts, XObjects and colour spaces given.
inline void AddPage(QPDF& pdf, QPDFPageDocumentHelper& helper, const std::string& pageDictionary,
                    const std::string& content, std::initializer_list<NamedResource> fonts,
                    std::initializer_list<NamedResource> xobjects,
                    std::initializer_list<NamedResource> colourSpaces = {}) {
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(pageDictionary));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    for (const auto& [key, entries] : {std::make_pair("/Font", fonts), std::make_pair("/XObject", xobjects),
                                       std::make_pair("/ColorSpace", colourSpaces)}) {
        if (entries.size() == 0) continue;
        QPDFObjectHandle named = QPDFObjectHandle::newDictionary();
        for (const NamedResource& r : entries) named.replaceKey(r.name, r.object);
        resources.replaceKey(key, named);
    }
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    helper.addPage(page, false);
}

// Writes the generated document with its streams compressed, in object streams when asked.
inline void WriteCompressed(QPDF& pdf, const std::string& path, bool objectStreams) {
    QPDFWriter w(pdf, path.c_str());
    w.setStreamDataMode(qpdf_s_compress);
    if (objectStreams) w.setObjectStreamMode(qpdf_o_generate);
    w.write();
}

// The two fonts of the office-like generated pages: /F1 Helvetica and /F2 Times-Roman.
struct TwoFonts {
    QPDFObjectHandle helv, times;
};

// Generates an office-like document of `pages` pages in the two fonts: `addPage` adds page p
// (0-based); the document is written compressed, in object streams when asked.
inline void GenerateTwoFontDocument(
    const std::string& path, int pages, bool objectStreams,
    const std::function<void(QPDF&, QPDFPageDocumentHelper&, const TwoFonts&, int page)>& addPage) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper helper(pdf);
    const TwoFonts fonts{StandardFont(pdf, "Helvetica"), StandardFont(pdf, "Times-Roman")};
    for (int p = 0; p < pages; ++p) addPage(pdf, helper, fonts, p);
    WriteCompressed(pdf, path, objectStreams);
}

// The text and the row of rectangles of an office-like page: a dozen lines in the two fonts
// (each after `textColour` when given) and six rectangles in `fillColour`.
inline std::string TextAndRectangles(int page, const std::string& fillColour,
                                     const std::string& textColour = std::string()) {
    return TextLines(page, 12, 2, 11, 720, 14, textColour) + RectangleRow(6, fillColour, 72, 60, 50, 40);
}

// An office-like document of `pages` pages of the dictionary given (without /Resources): a
// dozen lines of text in the two fonts, six rectangles, a rule and a 32 px RGB image of the
// page's own (/Im1) drawn imageSize(p) points wide at 100 100.
inline void GenerateOfficeDocument(const std::string& path, int pages, bool objectStreams,
                                   const std::string& pageDictionary, const std::function<int(int page)>& imageSize) {
    GenerateTwoFontDocument(path, pages, objectStreams,
                            [&](QPDF& pdf, QPDFPageDocumentHelper& helper, const TwoFonts& fonts, int p) {
                                QPDFObjectHandle image = RGBImage(pdf, 32, std::string(32 * 32 * 3, char(p % 251)));
                                const std::string size = std::to_string(imageSize(p));
                                const std::string content = TextAndRectangles(p, "0.2 0.4 0.6 rg") +
                                                            "q 0 0 0 RG 1 w 72 280 m 540 280 l S Q\n"
                                                            "q " +
                                                            size + " 0 0 " + size + " 100 100 cm /Im1 Do Q\n";
                                AddPage(pdf, helper, pageDictionary, content,
                                        {{"/F1", fonts.helv}, {"/F2", fonts.times}}, {{"/Im1", image}});
                            });
}

}  // namespace bench
