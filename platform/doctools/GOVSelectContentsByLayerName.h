#pragma once
#include <qpdf/QPDFObjectHandle.hh>

#include "GOVFamilies.h"
#include "GString.h"

// Selects the objects that belong to optional-content groups (layers) of a name: content
// objects inside marked content or forms of such a group, and, unless contentOnly, the
// annotations whose /OC names such a group (directly or in a membership dictionary).
// wholeName: the group's name equals the text; startsWith: the name begins with it (either
// one suffices); ignoreCase compares ASCII letters without case.
class GOVSelectContentsByLayerName : public GOVDefaultSelect {
public:
    explicit GOVSelectContentsByLayerName(const GString& name = GString(), bool wholeName = true,
                                          bool startsWith = false, bool ignoreCase = false, bool contentOnly = false);
    GOV_DECLARE_CLONE(GOVSelectContentsByLayerName)

    bool WantsContent() const override { return true; }
    bool WantsAnnotations() const override { return !fContentOnly; }
    bool Select(GOContentObject& object) override;
    bool Select(GOAnnotation& annotation) override;

    // Whether a group name matches.
    bool NameMatches(const std::string& name) const;

private:
    // Whether an /OC value (a group or a membership dictionary) names a matching group.
    bool MatchesOptionalContent(QPDFObjectHandle oc) const;

    GString fName;
    bool fWholeName;
    bool fStartsWith;
    bool fIgnoreCase;
    bool fContentOnly;
};
