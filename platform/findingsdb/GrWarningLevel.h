#pragma once
#include <cstdint>

// How heavily a finding weighs. Checks log at eError or eWarning; informations and
// fixes that are neither log at eInfo. eNotice ranks between a warning and an
// information; eNone is the level of a finding that carries no weight at all.
class GrWarningLevel {
public:
    enum Type : int32_t {
        eNone = 0,
        eInfo = 1,
        eWarning = 2,
        eError = 3,
        eNotice = 4,
    };

    GrWarningLevel() = default;
    GrWarningLevel(Type type) : fType(type) {}

    Type GetType() const { return fType; }
    void SetType(Type type) { fType = type; }

    static bool IsValid(int32_t value) { return value >= eNone && value <= eNotice; }
    // A level from a stored number; values outside 0..4 give eNone.
    static Type FromInt(int32_t value) { return IsValid(value) ? static_cast<Type>(value) : eNone; }
    static const char* TypeToName(Type type);

    bool operator==(const GrWarningLevel& o) const { return fType == o.fType; }
    bool operator!=(const GrWarningLevel& o) const { return fType != o.fType; }

private:
    Type fType = eError;
};
