#pragma once
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "GADocio.h"
#include "GODocErrors.h"
#include "GODocument.h"
#include "PdfBuilder.h"
#include "PdfBuilderTestDir.h"
#include "ProcessSupport.h"

// The fixture of the document-level tests of the object model.
class DocumentTest : public PdfBuilderTestDir {
protected:
    // A new indirect dictionary of the document with the given Type and Subtype.
    static GADict TypedDict(GODocument& doc, const char* type, const char* subtype) {
        GADict dict(doc.GetGADoc(), GAPersistentObject::kIndirect);
        dict.PutName("Type", GName(type));
        dict.PutName("Subtype", GName(subtype));
        return dict;
    }
    // What `pdfinfo -box` says about the pages: "MediaBox" … "ArtBox" per page (1-based), and "rot".
    struct PageInfo {
        std::map<std::string, GRect> boxes;
        long rotation = 0;
    };
    static std::map<int, PageInfo> PdfInfoBoxes(const std::string& path, int* pageCount = nullptr) {
        std::map<int, PageInfo> pages;
        const auto r = RunTestCommand("pdfinfo -box -f 1 -l 100000 " + ShellQuote(path) + " 2>/dev/null");
        std::istringstream in(r.output);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first, key;
            int page = 0;
            words >> first;
            if (first == "Pages:" && pageCount) words >> *pageCount;
            if (first != "Page") continue;
            words >> page >> key;
            if (key == "rot:")
                words >> pages[page].rotation;
            else if (key.size() > 4 && key.substr(key.size() - 4) == "Box:") {
                double x0, y0, x1, y1;
                words >> x0 >> y0 >> x1 >> y1;
                pages[page].boxes[key.substr(0, key.size() - 1)] = GRect(x0, y0, x1, y1);
            }
        }
        return pages;
    }

    static void ExpectNear(const GRect& a, const GRect& b, double tolerance = 0.01) {
        EXPECT_NEAR(a.left, b.left, tolerance);
        EXPECT_NEAR(a.bottom, b.bottom, tolerance);
        EXPECT_NEAR(a.right, b.right, tolerance);
        EXPECT_NEAR(a.top, b.top, tolerance);
    }

    // Renders the first page at low resolution; the bytes of the image ("" on failure).
    std::string Render(const std::string& pdf, int page = 1) const {
        const std::string prefix = pdf + "-r" + std::to_string(page);
        const auto r = RunTestCommand("pdftoppm -r 20 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                      " -singlefile " + ShellQuote(pdf) + " " + ShellQuote(prefix) + " 2>&1");
        if (r.exitCode != 0) return std::string();
        return PdfBuilder::ReadFile(prefix + ".ppm");
    }
};
