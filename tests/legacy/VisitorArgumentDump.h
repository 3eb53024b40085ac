#pragma once
// A readable dump of a visitor sequence for golden tests of the version-2 builders: one line
// per visitor, its class and the settings it was constructed with, in the order it stores
// them, then "w<level>" and "signoff" for checks and "log" for fixes that log.
//   "Op1"                                 GOVSelectOperator (1)
//   "SelectType(TextBase)"                GOVSelectType of the GOTextBase class type
//   "GOVCheckNumPages(4 12) w2"           a check with its two arguments at warning level 2
#include <string>
#include <vector>

#include "GContainers.h"

class GOVisitorBase;
class GOVTable;
class GpetVisitorList;

std::string DescribeLegacyVisitor(const GOVisitorBase& visitor);
std::vector<std::string> DescribeLegacyVisitors(const GTable<GOVisitorBase*>& visitors);
std::vector<std::string> DescribeLegacyVisitors(GpetVisitorList& list);
std::vector<std::string> DescribeLegacyVisitors(const GOVTable& table);
