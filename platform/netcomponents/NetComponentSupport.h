#pragma once
// What every component of the library shares.
#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "GNComponentABI.h"

// A text the caller set: `length` bytes, or up to its end when the length is 0 or less;
// empty for no value.
inline std::string NetCompText(const void* value, int length) {
    if (!value) return std::string();
    const char* text = static_cast<const char*>(value);
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string(text);
}

// libcurl's global set-up, once per process, before the first handle.
inline void NetCompInitCurl() {
    static const bool done = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
    (void)done;
}

// What every component handle keeps: the owner's event sink, the text of the last error
// and the text handed out by the last text property.
struct NetCompHandle {
    NetCompEventSink sink = nullptr;
    void* owner = nullptr;
    std::string lastError;
    std::string textResult;
    int64_t int64Result = 0;

    // Hands out a text property: kept until the next one; its length into `length`.
    void* TextResult(const std::string& text, int* length) {
        textResult = text;
        if (length) *length = static_cast<int>(textResult.size());
        return const_cast<char*>(textResult.c_str());
    }
};

// The k-th text argument of a method, empty when the caller passed fewer.
inline std::string NetCompParam(int k, int count, void** values, int* lengths) {
    return k < count && values ? NetCompText(values[k], lengths ? lengths[k] : 0) : std::string();
}

// An integer property value, passed in place of the pointer.
inline int NetCompNumber(const void* value) {
    return static_cast<int>(reinterpret_cast<intptr_t>(value));
}

// An integer property result, passed in place of the pointer.
inline void* NetCompNumberResult(intptr_t number) {
    return reinterpret_cast<void*>(number);
}

// A 64-bit integer property value, passed by pointer; 0 without one.
inline int64_t NetCompNumber64(const void* value) {
    return value ? *static_cast<const int64_t*>(value) : 0;
}

// A property that is kept as it is, in one member of the handle H: a text, an integer or a
// 64-bit integer (handed out through a pointer to the handle's int64Result). The
// components list these in tables and keep a switch only for the properties that check,
// act or compute.
template <class H>
struct NetCompField {
    int property;
    std::string H::*text = nullptr;
    int H::*number = nullptr;
    int64_t H::*number64 = nullptr;
    constexpr NetCompField(int id, std::string H::*member) : property(id), text(member) {}
    constexpr NetCompField(int id, int H::*member) : property(id), number(member) {}
    constexpr NetCompField(int id, int64_t H::*member) : property(id), number64(member) {}
};

// The entry of `property` in a table of plain fields; null when it is not one of them.
template <class H, size_t N>
const NetCompField<H>* NetCompFindField(const NetCompField<H> (&fields)[N], int property) {
    for (const auto& field : fields)
        if (field.property == property) return &field;
    return nullptr;
}

// Stores a plain property from its table; false when `property` is not in the table.
// Integer properties pass their value in place of the pointer: only texts are read.
template <class H, size_t N>
bool NetCompSetField(const NetCompField<H> (&fields)[N], H* c, int property, const void* value, int length) {
    const NetCompField<H>* field = NetCompFindField(fields, property);
    if (!field) return false;
    if (field->text) c->*field->text = NetCompText(value, length);
    if (field->number) c->*field->number = NetCompNumber(value);
    if (field->number64) c->*field->number64 = NetCompNumber64(value);
    return true;
}

// Hands out a plain property from its table; null when `property` is not in the table.
template <class H, size_t N>
void* NetCompGetField(const NetCompField<H> (&fields)[N], H* c, int property, int* length) {
    const NetCompField<H>* field = NetCompFindField(fields, property);
    if (!field) return nullptr;
    if (field->text) return c->TextResult(c->*field->text, length);
    if (field->number) return NetCompNumberResult(c->*field->number);
    c->int64Result = c->*field->number64;
    return &c->int64Result;
}

// A configuration setting "KEY=true" or "KEY=false" (also "True", "False"): sets `flag`
// accordingly; any other setting leaves it as it is.
inline void NetCompConfigFlag(const std::string& setting, const std::string& key, bool& flag) {
    for (const char* word : {"true", "True"})
        if (setting == key + "=" + word) flag = true;
    for (const char* word : {"false", "False"})
        if (setting == key + "=" + word) flag = false;
}

// Calls `f` with each line of `block` (split at line feeds), its line-end characters
// removed; a last line without a line feed counts too.
template <class F>
void NetCompForEachLine(const std::string& block, F f) {
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\n', start);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        f(line);
    }
}

// The interrupt method of a component with an interruptible transfer: raises the flag
// and answers true; any other method clears it for the method's own run.
inline bool NetCompInterrupt(std::atomic<bool>& flag, bool isInterrupt) {
    flag = isInterrupt;
    return isInterrupt;
}

#define NET_COMP_API extern "C" __attribute__((visibility("default")))

// Defines the six exported entry points of component NAME, whose handle is TYPE (a
// NetCompHandle that cleans up in its destructor): NetComp_NAME_Create, _Destroy,
// _GetLastError, and _Set, _Get, _Do, which answer NO_HANDLE (null for _Get) without a
// handle and otherwise call the component's own
//   int SET(TYPE*, int property, int index, const void* value, int length)
//   void* GET(TYPE*, int property, int index, int* length)
//   int DO(TYPE*, int method, int count, void** values, int* lengths)
#define NET_COMP_EXPORTS(NAME, TYPE, NO_HANDLE, SET, GET, DO)                                                     \
    NET_COMP_API void* NetComp_##NAME##_Create(NetCompEventSink sink, void* owner) {                              \
        auto* c = new (std::nothrow) TYPE;                                                                        \
        if (c) {                                                                                                  \
            c->sink = sink;                                                                                       \
            c->owner = owner;                                                                                     \
        }                                                                                                         \
        return c;                                                                                                 \
    }                                                                                                             \
    NET_COMP_API void NetComp_##NAME##_Destroy(void* handle) {                                                    \
        delete static_cast<TYPE*>(handle);                                                                        \
    }                                                                                                             \
    NET_COMP_API int NetComp_##NAME##_Set(void* handle, int property, int index, const void* value, int length) { \
        auto* c = static_cast<TYPE*>(handle);                                                                     \
        return c ? SET(c, property, index, value, length) : (NO_HANDLE);                                          \
    }                                                                                                             \
    NET_COMP_API void* NetComp_##NAME##_Get(void* handle, int property, int index, int* length) {                 \
        auto* c = static_cast<TYPE*>(handle);                                                                     \
        return c ? GET(c, property, index, length) : nullptr;                                                     \
    }                                                                                                             \
    NET_COMP_API int NetComp_##NAME##_Do(void* handle, int method, int count, void** values, int* lengths) {      \
        auto* c = static_cast<TYPE*>(handle);                                                                     \
        return c ? DO(c, method, count, values, lengths) : (NO_HANDLE);                                           \
    }                                                                                                             \
    NET_COMP_API const char* NetComp_##NAME##_GetLastError(void* handle) {                                        \
        auto* c = static_cast<TYPE*>(handle);                                                                     \
        return c ? c->lastError.c_str() : "";                                                                     \
    }

// The seventh entry point of the components that keep a numeric error code in MEMBER.
#define NET_COMP_EXPORT_ERROR_CODE(NAME, TYPE, MEMBER)                 \
    NET_COMP_API int NetComp_##NAME##_GetLastErrorCode(void* handle) { \
        auto* c = static_cast<TYPE*>(handle);                          \
        return c ? c->MEMBER : 0;                                      \
    }
