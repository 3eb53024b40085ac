#pragma once
#include <cstdint>
#include <string>

#include "QX_TObject.h"

// How a framework scalar of type T prints and packs.
inline std::string QX_PrintScalar(bool value) {
    return value ? "true" : "false";
}
inline std::string QX_PrintScalar(int32_t value) {
    return std::to_string(value);
}
inline void QX_PackScalar(QX_TPacker& packer, bool value) {
    packer.PutInt32(value ? 1 : 0);
}
inline void QX_PackScalar(QX_TPacker& packer, int32_t value) {
    packer.PutInt32(value);
}
inline void QX_UnpackScalar(QX_TUnpacker& unpacker, bool& value) {
    value = unpacker.GetInt32() != 0;
}
inline void QX_UnpackScalar(QX_TUnpacker& unpacker, int32_t& value) {
    value = unpacker.GetInt32();
}

// What the framework's scalar values share: one value of type T, printed, packed and
// unpacked by the QX_*Scalar overloads of T. Each concrete scalar declares its class.
template <class T>
class QX_TScalar : public QX_TObject {
public:
    QX_TScalar() = default;
    explicit QX_TScalar(T value) : fValue(value) {}
    T Get() const { return fValue; }
    operator T() const { return fValue; }
    std::string Print() const override { return QX_PrintScalar(fValue); }
    void Pack(QX_TPacker& packer) const override { QX_PackScalar(packer, fValue); }
    void Unpack(QX_TUnpacker& unpacker) override { QX_UnpackScalar(unpacker, fValue); }

private:
    T fValue{};
};

// A framework flag.
class QX_TBool : public QX_TScalar<bool> {
    QX_DECLARE_CLASS(QX_TBool)
    using QX_TScalar::QX_TScalar;
};

// A framework 32-bit integer.
class QX_TInt32 : public QX_TScalar<int32_t> {
    QX_DECLARE_CLASS(QX_TInt32)
    using QX_TScalar::QX_TScalar;
};

// A framework byte block.
class QX_TDataBlock : public QX_TObject {
    QX_DECLARE_CLASS(QX_TDataBlock)
public:
    QX_TDataBlock() = default;
    explicit QX_TDataBlock(std::string bytes) : fBytes(std::move(bytes)) {}
    QX_TDataBlock(const void* data, size_t size) : fBytes(static_cast<const char*>(data), size) {}
    const std::string& GetBytes() const { return fBytes; }
    const char* GetData() const { return fBytes.data(); }
    size_t GetSize() const { return fBytes.size(); }
    std::string Print() const override;
    void Pack(QX_TPacker& packer) const override { packer.PutBytes(fBytes); }
    void Unpack(QX_TUnpacker& unpacker) override { fBytes = unpacker.GetBytes(); }

private:
    std::string fBytes;
};
