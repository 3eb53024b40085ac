#pragma once
#include <cstddef>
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
    int SetBytes(int property, const void* bytes, int length, int index = 0);
    int SetInt(int property, int value, int index = 0);
    int SetInt64(int property, int64_t value);
    int Do(int method, const std::vector<GBuffer>& params = {});
    int DoTexts(int method, const std::vector<std::string>& params);
    GBuffer GetBytes(int property, int index = 0);
    // A text property; false when the component gives none.
    bool GetText(int property, std::string& text);
    // The same, empty when the component gives none.
    std::string GetText(int property);
    int GetInt(int property, int index = 0);
    // A 64-bit property, handed out by address; -1 when the component gives none.
    int64_t GetInt64(int property);
    std::string GetLastError();
    // The component's numeric error code; 0 when it keeps none.
    int GetLastErrorCode();

private:
    const GNComponentEntries& Entries() const { return GetComponentEntries(fComponent); }
    int Perform(int method, std::vector<void*>& values, std::vector<int>& lengths);
    GNComponent fComponent;
    void* fHandle = nullptr;
};

// One row of a table that maps result codes to message ids: codes first..last map to
// id + (code - first).
struct GNResultRange {
    int32_t first, last;
    int32_t id;
};

// The message id the first matching row of `ranges` gives `code`; 0 when none matches.
template <size_t N>
int32_t GNRangeMessageId(const GNResultRange (&ranges)[N], int32_t code) {
    for (const GNResultRange& r : ranges)
        if (code >= r.first && code <= r.last) return r.id + (code - r.first);
    return 0;
}

// The message id of a result code that every component answers alike: the library's own
// codes and the socket codes. 0 for a code whose text depends on the component.
int32_t GNCommonResultMessageId(int32_t code);

// How a component's events reach the object that owns the component: the event id and the
// call that hands the event's record to the owner's handler.
template <class Owner>
struct GNEventRoute {
    int eventId;
    int (*deliver)(Owner& owner, void* record);
};

// The call of a route: the record, of type Record, goes to the owner's handler.
template <class Owner, class Record, int (Owner::*Handler)(Record&)>
int GNDeliverEvent(Owner& owner, void* record) {
    return (owner.*Handler)(*static_cast<Record*>(record));
}

// An event sink's work: the event goes to the owner's handler its route names; 0 (go on)
// for an event without a route and for a missing owner or record.
template <class Owner, size_t N>
int GNRouteEvent(void* owner, int eventId, void* record, const GNEventRoute<Owner> (&routes)[N]) {
    if (!owner || !record) return 0;
    for (const GNEventRoute<Owner>& route : routes)
        if (route.eventId == eventId) return route.deliver(*static_cast<Owner*>(owner), record);
    return 0;
}
