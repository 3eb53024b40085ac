#pragma once
#include <functional>

class QPDF;
class QPDFObjectHandle;

// The kinds of objects a walk's visit looks at (GOVWalkObjects), as bits.
namespace GOVWalkKind {
constexpr unsigned kDictionaries = 1;  // dictionaries and streams
constexpr unsigned kArrays = 2;
constexpr unsigned kNames = 4;
constexpr unsigned kStrings = 8;
constexpr unsigned kNumbers = 16;  // integers and reals
constexpr unsigned kOthers = 32;   // booleans, nulls and the rest
constexpr unsigned kAll = 63;
}  // namespace GOVWalkKind

// Calls visit for every indirect object of the document and every direct object inside it
// (dictionary values, array elements, the dictionaries of streams) of the kinds given, with
// the number of the indirect object it belongs to. References are not followed: each object
// is visited once, as the indirect object it is. Objects that cannot be read are left out.
// What is inside a dictionary or an array is walked also when the visit does not look at
// dictionaries or arrays.
void GOVWalkObjects(QPDF& qpdf, const std::function<void(long long objNum, QPDFObjectHandle& node)>& visit,
                    unsigned kinds = GOVWalkKind::kAll);
