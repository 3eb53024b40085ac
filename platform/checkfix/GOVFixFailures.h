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

// The base of a fix that logs its failures (GOVLogFixFailure): it keeps the failure
// configuration, reset at the start of each run. Base is the visitor family it belongs to.
template <class Base>
class GOVFailureLoggingFix : public Base {
public:
    using Base::Base;
    void StartProcessing() override { fFailure = nullptr; }

protected:
    // Logs that the fix could not do what it was asked (whether or not logging is on).
    void LogFixFailure(int32_t stringID, const GrNamedValues& values) {
        GOVLogFixFailure(*this, fFailure, stringID, values);
    }

    GrRecordConfiguration* fFailure = nullptr;
};
