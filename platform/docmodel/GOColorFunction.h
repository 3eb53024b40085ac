#pragma once
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

// Evaluates PDF functions (sampled, exponential, stitching and PostScript calculator), as
// tint transforms and colour conversions of the object model ask for.
class GOColorFunction {
public:
    // Evaluates the function (or array of one-output functions) at the input. false when the
    // object is no function that can be evaluated; out is then left empty.
    static bool Evaluate(QPDFObjectHandle function, const std::vector<double>& in, std::vector<double>& out,
                         int depth = 0);
};
