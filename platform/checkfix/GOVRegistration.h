#pragma once
#include <cstddef>

#include "GOActionRegistry.h"
#include "GStringPool.h"

// The registration functions of the visitor groups: a prototype of each class (made with its
// default settings) goes to the action registry, in the order given, and the group's English
// texts go to the string pool.

template <class... Visitors>
void GOVAddVisitors() {
    (GOActionRegistry::AddVisitor(new Visitors), ...);
}

template <size_t N>
void GOVAddEnglishTexts(const GStringPoolEntry (&texts)[N]) {
    GStringPoolSupport::AddStringPoolData("enUS", "WinAnsiEncoding", texts, N);
}
