#pragma once
#include "GOObjectType.h"
#include "GOVFamilies.h"

// Selects the objects of the given classes (GOObjectType: content object classes, and the
// page, document and annotation bits of GOClassBits). An abstract class's type selects all
// its concrete classes (GOTextBase: text and clip text; GOImageInterface: image XObjects and
// inline images). Subpaths are parts of their paths: asking for GOSubPath selects the paths.
class GOVSelectType : public GOVDefaultSelect {
public:
    explicit GOVSelectType(const GOObjectType& types = GOObjectType());
    GOV_DECLARE_CLONE(GOVSelectType)

    const GOObjectType& GetSelectedTypes() const { return fTypes; }
    bool WantsContent() const override;
    bool WantsAnnotations() const override;

    bool Select(GODocument& document) override;
    bool Select(GOPage& page) override;
    bool Select(GOAnnotation& annotation) override;
    bool Select(GOContentObject& object) override;

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    GOObjectType fTypes;
};
