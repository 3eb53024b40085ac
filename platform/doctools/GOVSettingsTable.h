#pragma once
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "GString.h"
#include "GValue.h"

class GOVisitorBase;
class GOVisitorSettings;

// The settings of a visitor, declared once as a table: one row a field, naming the field's
// key in the stored settings and the attribute that variables may supply. The table drives
// the visitor's InitializeAttributes, UpdateSelf, SaveSelf and LoadSelf (GOVisitorBase
// calls it when the visitor names its table in GetSettingsTable); CreateClone copies the
// fields themselves, so a clone always carries every setting of the table.
//
// A row's field is a bool, a double, a GString, a GBuffer (bytes kept as they are, stored as
// a string of those bytes), or a whole number of any integer or enum type (stored with
// PutInteger, offered as a long attribute). Reading stored settings keeps the field's
// current value when the key is missing or of another type, as stored profiles written
// before a setting existed rely on; a row flagged kZeroWhenMissing reads such a key as 0
// (false, empty) instead. A row flagged kNotReadBack offers its attribute
// (variables may see it) but UpdateSelf does not write it back into the field, for the
// visitors whose stored form may not be changed by variables.
//
// Declaring a visitor's settings (the table is made on first use, inside the class, so
// private fields may be named):
//
//   GOV_DEFINE_SETTINGS_TABLE(GOVCheckFoo,
//                             GOVField<&GOVCheckFoo::fLimit>(1, "Limit"),
//                             GOVField<&GOVCheckFoo::fIgnoreCase>(2, "IgnoreCase"),
//                             GOVField<&GOVCheckFoo::fName>(3, nullptr))  // stored, no attribute
//
// which defines GOVCheckFoo::GetSettingsTable as the function-local table of those rows.
class GOVSetting {
public:
    enum Kind { kBool, kLong, kReal, kText, kBytes };
    enum Flags : unsigned {
        kNoFlags = 0,
        kZeroWhenMissing = 1u << 0,  // a missing key (or one of another type) reads as 0
        kNotReadBack = 1u << 1,      // the attribute is offered, but UpdateSelf leaves the field
    };
    // The field's value as an attribute value of the row's type, and setting it from one.
    using Getter = GValue (*)(const GOVisitorBase&);
    using Setter = void (*)(GOVisitorBase&, const GValue&);

    GOVSetting(long key, const char* attribute, Kind kind, Getter get, Setter set, unsigned flags = kNoFlags)
        : fKey(key), fAttribute(attribute), fKind(kind), fGet(get), fSet(set), fFlags(flags) {}

    long GetKey() const { return fKey; }                     // 0: not stored
    const char* GetAttribute() const { return fAttribute; }  // null: no attribute
    Kind GetKind() const { return fKind; }
    unsigned GetFlags() const { return fFlags; }

    GValue Get(const GOVisitorBase& visitor) const { return fGet(visitor); }
    // Sets the field from a value; a value of another type converts as GValue converts.
    void Set(GOVisitorBase& visitor, const GValue& value) const { fSet(visitor, value); }
    void Save(const GOVisitorBase& visitor, GOVisitorSettings& settings) const;
    void Load(GOVisitorBase& visitor, const GOVisitorSettings& settings) const;

private:
    long fKey;
    const char* fAttribute;
    Kind fKind;
    Getter fGet;
    Setter fSet;
    unsigned fFlags;
};

class GOVSettingsTable {
public:
    // The rows in the order of the visitor's attributes; a parent table's rows come first.
    GOVSettingsTable(std::initializer_list<GOVSetting> rows, const GOVSettingsTable* parent = nullptr);

    void InitializeAttributes(GOVisitorBase& visitor) const;
    void UpdateFields(GOVisitorBase& visitor) const;
    void Save(const GOVisitorBase& visitor, GOVisitorSettings& settings) const;
    void Load(GOVisitorBase& visitor, const GOVisitorSettings& settings) const;

    const std::vector<GOVSetting>& GetRows() const { return fRows; }

private:
    std::vector<GOVSetting> fRows;
};

