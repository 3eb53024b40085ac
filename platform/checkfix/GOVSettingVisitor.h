#pragma once
#include <type_traits>
#include <utility>

#include "GOVisitorBase.h"
#include "GOVisitorSettings.h"
#include "GName.h"
#include "GOVSettingsTable.h"
#include "GValue.h"

// A visitor of the family Base with one setting (a whole number or a flag) that variables
// may supply: it is the visitor's attribute of the given name and the first key of its
// stored settings.
template <class Base, class Value>
class GOVSettingVisitor : public Base {
    static_assert(std::is_same<Value, long>::value || std::is_same<Value, bool>::value, "long or bool setting");

public:
    Value GetSetting() const { return fSetting; }

protected:
    GOVSettingVisitor(long id, long titleStringID, const char* attributeName, Value setting)
        : Base(id, 1, titleStringID), fAttribute(attributeName), fSetting(setting) {}
    // A fix whose findings are of the fix category without a warning level.
    GOVSettingVisitor(long id, long titleStringID, const char* attributeName, Value setting, GOVFixFindings findings)
        : Base(id, 1, titleStringID, findings), fAttribute(attributeName), fSetting(setting) {}

    void InitializeAttributes() override { this->AddAttribute(fAttribute, GValue(fSetting)); }
    void UpdateSelf() override {
        if constexpr (std::is_same<Value, bool>::value)
            fSetting = this->GetAttribute(fAttribute).GetBool();
        else
            fSetting = long(this->GetAttribute(fAttribute).GetLong());
    }
    void SaveSelf(GOVisitorSettings& s) const override {
        if constexpr (std::is_same<Value, bool>::value)
            s.GetDict().PutBoolean(1, fSetting);
        else
            s.GetDict().PutInteger(1, fSetting);
    }
    void LoadSelf(const GOVisitorSettings& s) override {
        if constexpr (std::is_same<Value, bool>::value)
            s.GetDict().GetBoolean(1, fSetting);
        else
            s.GetDict().GetInteger(1, fSetting);
    }

    GName fAttribute;
    Value fSetting;
};

// A visitor of the family Base with one setting kept by a settings table: the field fSetting,
// key 1 of the stored settings, offered as the attribute Name (one of the names below; null:
// stored only, no attribute). The first argument of the constructor is the setting; the
// others go to Base's constructor:
//
//   inline constexpr char kGOVFooSetting[] = "Foo";
//   class GOVCheckFoo : public GOVOneSettingVisitor<GOVDefaultCheck, long, kGOVFooSetting> { ... };
//   GOVCheckFoo::GOVCheckFoo(long foo) : GOVOneSettingVisitor(foo, kGOVActionCheckFoo, 1, kStrTitleCheckFoo) {}
template <class Base, class Value, const char* Name>
class GOVOneSettingVisitor : public Base {
protected:
    template <class... BaseArgs>
    explicit GOVOneSettingVisitor(Value setting, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), fSetting(setting) {}

    const GOVSettingsTable* GetSettingsTable() const override {
        static const GOVSettingsTable table{GOVField<&GOVOneSettingVisitor::fSetting>(1, Name)};
        return &table;
    }

    Value fSetting;
};

// The names of the settings of the one-setting visitors (their attributes).
inline constexpr char kGOVNeedsRenderingSetting[] = "CheckNeedsRendering";
inline constexpr char kGOVKeepSizeSetting[] = "KeepSize";
inline constexpr char kGOVDateLocationSetting[] = "Location";
inline constexpr char kGOVNameTypeSetting[] = "NameType";
inline constexpr char kGOVPDFAVersionSetting[] = "PDFAVersion";
inline constexpr char kGOVPDFXVersionSetting[] = "PDFXVersion";
inline constexpr char kGOVXMPWinsSetting[] = "XMPWins";
inline constexpr char kGOVCatalogOnlySetting[] = "CatalogOnly";
