#pragma once
// The texts of a sequence of visitors (a visitor list or a compiled table), each described
// by the test's own text function. Header only.
#include <string>
#include <vector>

#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GpetVisitorList.h"

// The text of every visitor of the sequence, in order.
template <class Visitors, class Describe>
std::vector<std::string> DescribeEach(const Visitors& visitors, Describe describe) {
    std::vector<std::string> out;
    for (GOVisitorBase* v : visitors) out.push_back(describe(*v));
    return out;
}
