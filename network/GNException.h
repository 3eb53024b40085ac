#pragma once
#include <cstdint>

#include "GException.h"
#include "GStringPool.h"

// The network layer's exception: a network message id and up to two argument texts that
// fill the "%1" and "%2" places of the id's text.
class GNException : public GException {
public:
    explicit GNException(int32_t id) : GException(id), fLngString(id) {}
    GNException(int32_t id, const GString& first, const GString& second)
        : GException(id, {first, second}), fLngString(id, {first, second}) {}
    ~GNException() override = default;

    GLngString GetLngDescription() const { return fLngString; }
    GException* Clone() const override { return new GNException(*this); }
    [[noreturn]] void Rethrow() const override { throw *this; }

private:
    GLngString fLngString;
};

// Adds the network and the e-mail texts to the string pool ("enUS").
void RegisterNetworkMessages();
void RegisterMailMessages();
size_t GetNetworkMessageCount();
size_t GetMailMessageCount();
