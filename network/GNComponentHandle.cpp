/*
 * Wraps one instance of a component of the network component library in typed calls. The
 * constructor obtains a raw handle from the component's create entry, passing on the event sink
 * and its owner, and the destructor gives the handle back. Setters funnel into SetBytes and method
 * calls into Perform, while getters go through the get entry. The entries are looked up again at
 * every call, so an unloaded library shows up as null entries. The last function maps result codes
 * shared by the components to message ids.
 */
#include "GNComponentHandle.h"

#include "GNException.h"

GNComponentHandle::GNComponentHandle(GNComponent component, NetCompEventSink sink, void* owner)
    : fComponent(component) {
    const GNComponentEntries& e = Entries();
    // getLastErrorCode is not required: GetLastErrorCode answers 0 without it. A throw in this
    // constructor skips the destructor, and no handle exists yet at either throw.
    if (!e.create || !e.destroy || !e.set || !e.get || !e.perform || !e.getLastError) throw GNException(kGNErrInternal);
    fHandle = e.create(sink, owner);
    if (!fHandle) throw GNException(kGNErrInternal);
}

GNComponentHandle::~GNComponentHandle() {
    // Unloading the library clears the entries, so a handle that outlives it is dropped without a
    // call.
    if (fHandle && Entries().destroy) Entries().destroy(fHandle);
}

int GNComponentHandle::Set(int property, const GBuffer& bytes) {
    return SetBytes(property, bytes.GetData(), static_cast<int>(bytes.GetSize()));
}
int GNComponentHandle::SetBytes(int property, const void* bytes, int length, int index) {
    if (!Entries().set) return kInternalError;
    return Entries().set(fHandle, property, index, bytes, length);
}
int GNComponentHandle::SetInt(int property, int value, int index) {
    // The number itself travels in the pointer argument, with length 0; it is not an address to
    // read from.
    return SetBytes(property, reinterpret_cast<const void*>(static_cast<intptr_t>(value)), 0, index);
}
int GNComponentHandle::SetInt64(int property, int64_t value) {
    // A 64-bit value goes by address with length 8, and the address is that of a parameter, valid
    // just during the call.
    return SetBytes(property, &value, sizeof value);
}
// `values` and `lengths` must have equal sizes, because one count is passed for both arrays.
int GNComponentHandle::Perform(int method, std::vector<void*>& values, std::vector<int>& lengths) {
    if (!Entries().perform) return kInternalError;
    return Entries().perform(fHandle, method, static_cast<int>(values.size()), values.data(), lengths.data());
}
int GNComponentHandle::Do(int method, const std::vector<GBuffer>& params) {
    std::vector<void*> values;
    std::vector<int> lengths;
    for (const GBuffer& p : params) {
        // The array points into `params` instead of copying it, so `params` must stay alive until
        // Perform returns.
        values.push_back(const_cast<char*>(p.GetData()));
        lengths.push_back(static_cast<int>(p.GetSize()));
    }
    return Perform(method, values, lengths);
}
int GNComponentHandle::DoTexts(int method, const std::vector<std::string>& params) {
    std::vector<void*> values;
    std::vector<int> lengths;
    for (const std::string& p : params) {
        values.push_back(const_cast<char*>(p.c_str()));
        lengths.push_back(static_cast<int>(p.size()));
    }
    return Perform(method, values, lengths);
}
GBuffer GNComponentHandle::GetBytes(int property, int index) {
    if (!Entries().get) return GBuffer();
    int length = 0;
    auto* data = static_cast<const char*>(Entries().get(fHandle, property, index, &length));
    return data ? GBuffer(data, static_cast<size_t>(length)) : GBuffer();
}
bool GNComponentHandle::GetText(int property, std::string& text) {
    if (!Entries().get) return false;
    int length = 0;
    auto* value = static_cast<const char*>(Entries().get(fHandle, property, 0, &length));
    // On failure `text` keeps its old content, which is why the other GetText starts from an empty
    // string.
    if (!value) return false;
    text.assign(value, static_cast<size_t>(length));
    return true;
}
std::string GNComponentHandle::GetText(int property) {
    std::string text;
    GetText(property, text);
    return text;
}
int GNComponentHandle::GetInt(int property, int index) {
    if (!Entries().get) return 0;
    // The returned pointer is the number itself, so a null answer reads as 0 and cannot be told
    // from a stored 0.
    return static_cast<int>(reinterpret_cast<intptr_t>(Entries().get(fHandle, property, index, nullptr)));
}
int64_t GNComponentHandle::GetInt64(int property) {
    if (!Entries().get) return -1;
    auto* value = static_cast<const int64_t*>(Entries().get(fHandle, property, 0, nullptr));
    return value ? *value : -1;
}
std::string GNComponentHandle::GetLastError() {
    if (!Entries().getLastError) return std::string();
    const char* text = Entries().getLastError(fHandle);
    return text ? text : "";
}
int GNComponentHandle::GetLastErrorCode() {
    if (!Entries().getLastErrorCode) return 0;
    return Entries().getLastErrorCode(fHandle);
}

int32_t GNCommonResultMessageId(int32_t code) {
    static const GNResultRange kRanges[] = {
        {100, 100, 10111118},     {101, 101, 10111109},     {102, 102, 10111003},     {104, 104, 10111120},
        {106, 106, 10111121},     {107, 107, 10111122},     {1119, 1119, 10111122},   {109, 109, 10111123},
        {112, 112, 10111124},     {116, 116, 10111125},     {117, 117, 10111126},     {118, 118, 10111105},
        {135, 135, 10111062},     {10035, 10035, 10111062}, {201, 201, 10111010},     {211, 213, 10111127},
        {303, 303, 10111188},     {443, 443, 10111189},     {1105, 1105, 10111130},   {1117, 1117, 10111131},
        {1120, 1120, 10111132},   {10004, 10004, 10111116}, {10009, 10009, 10111133}, {10013, 10013, 10111052},
        {10014, 10014, 10111005}, {10022, 10022, 10111030}, {10024, 10024, 10111061}, {10036, 10071, 10111063},
        {10092, 10093, 10111099}, {11001, 11004, 10111101},
    };
    // Inside a range the id moves along with the code: 212 falls in 211..213 and gives 10111127 +
    // 1 = 10111128.
    return GNRangeMessageId(kRanges, code);
}
