#pragma once
#include <string>
#include <vector>

// Where the Unicode line-breaking rules allow a line to break in a text: element i of the
// result is true when a line may start at code unit i (a break between units i − 1 and i).
// Element 0 and the element at the text's length are false and true as the rules give them.
// Throws GException when the line-break rules cannot be loaded.
std::vector<bool> GtxFindLineBreakOpportunities(const std::u16string& text);
