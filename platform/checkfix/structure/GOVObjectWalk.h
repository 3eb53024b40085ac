#pragma once
#include <functional>

class QPDF;
class QPDFObjectHandle;

// Calls visit for every indirect object of the document and every direct object inside it
// (dictionary values, array elements, the dictionaries of streams), with the number of the
// indirect object it belongs to. References are not followed: each object is visited once,
// as the indirect object it is. Objects that cannot be read are left out.
void GOVWalkObjects(QPDF& qpdf, const std::function<void(long long objNum, QPDFObjectHandle& node)>& visit);
