/*
 * Compares a text with its record file line by line, or rewrites the file on request. Failed
 * assertions and the skip return from this function only, so the caller's next statements still
 * run.
 */
#include "RecordFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

void ExpectRecordFile(const std::string& actual, const std::string& path, const char* writeVariable,
                      const std::string& entryPrefix) {
    // Checked before the write, so an empty result cannot replace the record.
    ASSERT_FALSE(actual.empty());
    if (const char* write = std::getenv(writeVariable); write && std::string(write) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    std::istringstream a(actual), e(expected.str());
    std::string lineA, lineE, entry;
    size_t n = 0;
    while (true) {
        const bool hasA = bool(std::getline(a, lineA));
        const bool hasE = bool(std::getline(e, lineE));
        if (!hasA && !hasE) break;
        ++n;
        if (hasA && lineA.rfind(entryPrefix, 0) == 0) entry = lineA;
        // The shorter text counts as "<end>" here, so surplus lines on either side fail.
        EXPECT_EQ(hasA ? lineA : "<end>", hasE ? lineE : "<end>") << "line " << n << " of " << entry;
    }
}
