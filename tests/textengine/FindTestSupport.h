#pragma once
// Fixtures of the find tests: pages written by ghostscript from small PostScript programs, and
// what pdftotext says of them.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "GFResourceFolders.h"
#include "GPathName.h"
#include "OutsideJudges.h"
#include "PdfBuilder.h"
#include "ProcessSupport.h"

namespace find_test {

// One page of Helvetica lines, 12 pt, 18 pt apart from the top; each line one show.
using PageLines = std::vector<std::string>;

inline std::string PostScriptString(const std::string& text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

// A letter-sized document with the pages' lines, written by ghostscript.
inline std::string GhostscriptPdf(const std::string& leaf, const std::vector<PageLines>& pages) {
    std::ostringstream ps;
    ps << "%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica findfont 12 scalefont setfont\n";
    for (const PageLines& lines : pages) {
        double y = 740;
        for (const std::string& line : lines) {
            ps << "72 " << y << " moveto " << PostScriptString(line) << " show\n";
            y -= 18;
        }
        ps << "showpage\n";
    }
    const std::string path = ContentBuilder::TempFile(leaf);
    EXPECT_TRUE(PdfBuilder::PostScriptToPDF(ps.str(), path)) << leaf;
    return path;
}

// How often pdftotext's text of a page (1-based) holds the word: `grep -o` counts the
// occurrences, line by line, as a reader would find them.
inline int GrepCount(const std::string& path, int page, const std::string& word, bool ignoreCase) {
    const std::string cmd = "pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                            ShellQuote(path) + " - | grep -o -F " + (ignoreCase ? "-i " : "") + "-- " +
                            ShellQuote(word) + " | wc -l";
    return std::stoi(RunTestCommand(cmd).output);
}

// pdftotext's lines of a page, without empty ones.
inline std::vector<std::string> TextLines(const std::string& path, int page) {
    const auto out = RunTestCommand("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                    ShellQuote(path) + " -");
    std::istringstream in(out.output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\f') line.pop_back();
        if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

struct PageWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// pdftotext -bbox's words of a page (y from the page's top).
inline std::vector<PageWord> BoxWords(const std::string& path, int page) {
    const auto out = RunTestCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                    ShellQuote(path) + " -");
    std::vector<PageWord> words;
    const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(out.output.begin(), out.output.end(), word), end; it != end; ++it)
        words.push_back(
            PageWord{(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

inline void UseFontFolders() {
    GFResourceFolders::SetFolder("CMap", GPathName("/usr/share/poppler/cMap"));
    GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
}

}  // namespace find_test
