#pragma once
#include <cstdint>

#include "GNonCopyable.h"
#include "GString.h"

// A kind of preset file, known by its numeric user id: 1 the default type, 2 profiles,
// 5 action lists, 31 profile comparison configurations, 42 variable sets. Types are
// process-wide objects that live until the process ends; compare them by address or id.
class GFileType : GNonCopyable {
public:
    static constexpr int32_t kDefault = 1;
    static constexpr int32_t kProfile = 2;
    static constexpr int32_t kActionList = 5;
    static constexpr int32_t kProfileCompareConfig = 31;
    static constexpr int32_t kVariableSet = 42;

    // The type of a user id; made on first request, so the answer is never null.
    static const GFileType* GetFromUserID(int32_t userID);
    // The type that stands for "any preset file" where no type is given.
    static void SetDefault(const GFileType* type);
    static const GFileType* GetDefault();

    int32_t GetUserID() const { return fUserID; }
    // A short English name for diagnostics ("Variable Sets"); "File type N" for unknown ids.
    GString GetName() const;

private:
    explicit GFileType(int32_t userID) : fUserID(userID) {}
    int32_t fUserID;
};
