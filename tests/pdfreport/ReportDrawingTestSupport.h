#pragma once
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GFResourceFolders.h"
#include "GPathName.h"
#include "ProcessSupport.h"

// Colour renders of report pages (pdftoppm, without anti-aliasing so that colours stay
// pure) and the words pdftotext finds with their boxes.
namespace ReportDrawingTest {

// The folders of the CMaps and of the metrics of the standard fonts that report text uses.
inline void SetUpReportFontFolders() {
    GFResourceFolders::SetFolder("CMap", GPathName("/usr/share/poppler/cMap"));
    GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
}

struct RgbImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // r, g, b per pixel, rows from the top
    struct Pixel {
        int r = 0, g = 0, b = 0;
    };
    Pixel At(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

// A page (from 1) of the file at the resolution; an empty image when pdftoppm fails.
inline RgbImage RenderRgbPage(const std::string& pdf, const std::string& prefix, int dpi, int page) {
    RgbImage image;
    const std::string p = std::to_string(page);
    RunTestCommand("pdftoppm -r " + std::to_string(dpi) + " -aa no -aaVector no -f " + p + " -l " + p +
                   " -singlefile " + ShellQuote(pdf) + " " + ShellQuote(prefix));
    std::ifstream in(prefix + ".ppm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> image.width >> image.height >> maxValue) || magic != "P6" || maxValue != 255) return {};
    in.get();
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 3);
    if (!in.read(reinterpret_cast<char*>(image.pixels.data()), std::streamsize(image.pixels.size()))) return {};
    return image;
}

// Page 1 of the file at the resolution; an empty image when pdftoppm fails.
inline RgbImage RenderRgb(const std::string& pdf, const std::string& prefix, int dpi) {
    return RenderRgbPage(pdf, prefix, dpi, 1);
}

struct Word {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // from the page's top left corner
};

// One `<word …>` line of `pdftotext -bbox`; false for other lines.
inline bool ParseWordLine(const std::string& line, Word& w) {
    if (line.find("<word ") == std::string::npos) return false;
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">", &w.xMin, &w.yMin,
                    &w.xMax, &w.yMax) != 4)
        return false;
    const size_t open = line.find('>'), close = line.rfind("</word>");
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    w.text = line.substr(open + 1, close - open - 1);
    return true;
}

}  // namespace ReportDrawingTest

namespace ReportDrawingTest {

// One page of `pdftotext -bbox`: its size and its words.
struct PageWords {
    double width = 0, height = 0;
    std::vector<Word> words;
    // The words joined by single spaces, in pdftotext's order.
    std::string Text() const {
        std::string text;
        for (const Word& w : words) text += (text.empty() ? "" : " ") + w.text;
        return text;
    }
};

// Every page of the file as `pdftotext -bbox` gives it (empty when pdftotext fails);
// `options` go before the file name (e.g. "-f 1 -l 1 ").
inline std::vector<PageWords> AllPageWords(const std::string& pdf, const std::string& options = std::string()) {
    const auto r = RunTestCommand("pdftotext -bbox " + options + ShellQuote(pdf) + " -");
    std::vector<PageWords> pages;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        PageWords page;
        if (std::sscanf(line.c_str(), " <page width=\"%lf\" height=\"%lf\">", &page.width, &page.height) == 2) {
            pages.push_back(page);
            continue;
        }
        Word w;
        if (pages.empty() || !ParseWordLine(line, w)) continue;
        pages.back().words.push_back(w);
    }
    return pages;
}

// The words of page 1 as `pdftotext -bbox` gives them.
inline std::vector<Word> Words(const std::string& pdf) {
    const std::vector<PageWords> pages = AllPageWords(pdf, "-f 1 -l 1 ");
    return pages.empty() ? std::vector<Word>() : pages.front().words;
}

}  // namespace ReportDrawingTest
