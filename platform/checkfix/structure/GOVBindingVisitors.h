#pragma once
#include "GOVFamilies.h"
#include "GOVSettingVisitor.h"
#include "GOVFamilyDeclarations.h"

// The binding side of the document (/ViewerPreferences /Direction; GODocument::Binding:
// 1 left, 2 right).

// Reports the document when its binding is the given one. The finding logs "Binding"
// ("left"/"right").
class GOVCheckBinding : public GOVSettingVisitor<GOVDefaultCheck, long> {
public:
    explicit GOVCheckBinding(long binding = 1);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckBinding)
    void Visit(GODocument& document) override;
};

// Sets the document's binding to the given one (nothing when it already is). With logging
// on the change is a finding of the fix category logging "OldBinding" and "NewBinding".
// An unknown binding value changes nothing.
class GOVChangeBinding : public GOVSettingVisitor<GOVDocumentChange, long> {
public:
    explicit GOVChangeBinding(long binding = 1);
    GOV_DECLARE_LOGGING_CLONE(GOVChangeBinding)
    void Visit(GODocument& document) override;
};
