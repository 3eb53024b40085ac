/*
 * Reads, converts, compares and shares the values of findings. The constructors set the type code
 * and the variant payload together, so the getters switch on the code, or ask the variant itself,
 * and then use the payload without a null check. A read that does not fit the stored type ends in
 * an empty value or null, not in an exception. Texts can be passed through a pool, which swaps the
 * payload pointer for that of an equal text. Lists of named values are searched from the front and
 * keep their order.
 */
#include "GrValue.h"

#include "GrValueFileInfo.h"
#include "GrValueInkCoverage.h"

namespace {
// Gives the shared payload of type T, or null when the variant holds another alternative. The
// parameter spells out the variant because GrValue::Data is private; both lists must stay the
// same. The pointer is borrowed and lasts only while some value still holds the payload.
template <class T>
const T* SharedOf(
    const std::variant<std::monostate, bool, int64_t, double, GName, GRect, std::shared_ptr<const GString>,
                       std::shared_ptr<const GBuffer>, std::shared_ptr<const GRange>,
                       std::shared_ptr<const std::vector<GrValue>>, std::shared_ptr<const std::vector<GRect>>,
                       std::shared_ptr<const GrValueColorSpace>, std::shared_ptr<const std::vector<GrValueColorSpace>>,
                       std::shared_ptr<const GrValueFileInfo>, std::shared_ptr<const GrValueInkCoverage>>& data) {
    auto p = std::get_if<std::shared_ptr<const T>>(&data);
    return p ? p->get() : nullptr;
}
}  // namespace

// The name wins over the colorants, which are listed only when it is empty: DeviceN with Gold and
// Silver gives "DeviceN (Gold, Silver)". With neither, the family stands alone, without brackets.
GString GrValueColorSpace::ToString() const {
    GString text(family.Str());
    if (!name.IsEmpty())
        text += GString(" (") + name + GString(")");
    else if (!colorants.empty()) {
        text += GString(" (");
        for (size_t i = 0; i < colorants.size(); ++i) {
            if (i) text += GString(", ");
            text += colorants[i];
        }
        text += GString(")");
    }
    return text;
}

// These two constructors stand here because the header only declares the payload classes, and
// make_shared needs their full definitions.
GrValue::GrValue(const GrValueFileInfo& v) : fType(eFileInfo), fData(std::make_shared<const GrValueFileInfo>(v)) {}
GrValue::GrValue(const GrValueInkCoverage& v)
    : fType(eInkCoverage), fData(std::make_shared<const GrValueInkCoverage>(v)) {}

bool GrValue::GetBool() const {
    switch (fType) {
        case eBool:
            return std::get<bool>(fData);
        case eInt:
            return std::get<int64_t>(fData) != 0;
        // Tested without truncation, so 0.5 is true here although GetInt gives 0 for it.
        case eReal:
            return std::get<double>(fData) != 0;
        case eString:
            return GetString().GetInt32() != 0;
        default:
            return false;
    }
}

int64_t GrValue::GetInt() const {
    switch (fType) {
        case eBool:
            return std::get<bool>(fData) ? 1 : 0;
        case eInt:
            return std::get<int64_t>(fData);
        case eReal:
            // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<int64_t>(std::get<double>(fData));
        case eString:
            return GetString().GetInt32();
        default:
            return 0;
    }
}

double GrValue::GetReal() const {
    switch (fType) {
        case eBool:
            return std::get<bool>(fData) ? 1 : 0;
        case eInt:
            return static_cast<double>(std::get<int64_t>(fData));
        case eReal:
            return std::get<double>(fData);
        case eString:
            return GetString().GetReal();
        default:
            return 0;
    }
}

GString GrValue::GetString() const {
    switch (fType) {
        case eString:
            return *SharedOf<GString>(fData);
        case eName:
            return GString(std::get<GName>(fData).Str());
        case eBuffer:
            return GString(SharedOf<GBuffer>(fData)->Str());
        // Numbers are not formatted as text: an integer 5 gives an empty string.
        default:
            return GString();
    }
}

// Spares the copy GetString makes. The pointer must not outlive the payload, so assigning to the
// value may end it.
const GString* GrValue::GetText() const {
    return fType == eString ? SharedOf<GString>(fData) : nullptr;
}

GBuffer GrValue::GetBuffer() const {
    switch (fType) {
        case eBuffer:
            return *SharedOf<GBuffer>(fData);
        case eString:
            return GBuffer(SharedOf<GString>(fData)->GetUTF8());
        case eName:
            return std::get<GName>(fData).GetBuffer();
        default:
            return GBuffer();
    }
}

GName GrValue::GetName() const {
    switch (fType) {
        case eName:
            return std::get<GName>(fData);
        case eString:
            return GName(SharedOf<GString>(fData)->GetUTF8());
        case eBuffer:
            return GName(*SharedOf<GBuffer>(fData));
        default:
            return GName();
    }
}

GRange GrValue::GetRange() const {
    if (fType == eRange) return *SharedOf<GRange>(fData);
    // A single integer is accepted as a range too; reals and texts give the default range.
    if (fType == eInt) return GRange(std::get<int64_t>(fData), 1);
    return GRange();
}

