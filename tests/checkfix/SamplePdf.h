#pragma once
#include <string>

#include <gtest/gtest.h>

// Two pages: page 1 has a Helvetica text line, a 16 x 16 RGB image (no filter) drawn
// 100 pt wide, and a stroked line; page 2 has a Times-Roman line and a 300 x 300 grey
// image (Flate) drawn 72 pt wide, inside a form. No font is embedded. Written into dir;
// returns the file's path.
std::string MakeSamplePdf(const std::string& dir);

// Tests that run visitor tables over real files: the visitor library started, a default
// actor installed, and the standard fonts' metrics taken from the system's URW fonts.
class CheckfixFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
};
