#pragma once
#include <type_traits>

#include "GOVisitorSettings.h"
#include "GName.h"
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
