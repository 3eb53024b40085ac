#pragma once
#include <string>
#include <vector>

class PdfBuilder;

// Helpers of the content tests: small pages with fonts and images, scratch files, and
// rendering through pdftoppm to compare what a page shows.
namespace ContentBuilder {
// A fresh scratch file path for a test (in the build tree when known, else /tmp).
std::string TempFile(const std::string& leaf);
// The body of a non-embedded standard font dictionary in WinAnsiEncoding.
std::string StandardFont(const std::string& baseFont);
// A page of the media box ("0 0 200 200") with the content, whose resources name
// Helvetica (not embedded) /F1; returns the page's object number.
int AddHelveticaPage(PdfBuilder& pdf, const std::string& mediaBox, const std::string& content);
// An 8-bit gray image XObject of w × h samples (a gradient), uncompressed; returns its object number.
int AddGrayImage(PdfBuilder& pdf, int w, int h);
// A one-page document: media box 0 0 width height, the given resources entries and content.
std::string OnePage(const std::string& resources, const std::string& content, double width = 200, double height = 200);

struct GrayImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};
// Renders one page (1-based) at the given resolution in gray; false when pdftoppm fails.
bool Render(const std::string& pdfPath, int page, int dpi, GrayImage& out);
// The share of pixels that differ by more than the tolerance (1.0 when the sizes differ).
double Difference(const GrayImage& a, const GrayImage& b, int tolerance = 24);
// The first page rendered in gray at the resolution; an empty image when pdftoppm fails.
GrayImage RenderFirstPage(const std::string& pdfPath, int dpi);
// The largest difference of one pixel between two renders (256 when their sizes differ or
// either is empty).
int LargestDifference(const GrayImage& a, const GrayImage& b);
}  // namespace ContentBuilder
