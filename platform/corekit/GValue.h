#pragma once
#include <cstdint>
#include <memory>
#include <variant>

#include "GBuffer.h"
#include "GRange.h"
#include "GString.h"

// A typed value of item parameters and visitor attributes. Values are shared and
// immutable once made; copying a GValue is cheap.
class GValue {
public:
    enum Type : int32_t {
        kBool = 0,
        kBuffer = 2,
        kRange = 6,
        kString = 7,
        kLong = 12,
        kDouble = 14,
        kObject = 20,  // an object of another layer (as a profile), shared
        kNone = -1,
    };

    GValue() = default;
    explicit GValue(bool v) : fType(kBool), fData(std::make_shared<Data>(v)) {}
    explicit GValue(const GBuffer& v) : fType(kBuffer), fData(std::make_shared<Data>(v)) {}
    explicit GValue(const GRange& v) : fType(kRange), fData(std::make_shared<Data>(v)) {}
    explicit GValue(const GString& v) : fType(kString), fData(std::make_shared<Data>(v)) {}
    explicit GValue(long v) : fType(kLong), fData(std::make_shared<Data>(static_cast<int64_t>(v))) {}
    explicit GValue(int v) : GValue(static_cast<long>(v)) {}
    explicit GValue(int64_t v, int) : fType(kLong), fData(std::make_shared<Data>(v)) {}
    explicit GValue(double v) : fType(kDouble), fData(std::make_shared<Data>(v)) {}
    static GValue FromObject(std::shared_ptr<void> object, int32_t objectKind);

    Type GetType() const { return fType; }
    bool IsNull() const { return fType == kNone; }

    // Typed reads; a value of another type converts where that makes sense
    // (numbers between each other, texts to numbers), else gives the type's empty value.
    bool GetBool() const;
    int64_t GetLong() const;
    double GetDouble() const;
    GString GetString() const;
    GBuffer GetBuffer() const;
    GRange GetRange() const;
    std::shared_ptr<void> GetObject() const;
    int32_t GetObjectKind() const { return fObjectKind; }

    bool operator==(const GValue& o) const;
    bool operator!=(const GValue& o) const { return !(*this == o); }

private:
    using Data = std::variant<bool, GBuffer, GRange, GString, int64_t, double, std::shared_ptr<void>>;
    Type fType = kNone;
    std::shared_ptr<const Data> fData;
    int32_t fObjectKind = 0;
};
