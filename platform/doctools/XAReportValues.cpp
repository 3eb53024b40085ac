/*
 * Turns vocabulary numbers into PDF names and back over one table, kWords. GetName writes a number
 * as its word or, outside the table, as "N" and the decimal number; FromName reads both spellings.
 * A word's position in the table is its id, so the order has to match the ID enum in the header.
 */
#include "XAReportValues.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// The words of the vocabulary by number (index 0 unused).
const char* const kWords[] = {
    "",           "ReportDatabase", "Type",           "GeneralInfo", "GeneralInfoDict", "ActionDict",      "ActionID",
    "ActionType", "Occurences",     "First",          "Text",        "Reference",       "Change",          "Warning",
    "Error",      "Inform",         "ReferenceValue", "Value",       "Operator",        "ReferenceValue2", "Value2",
    "PageRange",  "Creator",
};
constexpr int32_t kNumWords = static_cast<int32_t>(sizeof(kWords) / sizeof(kWords[0]));

}  // namespace

GName XAReportName::GetName() const {
    // Id 0 fails this test too, so kNone is written as "N0", not as an empty name.
    if (fID > 0 && fID < kNumWords) return GName(kWords[fID]);
    return GName("N" + std::to_string(fID));
}

bool XAReportName::FromName(const GName& name, XAReportName& out) {
    const std::string text = name.Str();
    for (int32_t id = 1; id < kNumWords; ++id)
        if (text == kWords[id]) {
            out = XAReportName(id);
            return true;
        }
    if (text.size() > 1 && text[0] == 'N') {
        try {
            size_t used = 0;
            const long id = std::stol(text.substr(1), &used);
            // stol stops at the first non-digit, so used must cover the whole tail: "N40x" gives 2
            // against a tail of 3 and is refused. A tail without digits throws and ends in false
            // as well.
            if (used == text.size() - 1 && id >= INT32_MIN && id <= INT32_MAX) {
                out = XAReportName(static_cast<int32_t>(id));
                return true;
            }
        } catch (const std::exception&) {
        }
    }
    return false;
}
