#include "GNComponentHandle.h"

#include "GNException.h"

GNComponentHandle::GNComponentHandle(GNComponent component, NetCompEventSink sink, void* owner)
    : fComponent(component) {
    const GNComponentEntries& e = Entries();
    if (!e.create || !e.destroy || !e.set || !e.get || !e.perform || !e.getLastError) throw GNException(kGNErrInternal);
    fHandle = e.create(sink, owner);
    if (!fHandle) throw GNException(kGNErrInternal);
}

GNComponentHandle::~GNComponentHandle() {
    if (fHandle && Entries().destroy) Entries().destroy(fHandle);
}

int GNComponentHandle::Set(int property, const GBuffer& bytes) {
    return SetBytes(property, bytes.GetData(), static_cast<int>(bytes.GetSize()));
}
int GNComponentHandle::SetBytes(int property, const void* bytes, int length) {
    if (!Entries().set) return kInternalError;
    return Entries().set(fHandle, property, 0, bytes, length);
}
int GNComponentHandle::SetInt(int property, int value) {
    return SetBytes(property, reinterpret_cast<const void*>(static_cast<intptr_t>(value)), 0);
}
int GNComponentHandle::SetInt64(int property, int64_t value) {
    return SetBytes(property, &value, sizeof value);
}
int GNComponentHandle::Do(int method, const std::vector<GBuffer>& params) {
    if (!Entries().perform) return kInternalError;
    std::vector<void*> values;
    std::vector<int> lengths;
    for (const GBuffer& p : params) {
        values.push_back(const_cast<char*>(p.GetData()));
        lengths.push_back(static_cast<int>(p.GetSize()));
    }
    return Entries().perform(fHandle, method, static_cast<int>(params.size()), values.data(), lengths.data());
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
    if (!value) return false;
    text.assign(value, static_cast<size_t>(length));
    return true;
}
int GNComponentHandle::GetInt(int property, int index) {
    if (!Entries().get) return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(Entries().get(fHandle, property, index, nullptr)));
}
std::string GNComponentHandle::GetLastError() {
    if (!Entries().getLastError) return std::string();
    const char* text = Entries().getLastError(fHandle);
    return text ? text : "";
}
