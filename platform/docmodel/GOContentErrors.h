#pragma once
#include <string>

#include "GException.h"

// Error ids of the content side of the object model (content, fonts, colour spaces).
enum GOContentErrorIds : int32_t {
    kGOErrBadContent = 300101,
    kGOErrBadColorSpace = 300102,
    kGOErrBadFont = 300103,
    kGOErrBadImage = 300104,
    kGOErrFormRecursion = 300105,
    kGOErrContentWrite = 300106,
    kGOErrBadObject = 300107,
};

// An exception of the content side: the id's text with one parameter, the detail.
class GOContentError : public GException {
public:
    GOContentError(int32_t id, const std::string& detail);
    GException* Clone() const override { return new GOContentError(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }
};
