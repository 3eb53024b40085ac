#pragma once
#include <cstdint>

#include "GrValue.h"

class GOVisitorBase;
class GrRecordConfiguration;
class GrLoggedValues;

// Fixes that cannot do what they were asked log that they could not, as a finding of the
// failure category at error level, whether or not their change logging is on; the rest of
// the document is still processed. One configuration per visitor and run: the visitor
// keeps the pointer (reset it in StartProcessing) and passes it each time.
GrLoggedValues* GOVLogFixFailure(GOVisitorBase& visitor, GrRecordConfiguration*& configuration, int32_t stringID,
                                 const GrNamedValues& values);
