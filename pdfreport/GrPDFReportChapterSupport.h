#pragma once
// Small reads shared by the information chapters of the PDF report.
#include <cstdint>

#include "GStringPool.h"
#include "GrReportItem.h"

// A report text by its string id.
inline GString GrChapterText(int32_t id) {
    return GStringPool::GetInstance().GetString(id);
}

// "-" (45042) for an empty value.
inline GString GrChapterOrDash(const GString& value) {
    return value.IsEmpty() ? GrChapterText(45042) : value;
}

// A value of an object of the item when it is present (validity 1), else null.
inline const GrValue* GrChapterValue(const GrReportItem& item, const char* key, int32_t object) {
    int32_t validity = 0;
    const GrValue* value = item.GetValue(GName(key), object, validity);
    return value && validity == 1 && !value->IsNone() ? value : nullptr;
}
