#pragma once
#include <string>
#include <vector>

#include "ItemVisitorTexts.h"

// Short texts of the visitors that the colour, transparency and rendering builders of
// version-2 profiles build, so that a test compares a whole sequence with its arguments:
//   "op1", "op3" … selection operators; "type(text)", "type(paths)", "type(images)";
//   "region(4,1100)" region selection: relation, content/annotations/pages/edge flags;
//   "ctx(4311031)", "reset", "push", "pop";
//   "cm[…]" colour-management settings, its calls in order ("cmm1/1", "int3/1",
//     "osrc2/1", "otgt2/1", "eng2", "bpc1", "src3/0:desc", "tgt4/1:desc") and the flags
//     "tts" (text targets are sources), "its" (image targets are sources), "follow";
//   "remap[s2; x3001i>c(CMYK 0 0 0 1); end] L" colour remap (s space, x special range,
//     ">sN" target space, ">=" unchanged, ">c(…)" colour, " -anp" separations left out);
//   "type(2,7 icc)" colour-type check; checks end with " W<level>" and " S" (sign-off);
//   changes end with " L" when they log;
//   any other visitor by its class name (without "GOV") and its attributes.
std::string DescribeColourBuilderVisitor(const GOVisitorBase& visitor);
std::vector<std::string> DescribeColourBuilderList(GpetVisitorList& list);
std::vector<std::string> DescribeColourBuilderTable(const GOVTable& table);
