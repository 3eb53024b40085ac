#pragma once
#include <map>
#include <string>
#include <vector>

// Writes small PDF files for tests as PDF syntax, with a correct cross-reference table,
// so that tests control every byte (also to damage them on purpose).
//
// Object 1 is the catalog and object 2 the root of the page tree; pages and inner page
// tree nodes hang below it. Entries are given as PDF syntax ("/Rotate 90").
class PdfBuilder {
public:
    PdfBuilder();

    // An indirect object with the given body; returns its number.
    int AddObject(const std::string& body);
    // A stream object: dictionary entries without /Length (it is added) and the data.
    int AddStream(const std::string& dictEntries, const std::string& data);
    // A number for an object whose body is set later (for cycles).
    int ReserveObject();
    void SetObject(int number, const std::string& body);

    // Extra entries of the catalog, the root page tree node, or the document information
    // dictionary (made when first set).
    void SetCatalogEntries(const std::string& entries) { fCatalogEntries = entries; }
    void SetRootPagesEntries(const std::string& entries) { fNodes[kRootPages].entries = entries; }
    void SetInfoEntries(const std::string& entries);

    // An inner page tree node under parent (kRootPages for the root); returns its number.
    int AddPagesNode(int parent, const std::string& entries);
    // A page with its content stream under parent; returns the page's object number.
    int AddPage(const std::string& entries, const std::string& content = std::string(), int parent = kRootPages);

    // The PDF file's bytes.
    std::string Build() const;
    // Writes Build() to the path; returns false when the file cannot be written.
    bool WriteTo(const std::string& path) const;

    // The PDF header's version ("1.4").
    void SetVersion(const std::string& version) { fVersion = version; }

    static constexpr int kCatalog = 1;
    static constexpr int kRootPages = 2;

    // A PostScript program turned into a PDF by ghostscript (ps2pdf); false when gs fails.
    static bool PostScriptToPDF(const std::string& postscript, const std::string& pdfPath);
    // Reads a whole file ("" when missing).
    static std::string ReadFile(const std::string& path);
    static bool WriteFile(const std::string& path, const std::string& bytes);
    // A hex MD5-free fingerprint of a file's bytes (size and FNV-1a hash), to prove it unchanged.
    static std::string Fingerprint(const std::string& path);

private:
    struct Node {
        int parent = 0;
        std::string entries;
        std::vector<int> kids;
    };
    std::map<int, std::string> fObjects;
    std::map<int, Node> fNodes;
    std::map<int, int> fPageParents;
    std::map<int, std::string> fPageEntries;
    std::string fCatalogEntries;
    int fInfo = 0;
    int fNext = 3;
    std::string fVersion = "1.4";

    size_t CountPages(int node) const;
};
