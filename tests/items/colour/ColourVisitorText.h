#pragma once
#include <string>
#include <vector>

#include "ItemVisitorTexts.h"

// Short texts of the visitors the colour items build, so that tests compare whole visitor
// sequences with their arguments:
//   "check(2,7 icc W3 S)"  colour-kind check: scope, kind, ICC flag, warning level, sign-off
//   "remap[s4>s3; end] L"  colour remap: entries (s = colour space, x = special range,
//                         ">sN" target space, ">=" unchanged, ">c(...)" target colour,
//                         ">sN+c(...)" both, " -anp" separations All, None, process left
//                         out), "L" when logging is on
//   "ctx(4311031)", "reset", "sel(1)", "region(4,1100)" (relation, content/annotations/pages/edge flags),
//   "icc(1,4,1)", "convert(514,1) L", "nchannel(6) L",
//   "seps(1,0,0100,[a|b],0 W2)" separation count: relation, number, the flags spots only,
//   process when used, ignore case, use names, the names, per page, warning level;
//   "spot(Gold,1,0 W2)" spot check by name: name, method, ignore case, warning level;
//   "remapspot(All,0,0 0 0 1,New,0) L" spot remap: name, code, CMYK, new name, content only;
//   "push", "pop", "cmm(2/1 2/0)"; anything else by its title.
std::string DescribeVisitor(const GOVisitorBase& visitor);
std::vector<std::string> DescribeList(GpetVisitorList& list);
std::vector<std::string> DescribeTable(const GOVTable& table);
