#pragma once
#include "GOActionRegistry.h"
#include "GStringPool.h"

// The registration functions of the visitor groups: a prototype of each class (made with its
// default settings) goes to the action registry, in the order given. (The group's English texts
// go to the string pool through GStringPoolSupport::AddEnglishTexts.)

template <class... Visitors>
void GOVAddVisitors() {
    (GOActionRegistry::AddVisitor(new Visitors), ...);
}
