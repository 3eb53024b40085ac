#pragma once
#include <vector>

#include "GBuffer.h"
#include "GContainers.h"
#include "GpetProfileItem.h"

// The number of separations item (type 57, category 103): checks the number of separations
// the document needs against a condition, optionally leaving named separations out of the
// count and only for objects in a page region. No fix.
// Visitors: check GOVCheckNumSeparations (condition, number, names, region). No fix.
// Compares: only with the same flags and region; then by the count condition and the names left out.
class GpetColorNoOfSeparations : public GpetItem<57> {
public:
    enum Key : long {
        kOperator = 11020,
        kNumber = 11021,
        kSpotsOnly = 11022,
        kIgnoreCase = 11023,
        kUseNames = 11024,
        kNames = 11025,
        kRegionOn = 11026,
        kRegionSetting = 11027,
        kProcessWhenUsed = 11056,
        kStored11093 = 11093,
        kFirstContinuation = 11028,
        kLastContinuation = 11054,
    };
    static constexpr long kCategory = 103;

    GPET_DECLARE_ITEM_SLOTS;
    GPET_DECLARE_ITEM_COMPARISON;

    // The names the check leaves out of the count: the first text split at commas, each
    // piece stripped, then the continuation texts split the same way up to the first empty
    // one (none when the first text is empty after stripping).
    GTable<GBuffer> GetNamesTable() const;
    // The texts of the comparison and the summary: the first text when not empty, then the
    // continuation texts up to the first empty one.
    std::vector<GString> GetNameTexts() const;

private:
    enum class NamesOutcome { kPass, kNotEqual, kFail };
    NamesOutcome CompareNames(const GpetProfileItem& other) const;
};
