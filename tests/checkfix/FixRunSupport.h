#pragma once
#include "OutsideJudges.h"
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GContainers.h"
#include "PdfBuilder.h"
#include "SamplePdf.h"

class GOVTable;
class GOVisitorBase;
class PdfBuilder;
class GrLoggedValues;
class GrReportDatabase;

// Tests that run a visitor table over a file, save what it changed and let outside tools
// judge the result.
class FixRunTest : public CheckfixFileTest {
protected:
    FixRunTest();
    ~FixRunTest() override;

    // Runs the table over the file; with saveTo, saves the document there. Gives the logged
    // findings (they live until the next run) and, with ids, their message ids.
    std::vector<const GrLoggedValues*> Run(const std::string& path, GOVTable& table, const std::string& saveTo = "",
                                           std::vector<int32_t>* ids = nullptr);
    // Runs a selection of everything and then the visitors (the table takes them over); with
    // saveTo, saves the document there. Gives the message ids of the findings.
    std::vector<int32_t> IdsAfterSelectingAll(const std::string& path, std::initializer_list<GOVisitorBase*> visitors,
                                              const std::string& saveTo = "");
    // The same, giving the logged findings (they live until the next run).
    std::vector<const GrLoggedValues*> LoggedAfterSelectingAll(const std::string& path,
                                                               std::initializer_list<GOVisitorBase*> visitors,
                                                               const std::string& saveTo = "");
    // Writes the built PDF into the test's temporary folder (a fixture may write elsewhere); its path.
    virtual std::string Write(const PdfBuilder& pdf, const std::string& name);
    // Writes, through Write, the PDF that build (a function of a builder, returning the file's name) makes.
    template <class Build>
    std::string WriteBuilt(Build build) {
        PdfBuilder pdf;
        const std::string name = build(pdf);
        return Write(pdf, name);
    }

    std::unique_ptr<GrReportDatabase> fDatabase;
};

// A FixRunTest with a temporary folder of its own for the files a test writes (named after
// the prefix), removed after the test.
class FolderFixRunTest : public FixRunTest {
protected:
    // With tools, SetUp skips the test (fails it in CI) when one of them is not installed;
    // a derived SetUp stops when IsSkipped() says so.
    explicit FolderFixRunTest(std::string prefix, std::initializer_list<const char*> tools = {})
        : fPrefix(std::move(prefix)), fTools(tools) {}
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& leaf) const { return (fDir / leaf).string(); }
    // Writes the built PDF into the folder; its path.
    std::string Write(const PdfBuilder& pdf, const std::string& leaf) override;

    std::filesystem::path fDir;

private:
    std::string fPrefix;
    std::vector<const char*> fTools;
};

// The visitor with logging on.
template <class Visitor>
Visitor* Logging(Visitor* visitor) {
    visitor->SetLogging(true);
    return visitor;
}

// The standard check sharing the status flag of the checks of one standard.
template <class Check>
Check* SharingStatus(Check* check, const GSmartPtr<bool>& status) {
    check->SetSharedPDFXCheckStatus(status);
    return check;
}

// A FixRunTest over the file of colour kinds (ColourKindsPdf.h, with the sRGB profile),
// written by SetUp into the temporary folder under the given name as fPath.
class ColourKindsFixRunTest : public FixRunTest {
protected:
    explicit ColourKindsFixRunTest(const std::string& leaf);
    void SetUp() override;

    std::string fPath;
};

// Ghostscript's PDF/A-2b file (colours converted to RGB) of the page's PostScript, written in
// the temporary folder as name + ".ps" and name + "_pdfa.pdf"; the PDF file's path.
std::string GhostscriptPDFA2b(const std::string& name, const std::string& postScript);

// Mean absolute difference (0..255) of grey renderings of the first pages at a low resolution.
double RenderDifference(const std::string& a, const std::string& b, int resolution = 30);
