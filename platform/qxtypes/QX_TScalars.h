#pragma once
#include <cstdint>
#include <string>

#include "QX_TObject.h"

// A framework flag.
class QX_TBool : public QX_TObject {
    QX_DECLARE_CLASS(QX_TBool)
public:
    QX_TBool() = default;
    explicit QX_TBool(bool value) : fValue(value) {}
    bool Get() const { return fValue; }
    operator bool() const { return fValue; }
    std::string Print() const override { return fValue ? "true" : "false"; }
    void Pack(QX_TPacker& packer) const override { packer.PutInt32(fValue ? 1 : 0); }
    void Unpack(QX_TUnpacker& unpacker) override { fValue = unpacker.GetInt32() != 0; }

private:
    bool fValue = false;
};

// A framework 32-bit integer.
class QX_TInt32 : public QX_TObject {
    QX_DECLARE_CLASS(QX_TInt32)
public:
    QX_TInt32() = default;
    explicit QX_TInt32(int32_t value) : fValue(value) {}
    int32_t Get() const { return fValue; }
    operator int32_t() const { return fValue; }
    std::string Print() const override { return std::to_string(fValue); }
    void Pack(QX_TPacker& packer) const override { packer.PutInt32(fValue); }
    void Unpack(QX_TUnpacker& unpacker) override { fValue = unpacker.GetInt32(); }

private:
    int32_t fValue = 0;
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
