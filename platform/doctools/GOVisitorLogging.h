#pragma once
#include "GrDefaultLogging.h"

// The logging part of a visitor: the findings database's default logging (warning level,
// sign-off, logging on or off, record configurations of the run). Visitors log through
// GOVisitorBase::LogCurrentObject, which names the object being visited.
class GOVisitorDefaultLogging : public GrDefaultLogging {
public:
    using GrDefaultLogging::GrDefaultLogging;
};