const std::vector<GrValue>& GrValue::GetList() const {
    // The getter returns a reference, so a value without a list needs an object that outlives the
    // call; this one is shared by all such calls.
    static const std::vector<GrValue> empty;
    auto p = SharedOf<std::vector<GrValue>>(fData);
    return p ? *p : empty;
}

GRect GrValue::GetRect() const {
    auto p = std::get_if<GRect>(&fData);
    return p ? *p : GRect();
}

const std::vector<GRect>& GrValue::GetRectList() const {
    static const std::vector<GRect> empty;
    auto p = SharedOf<std::vector<GRect>>(fData);
    return p ? *p : empty;
}

const GrValueColorSpace* GrValue::GetColorSpace() const {
    return SharedOf<GrValueColorSpace>(fData);
}

const std::vector<GrValueColorSpace>& GrValue::GetColorSpaceTable() const {
    static const std::vector<GrValueColorSpace> empty;
    auto p = SharedOf<std::vector<GrValueColorSpace>>(fData);
    return p ? *p : empty;
}

const GrValueFileInfo* GrValue::GetFileInfo() const {
    return SharedOf<GrValueFileInfo>(fData);
}
const GrValueInkCoverage* GrValue::GetInkCoverage() const {
    return SharedOf<GrValueInkCoverage>(fData);
}

bool GrValue::operator==(const GrValue& o) const {
    // No conversion takes place in comparisons: integer 1 differs from real 1.0, and the text "A"
    // from the name "A". Past this line both sides hold the same alternative, so the std::get
    // calls below cannot throw.
    if (fType != o.fType) return false;
    switch (fType) {
        case eNone:
            return true;
        case eBool:
            return std::get<bool>(fData) == std::get<bool>(o.fData);
        case eInt:
            return std::get<int64_t>(fData) == std::get<int64_t>(o.fData);
        case eReal:
            return std::get<double>(fData) == std::get<double>(o.fData);
        case eName:
            return std::get<GName>(fData) == std::get<GName>(o.fData);
        case eRect:
            return std::get<GRect>(fData) == std::get<GRect>(o.fData);
        case eString:
            // Shared payloads are compared by content, since equal values made separately have
            // different pointers.
            return *SharedOf<GString>(fData) == *SharedOf<GString>(o.fData);
        case eBuffer:
            return *SharedOf<GBuffer>(fData) == *SharedOf<GBuffer>(o.fData);
        case eRange:
            return *SharedOf<GRange>(fData) == *SharedOf<GRange>(o.fData);
        case eList:
            // Compares element by element through this same operator, so order and element types
            // count, at any depth.
            return GetList() == o.GetList();
        case eRectList:
            return GetRectList() == o.GetRectList();
        case eColorSpace:
            return *GetColorSpace() == *o.GetColorSpace();
        case eColorSpaceTable:
            return GetColorSpaceTable() == o.GetColorSpaceTable();
        case eFileInfo:
            return *GetFileInfo() == *o.GetFileInfo();
        case eInkCoverage:
            return *GetInkCoverage() == *o.GetInkCoverage();
    }
    return false;
}

namespace {
// Texts longer than this are seldom repeated: the pool does not keep them.
constexpr size_t kPooledTextLength = 256;
// Nor does it grow without end when the texts are all different.
constexpr size_t kPooledTexts = 1 << 16;
}  // namespace

std::shared_ptr<const GString> GrTextPool::Share(const std::shared_ptr<const GString>& text) {
    // Null must leave first, because the pool's hash and comparison dereference the pointer. A
    // length of 256 is still pooled, 257 is not.
    if (!text || text->GetUnicode().size() > kPooledTextLength) return text;
    const auto found = fTexts.find(text);
    if (found != fTexts.end()) return *found;
    // Once 65,536 texts are held, those still serve equal texts, while new ones pass through
    // unshared. Nothing is removed, so pooled texts live at least as long as the pool.
    if (fTexts.size() < kPooledTexts) fTexts.insert(text);
    return text;
}

GrValue GrValue::SharedIn(GrTextPool& pool) const {
    // Only a text value itself is shared; texts inside a list stay as they are.
    if (fType != eString) return *this;
    // Filled in by hand, because the constructor from GString would make a fresh copy and lose the
    // sharing.
    GrValue shared;
    shared.fType = eString;
    shared.fData = pool.Share(std::get<std::shared_ptr<const GString>>(fData));
    return shared;
}

// The first match counts. The pointer leads into the vector, so appending to or destroying the
// list can invalidate it.
const GrValue* GrFindNamedValue(const GrNamedValues& values, const GName& name) {
    for (const auto& v : values)
        if (v.name == name) return &v.value;
    return nullptr;
}

void GrSetNamedValue(GrNamedValues& values, const GName& name, const GrValue& value) {
    for (auto& v : values)
        if (v.name == name) {
            // Replacing keeps the entry's place, so the logging order does not change.
            v.value = value;
            return;
        }
    // Lists of named values seldom hold one only (a configuration's constants are two, most
    // findings log several): the first value makes room for a second.
    if (values.empty()) values.reserve(2);
    values.push_back(GrNamedValue{name, value});
}