namespace GOVSettingDetail {
template <class T>
constexpr GOVSetting::Kind KindOf() {
    if constexpr (std::is_same<T, bool>::value)
        return GOVSetting::kBool;
    else if constexpr (std::is_same<T, double>::value)
        return GOVSetting::kReal;
    else if constexpr (std::is_same<T, GString>::value)
        return GOVSetting::kText;
    else if constexpr (std::is_same<T, GBuffer>::value)
        return GOVSetting::kBytes;
    else {
        static_assert(std::is_integral<T>::value || std::is_enum<T>::value,
                      "bool, double, GString, GBuffer, integer or enum");
        return GOVSetting::kLong;
    }
}

template <class T>
GValue ToValue(const T& field) {
    if constexpr (KindOf<T>() == GOVSetting::kLong)
        return GValue(long(field));
    else
        return GValue(field);
}

template <class T>
void FromValue(T& field, const GValue& value) {
    if constexpr (std::is_same<T, bool>::value)
        field = value.GetBool();
    else if constexpr (std::is_same<T, double>::value)
        field = value.GetDouble();
    else if constexpr (std::is_same<T, GString>::value)
        field = value.GetString();
    else if constexpr (std::is_same<T, GBuffer>::value)
        field = value.GetBuffer();
    else
        field = T(long(value.GetLong()));
}

template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};

// A row whose field Access finds (a static function Access::Field(visitor) giving a reference).
template <class Access>
GOVSetting Row(long key, const char* attribute, unsigned flags) {
    using T = std::remove_reference_t<decltype(Access::Field(std::declval<GOVisitorBase&>()))>;
    return GOVSetting(
        key, attribute, KindOf<T>(),
        [](const GOVisitorBase& v) { return ToValue(Access::Field(const_cast<GOVisitorBase&>(v))); },
        [](GOVisitorBase& v, const GValue& value) { FromValue(Access::Field(v), value); }, flags);
}

template <auto Member>
struct FieldAccess {
    using Info = MemberOf<decltype(Member)>;
    static auto& Field(GOVisitorBase& v) { return static_cast<typename Info::Class&>(v).*Member; }
};
template <auto Outer, auto Inner>
struct NestedAccess {
    using Info = MemberOf<decltype(Outer)>;
    static auto& Field(GOVisitorBase& v) { return (static_cast<typename Info::Class&>(v).*Outer).*Inner; }
};
template <auto Member, size_t Index>
struct ElementAccess {
    using Info = MemberOf<decltype(Member)>;
    static auto& Field(GOVisitorBase& v) { return (static_cast<typename Info::Class&>(v).*Member)[Index]; }
};
template <auto Outer, auto Inner, size_t Index>
struct NestedElementAccess {
    using Info = MemberOf<decltype(Outer)>;
    static auto& Field(GOVisitorBase& v) { return ((static_cast<typename Info::Class&>(v).*Outer).*Inner)[Index]; }
};
}  // namespace GOVSettingDetail

// A row for a field of the visitor (or of one of its visitor bases).
template <auto Member>
GOVSetting GOVField(long key, const char* attribute, unsigned flags = GOVSetting::kNoFlags) {
    return GOVSettingDetail::Row<GOVSettingDetail::FieldAccess<Member>>(key, attribute, flags);
}

// A row for a field of a member of the visitor (a settings struct the visitor holds).
template <auto Outer, auto Inner>
GOVSetting GOVField(long key, const char* attribute, unsigned flags = GOVSetting::kNoFlags) {
    return GOVSettingDetail::Row<GOVSettingDetail::NestedAccess<Outer, Inner>>(key, attribute, flags);
}

// A row for one element of an array field of the visitor.
template <auto Member, size_t Index>
GOVSetting GOVElement(long key, const char* attribute, unsigned flags = GOVSetting::kNoFlags) {
    return GOVSettingDetail::Row<GOVSettingDetail::ElementAccess<Member, Index>>(key, attribute, flags);
}

// A row for one element of an array field of a member of the visitor (a settings struct).
template <auto Outer, auto Inner, size_t Index>
GOVSetting GOVElement(long key, const char* attribute, unsigned flags = GOVSetting::kNoFlags) {
    return GOVSettingDetail::Row<GOVSettingDetail::NestedElementAccess<Outer, Inner, Index>>(key, attribute, flags);
}

// Defines ClassName::GetSettingsTable: a table of the rows that follow, made on first use
// inside the member function (so the rows may name private fields).
#define GOV_DEFINE_SETTINGS_TABLE(ClassName, ...)                 \
    const GOVSettingsTable* ClassName::GetSettingsTable() const { \
        static const GOVSettingsTable table{__VA_ARGS__};         \
        return &table;                                            \
    }
