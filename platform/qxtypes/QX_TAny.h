#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "QX_TObject.h"

// A slot for any framework value: empty, or holding one value of its own (copied with
// the slot).
class QX_TAny {
public:
    QX_TAny() = default;
    template <class T, class = std::enable_if_t<std::is_base_of<QX_TObject, T>::value>>
    QX_TAny(const T& value) : fValue(value.Clone()) {}
    explicit QX_TAny(std::unique_ptr<QX_TObject> value) : fValue(std::move(value)) {}
    QX_TAny(const QX_TAny& o) : fValue(o.fValue ? o.fValue->Clone() : nullptr) {}
    QX_TAny(QX_TAny&&) noexcept = default;
    QX_TAny& operator=(const QX_TAny& o) {
        if (this != &o) fValue.reset(o.fValue ? o.fValue->Clone() : nullptr);
        return *this;
    }
    QX_TAny& operator=(QX_TAny&&) noexcept = default;

    bool HasValue() const { return fValue != nullptr; }
    const QX_TObject* Get() const { return fValue.get(); }
    QX_TObject* Get() { return fValue.get(); }
    void Set(const QX_TObject& value) { fValue.reset(value.Clone()); }
    void Set(std::unique_ptr<QX_TObject> value) { fValue = std::move(value); }
    void Clear() { fValue.reset(); }

    // True when the slot holds a T (or a class derived from it).
    template <class T>
    bool Is() const {
        return dynamic_cast<const T*>(fValue.get()) != nullptr;
    }
    // The value as T; an empty slot or another class raises QX_EIllegalCast.
    template <class T>
    const T& DynamicCast(const char* file, int line) const {
        if (!fValue) QX_RaiseIllegalCast(nullptr, T::QX_ClassObject()->GetName().c_str(), file, line);
        return fValue->DynamicCast<T>(file, line);
    }

    std::string Print() const { return fValue ? fValue->Print() : std::string(); }
    std::string GetClassName() const { return fValue ? fValue->GetClassName() : std::string(); }

private:
    std::unique_ptr<QX_TObject> fValue;
};
