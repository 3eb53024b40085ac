#pragma once
// The difference of two lists of rows (visitor programmes, summary lines) as the tests
// print it when the lists differ. Header only.
#include <algorithm>
#include <string>
#include <vector>

// The rows where two lists differ, as a diff ("-" expected only, with its row number; "+"
// actual only); empty when they are the same.
inline std::string RowDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    const size_t n = expected.size(), m = actual.size();
    std::vector<std::vector<size_t>> common(n + 1, std::vector<size_t>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] =
                expected[i] == actual[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::string out;
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && expected[i] == actual[j]) {
            ++i, ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            out += "  + " + actual[j++] + "\n";
        } else {
            out += "  - " + expected[i] + " (row " + std::to_string(i) + ")\n";
            ++i;
        }
    }
    return out;
}
