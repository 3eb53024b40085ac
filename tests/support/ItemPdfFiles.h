#pragma once
// Writing the PDFs the tests build. Header only.
#include <string>

#include <gtest/gtest.h>

#include "PdfBuilder.h"

// Writes the built PDF to the path (a test failure where it cannot); the path.
inline std::string WrittenPdf(const PdfBuilder& pdf, const std::string& path) {
    EXPECT_TRUE(pdf.WriteTo(path)) << path;
    return path;
}
