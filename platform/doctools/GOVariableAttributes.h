#pragma once
#include <map>

#include "GContainers.h"
#include "GName.h"
#include "GString.h"

class GAObject;
class GADoc;

// A binding of one attribute to a variable: the name of the variable whose value the
// attribute takes when the table is instantiated.
class GOVariableAttribute {
public:
    GOVariableAttribute() = default;
    explicit GOVariableAttribute(const GString& variableName) : fVariableName(variableName) {}

    const GString& GetVariableName() const { return fVariableName; }
    void SetVariableName(const GString& name) { fVariableName = name; }
    bool IsEmpty() const { return fVariableName.IsEmpty(); }

    bool operator==(const GOVariableAttribute& o) const { return fVariableName == o.fVariableName; }
    bool operator!=(const GOVariableAttribute& o) const { return !(*this == o); }

private:
    GString fVariableName;
};

// Attribute names bound to variables. The names are attribute names of a visitor, or the
// parameter keys of a profile item written as decimal text, or "Enabled" for the enabled
// state of an action list or a restriction.
//
// Object form: a dictionary whose keys are the attribute names and whose values are
// dictionaries { /Variable (the variable's name as a text string) }.
class GOVariableAttributesDict {
public:
    GOVariableAttributesDict() = default;

    bool HasAttributes() const { return !fAttributes.empty(); }
    size_t GetCount() const { return fAttributes.size(); }
    void GetAllAttributeNames(GSet<GName>& names) const;
    // The binding of the attribute, or null.
    const GOVariableAttribute* GetAttribute(const GName& name) const;
    // Binds the attribute; a null binding (or an empty one) removes it.
    void SetAttribute(const GName& name, const GOVariableAttribute* attribute);
    void SetAttribute(const GName& name, const GString& variableName);
    void RemoveAll() { fAttributes.clear(); }

    // The object form, made in the document.
    GAObject ToGAObject(const GADoc& doc) const;
    // Reads the object form; anything that is not a dictionary gives an empty set, and
    // entries that are not bindings are skipped.
    static GOVariableAttributesDict FromGAObject(const GAObject& object);

    bool operator==(const GOVariableAttributesDict& o) const { return fAttributes == o.fAttributes; }

private:
    std::map<GName, GOVariableAttribute> fAttributes;
};
