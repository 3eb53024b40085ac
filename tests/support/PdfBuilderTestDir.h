#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "GException.h"
#include "ProcessSupport.h"

// A GoogleTest fixture with a fresh folder per test (removed at the end) and the checks
// that PDF tests share: qpdf's verdict on a file and the id of an expected GException.
class PdfBuilderTestDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pdftest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
    std::string Path(const std::string& leaf) const { return (fDir / leaf).string(); }

    // True when `qpdf --check` finds no errors or warnings; output receives its report.
    static bool QpdfCheck(const std::string& path, std::string* output = nullptr) {
        const auto r = RunTestCommand("qpdf --check " + ShellQuote(path) + " 2>&1");
        if (output) *output = r.output;
        return r.exitCode == 0;
    }

    // Expects the call to raise a GException with the id (and nothing foreign).
    template <typename F>
    static void ExpectGException(F&& f, int32_t id) {
        try {
            f();
            ADD_FAILURE() << "no exception, expected id " << id;
        } catch (const GException& e) {
            EXPECT_EQ(e.GetID(), id) << e.GetDescription().GetUTF8();
        } catch (...) {
            ADD_FAILURE() << "a foreign exception escaped, expected GException " << id;
        }
    }

    std::filesystem::path fDir;
};
