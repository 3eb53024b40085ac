#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "GBuffer.h"
#include "GNNetworkLayer.h"
#include "GNonCopyable.h"

// One instance of a component of the network component library: its handle and the calls
// on it. An entry the library lacks (or a library unloaded under a live object) answers the
// library's internal error (105) instead of calling into nothing.
class GNComponentHandle : GNonCopyable {
public:
    static constexpr int kInternalError = 105;

    // Raises GNException 10111001 when the library offers no such component.
    GNComponentHandle(GNComponent component, NetCompEventSink sink, void* owner);
    ~GNComponentHandle();

    int Set(int property, const GBuffer& bytes);
    int SetBytes(int property, const void* bytes, int length);
    int SetInt(int property, int value);
    int SetInt64(int property, int64_t value);
    int Do(int method, const std::vector<GBuffer>& params = {});
    GBuffer GetBytes(int property, int index = 0);
    // A text property; false when the component gives none.
    bool GetText(int property, std::string& text);
    int GetInt(int property, int index = 0);
    std::string GetLastError();

private:
    const GNComponentEntries& Entries() const { return GetComponentEntries(fComponent); }
    GNComponent fComponent;
    void* fHandle = nullptr;
};
