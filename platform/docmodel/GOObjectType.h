#pragma once
#include <cstdint>

// A set of object classes of the object model, held in three 32-bit words. Every concrete
// class has one bit; an abstract class's type (GetClassType of GOTextBase, GOElement, ...) is
// the union of the bits of its concrete classes, so "is this object a T" is "does its type
// share a bit with T::GetClassType()".
class GOObjectType {
public:
    GOObjectType() = default;
    GOObjectType(uint32_t w0, uint32_t w1, uint32_t w2) : fWords{w0, w1, w2} {}

    GOObjectType& operator|=(const GOObjectType& o) {
        for (int i = 0; i < 3; ++i) fWords[i] |= o.fWords[i];
        return *this;
    }
    GOObjectType operator|(const GOObjectType& o) const {
        GOObjectType r(*this);
        r |= o;
        return r;
    }
    GOObjectType operator&(const GOObjectType& o) const {
        return GOObjectType(fWords[0] & o.fWords[0], fWords[1] & o.fWords[1], fWords[2] & o.fWords[2]);
    }
    // True when the two sets share at least one class.
    bool Intersects(const GOObjectType& o) const {
        return (fWords[0] & o.fWords[0]) || (fWords[1] & o.fWords[1]) || (fWords[2] & o.fWords[2]);
    }
    bool IsEmpty() const { return !fWords[0] && !fWords[1] && !fWords[2]; }
    uint32_t GetWord(int i) const { return fWords[i]; }
    bool operator==(const GOObjectType& o) const {
        return fWords[0] == o.fWords[0] && fWords[1] == o.fWords[1] && fWords[2] == o.fWords[2];
    }
    bool operator!=(const GOObjectType& o) const { return !(*this == o); }

private:
    uint32_t fWords[3] = {0, 0, 0};
};

// The class bits of the concrete classes (word 0).
namespace GOClassBits {
enum : uint32_t {
    kPageContent = 1u << 0,
    kFormContent = 1u << 1,
    kText = 1u << 2,
    kClipText = 1u << 3,
    kPath = 1u << 4,
    kClipPath = 1u << 5,
    kSubPath = 1u << 6,
    kImageXObject = 1u << 7,
    kInlineImage = 1u << 8,
    kForm = 1u << 9,
    kShading = 1u << 10,
    kTextClippingGroup = 1u << 11,
    kInlinePS = 1u << 12,
    kPSXObject = 1u << 13,
    kMarkedContentPoint = 1u << 14,
    kRawOperator = 1u << 15,
    kPage = 1u << 16,
    kDocument = 1u << 17,
    kAnnotation = 1u << 18,
    kUnknownObject = 1u << 19,
};
inline GOObjectType Type(uint32_t bits) {
    return GOObjectType(bits, 0, 0);
}
}  // namespace GOClassBits
