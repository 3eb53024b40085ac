#pragma once
#include "OutsideJudges.h"
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SamplePdf.h"

class GOVTable;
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

    std::unique_ptr<GrReportDatabase> fDatabase;
};

// A FixRunTest with a temporary folder of its own for the files a test writes (named after
// the prefix), removed after the test.
class FolderFixRunTest : public FixRunTest {
protected:
    explicit FolderFixRunTest(std::string prefix) : fPrefix(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& leaf) const { return (fDir / leaf).string(); }
    // Writes the built PDF into the folder; its path.
    std::string Write(const PdfBuilder& pdf, const std::string& leaf);

    std::filesystem::path fDir;

private:
    std::string fPrefix;
};

// Mean absolute difference (0..255) of grey renderings of the first pages at a low resolution.
double RenderDifference(const std::string& a, const std::string& b, int resolution = 30);
