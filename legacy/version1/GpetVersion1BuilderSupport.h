#pragma once
#include <initializer_list>
#include <memory>
#include <utility>

#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"

class GmProfile;

// The three ways the version-1 builder adds a visitor: every visitor goes to the end of the
// table at once, so the table's order is the order of the builder's steps.
namespace GpetVersion1Add {

// A check at warning level 2 or 3; no check of a version-1 profile allows sign-off.
template <class V>
void Check(GOVTable& table, long level, std::unique_ptr<V> check) {
    check->SetWarningLevel(int32_t(level));
    check->SetAllowSignOff(false);
    table.Append(std::move(check));
}

// A change or remove visitor with its logging; no level, no sign-off.
template <class V>
void Fix(GOVTable& table, bool logging, std::unique_ptr<V> fix) {
    fix->SetLogging(logging);
    table.Append(std::move(fix));
}

// A selection, appended as it is.
template <class V>
void Select(GOVTable& table, std::unique_ptr<V> selection) {
    table.Append(std::move(selection));
}

// The selection operator of a code.
inline void Op(GOVTable& table, GOVSelectOperator::Operation operation) {
    table.Append(std::make_unique<GOVSelectOperator>(operation));
}

// One step of the builder: appends the visitors of a group of profile keys.
using Version1Step = void (*)(GOVTable& table, const GmProfile& profile);

// A run of steps on a new selection of all objects: the operator, then each step in order.
inline void StepsOnAllObjects(GOVTable& table, const GmProfile& profile, std::initializer_list<Version1Step> steps) {
    Op(table, GOVSelectOperator::kNewSelectionOfAll);
    for (Version1Step step : steps) step(table, profile);
}

}  // namespace GpetVersion1Add
