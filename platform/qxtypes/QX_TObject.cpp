/*
 * Gives framework values their default behaviour and turns them into bytes and back. An object
 * packs as its class name followed by its content; GetObject reads the name, finds the registry
 * entry, creates a default instance and lets it read its own content. Nothing marks where an
 * object ends, so the Unpack of a class must read exactly what its Pack wrote.
 */
#include "QX_TObject.h"

#include "QX_EException.h"

QX_TClass* QX_TObject::QX_ClassObject() {
    // The class is abstract, so it has no factory, and GetObject refuses its name.
    static QX_TClass* const entry =
        QX_TClass::GetClassObject(false, "QX_TObject", sizeof(QX_TObject), nullptr, nullptr);
    return entry;
}

QX_TClass* QX_TObject::GetClass() const {
    return QX_ClassObject();
}

std::string QX_TObject::Print() const {
    return GetClassName();
}

// A class without content of its own needs no bytes beyond its name.
void QX_TObject::Pack(QX_TPacker&) const {}

void QX_TObject::Unpack(QX_TUnpacker&) {}

void QX_RaiseIllegalCast(const QX_TObject* object, const char* wanted, const char* file, int line) {
    std::string have = object ? object->GetClassName() : std::string("no value");
    QX_EIllegalCast e(QX_TString(have + " is not a " + wanted));
    e.PrepareForThrow(file, line);
    throw e;
}

void QX_TPacker::PutInt32(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    // The highest byte goes first: 258 becomes the bytes 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) fData.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void QX_TPacker::PutBytes(const std::string& bytes) {
    PutInt32(static_cast<int32_t>(bytes.size()));
    fData += bytes;
}

void QX_TPacker::PutObject(const QX_TObject* object) {
    if (!object) {
        // The empty name stands for a missing object; GetObject returns nullptr for it.
        PutBytes(std::string());
        return;
    }
    PutBytes(object->GetClassName());
    object->Pack(*this);
}

void QX_TUnpacker::Need(size_t count) const {
    // The position never passes the end, so the subtraction cannot wrap, whereas adding a large
    // count to the position could.
    if (fData.size() - fPos < count) QX_THROW(QX_EException(QX_TString("Packed data ends too early")));
}

int32_t QX_TUnpacker::GetInt32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(fData[fPos++]);
    return static_cast<int32_t>(v);
}

std::string QX_TUnpacker::GetBytes() {
    int32_t size = GetInt32();
    if (size < 0) QX_THROW(QX_EException(QX_TString("Packed data holds a negative length")));
    Need(static_cast<size_t>(size));
    std::string out = fData.substr(fPos, static_cast<size_t>(size));
    fPos += static_cast<size_t>(size);
    return out;
}

std::unique_ptr<QX_TObject> QX_TUnpacker::GetObject() {
    std::string name = GetBytes();
    if (name.empty()) return nullptr;
    QX_TClass* cls = QX_TClass::FindClassObject(name);
    if (!cls || !cls->CanCreate()) QX_THROW(QX_EException(QX_TString("Packed data names the unknown class " + name)));
    // Bounds the recursion that nested data can cause. The outermost object is read at depth 0, so
    // 65 levels pass and the next one raises.
    if (fDepth > 64) QX_THROW(QX_EException(QX_TString("Packed data is nested too deeply")));
    std::unique_ptr<QX_TObject> object(cls->CreateInstance());
    ++fDepth;
    try {
        object->Unpack(*this);
    } catch (...) {
        // The depth is restored on failure too, so it keeps matching the objects really in
        // progress.
        --fDepth;
        throw;
    }
    --fDepth;
    return object;
}
