#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "QX_TClass.h"

class QX_TObject;

// Writes framework values into the framework's packed form: a self-describing byte
// sequence (class names, lengths and contents) that QX_TUnpacker turns back into values.
class QX_TPacker {
public:
    void PutInt32(int32_t value);
    void PutBytes(const std::string& bytes);
    // The class name and the content of an object; nullptr packs an empty value.
    void PutObject(const QX_TObject* object);
    const std::string& GetData() const { return fData; }

private:
    std::string fData;
};

// Reads the packed form. Malformed or truncated data raises QX_EException.
class QX_TUnpacker {
public:
    explicit QX_TUnpacker(const std::string& data) : fData(data) {}
    int32_t GetInt32();
    std::string GetBytes();
    // A new object of the packed class (nullptr for an empty value), owned by the caller.
    std::unique_ptr<QX_TObject> GetObject();
    bool AtEnd() const { return fPos == fData.size(); }

private:
    void Need(size_t count) const;
    const std::string& fData;
    size_t fPos = 0;
    int fDepth = 0;
};

// Base of every framework value and exception: a class-registry entry, a copy, a printed
// form and the packed form.
class QX_TObject {
public:
    virtual ~QX_TObject() = default;

    static QX_TClass* QX_ClassObject();
    virtual QX_TClass* GetClass() const;
    // A copy owned by the caller.
    virtual QX_TObject* Clone() const = 0;
    // A readable form (UTF-8) for diagnostics and the local host's output.
    virtual std::string Print() const;
    virtual void Pack(QX_TPacker& packer) const;
    virtual void Unpack(QX_TUnpacker& unpacker);

    const std::string& GetClassName() const { return GetClass()->GetName(); }
    bool IsKindOf(const QX_TClass* cls) const { return GetClass()->IsKindOf(cls); }

    // This object as T; raises QX_EIllegalCast (with the caller's file and line) otherwise.
    template <class T>
    const T& DynamicCast(const char* file, int line) const;
    template <class T>
    T& DynamicCast(const char* file, int line);
};

// Raises QX_EIllegalCast for a value that is not of the wanted class (nullptr: no value).
[[noreturn]] void QX_RaiseIllegalCast(const QX_TObject* object, const char* wanted, const char* file, int line);

template <class T>
const T& QX_TObject::DynamicCast(const char* file, int line) const {
    const T* result = dynamic_cast<const T*>(this);
    if (!result) QX_RaiseIllegalCast(this, T::QX_ClassObject()->GetName().c_str(), file, line);
    return *result;
}

template <class T>
T& QX_TObject::DynamicCast(const char* file, int line) {
    T* result = dynamic_cast<T*>(this);
    if (!result) QX_RaiseIllegalCast(this, T::QX_ClassObject()->GetName().c_str(), file, line);
    return *result;
}

// obj.DynamicCast<T> with the caller's file and line.
#define QX_DYNAMIC_CAST(T, obj) (obj).template DynamicCast<T>(__FILE__, __LINE__)
