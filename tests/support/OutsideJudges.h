#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// Outside programs that judge what the code under test wrote (qpdf, poppler-utils,
// ghostscript). A judge never passes by accident: a missing program is a failure of the
// check, or, through RequireTools, a visible skip (a failure in CI, where every tool is
// installed).

// qpdf --check over the file: success when qpdf finds nothing wrong; otherwise a failure
// carrying qpdf's output (or saying that qpdf is not installed).
::testing::AssertionResult QpdfCheck(const std::filesystem::path& file);

// The tools of the list that are not on the PATH, joined by ", " (empty when none is missing).
std::string MissingTestTools(std::initializer_list<const char*> tools);
// Whether the tests run in CI (environment CI=true), where a missing tool is a failure.
bool RunningInCI();

// Skips the current test, naming the missing tools, when one of them is not installed; in CI
// fails it instead. Use in a test body or a fixture's SetUp (it returns from the function).
#define RequireTools(...)                                                          \
    do {                                                                           \
        const std::string missingTools_ = MissingTestTools({__VA_ARGS__});         \
        if (!missingTools_.empty()) {                                              \
            if (RunningInCI()) FAIL() << "tools missing in CI: " << missingTools_; \
            GTEST_SKIP() << "tools missing: " << missingTools_;                    \
        }                                                                          \
    } while (0)

// One line of `pdfimages -list`.
struct PdfImagesListEntry {
    int page = 0;
    int num = 0;
    std::string type;  // image, smask, stencil
    int width = 0;
    int height = 0;
    std::string color;  // gray, rgb, cmyk, index, icc, sep, devn, lab
    int components = 0;
    int bpc = 0;
    std::string enc;  // image, jpeg, jpx, jbig2, ccitt
    std::string interp;
    int object = 0;  // -1 for an inline image
    int xPpi = 0;
    int yPpi = 0;
};
// The images `pdfimages -list` lists for the file (empty when it lists none or fails).
std::vector<PdfImagesListEntry> PdfImagesList(const std::filesystem::path& file);

// One line of `pdffonts`.
struct PdfFontsEntry {
    std::string name;
    std::string type;  // e.g. "Type 1", "TrueType", "CID Type 0C"
    std::string encoding;
    bool embedded = false;
    bool subset = false;
    bool unicode = false;
    int object = 0;  // 0 for a font dictionary that is not an indirect object ("[none]")
};
// The fonts `pdffonts` lists for the file (empty when it lists none or fails).
std::vector<PdfFontsEntry> PdfFontsList(const std::filesystem::path& file);

// A box as `pdfinfo -box` prints it (llx, lly, urx, ury).
struct PdfInfoBox {
    double llx = 0, lly = 0, urx = 0, ury = 0;
};
// The value of one `pdfinfo` line ("Pages", "Producer", ...) with its spaces trimmed; empty
// when absent. `options` go before the file name (e.g. "-box -f 2 -l 2").
std::string PdfInfoValue(const std::filesystem::path& file, const std::string& key, const std::string& options = "");
// The box of a `pdfinfo -box` line ("MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox")
// of the given page (1-based); false when pdfinfo does not print it.
bool PdfInfoPageBox(const std::filesystem::path& file, int page, const std::string& box, PdfInfoBox& out);

// The plates ghostscript's separation device (tiffsep, 10 dpi) makes of a document's pages,
// by ink name ("Cyan" … "Black" and the spot colours), sorted; the plate files go into the
// folder (made, emptied first).
std::vector<std::string> TiffsepPlateNames(const std::filesystem::path& pdf, const std::filesystem::path& folder);

// One word of `pdftotext -bbox` (points, y measured from the top of the page).
struct PdftotextBBoxWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
// The words of a file as `pdftotext -bbox` finds them, in its reading order.
std::vector<PdftotextBBoxWord> PdftotextBBoxWords(const std::filesystem::path& file);
