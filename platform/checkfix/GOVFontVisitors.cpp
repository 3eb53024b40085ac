#include "GOVFontVisitors.h"

#include "GOFontResource.h"
#include "GOText.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
const GName kAttrEmbedded("Embedded");
const GName kAttrExpectEmbedded("ExpectEmbedded");
const GName kAttrIgnoreStandard14("IgnoreStandard14");

// The font of a text object, or null for other objects and text without a font.
const GOFontResource* FontOf(GOContentObject& object) {
    auto* text = dynamic_cast<GOTextBase*>(&object);
    return text ? text->GetFont().get() : nullptr;
}
}  // namespace

// GOVSelectFontEmbedded -----------------------------------------------------------------

GOVSelectFontEmbedded::GOVSelectFontEmbedded(bool embedded)
    : GOVDefaultSelect(kGOVActionSelectFontEmbedded, 1, kStrTitleSelectFontEmbedded), fEmbedded(embedded) {}

bool GOVSelectFontEmbedded::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    return font && font->IsEmbedded() == fEmbedded;
}

void GOVSelectFontEmbedded::InitializeAttributes() { AddAttribute(kAttrEmbedded, GValue(fEmbedded)); }
void GOVSelectFontEmbedded::UpdateSelf() { fEmbedded = GetAttribute(kAttrEmbedded).GetBool(); }
void GOVSelectFontEmbedded::SaveSelf(GOVisitorSettings& s) const { s.GetDict().PutBoolean(1, fEmbedded); }
void GOVSelectFontEmbedded::LoadSelf(const GOVisitorSettings& s) { s.GetDict().GetBoolean(1, fEmbedded); }

// GOVCheckFontEmbedded ------------------------------------------------------------------

GOVCheckFontEmbedded::GOVCheckFontEmbedded(bool expectEmbedded, bool ignoreStandard14)
    : GOVDefaultCheck(kGOVActionCheckFontEmbedded, 1, kStrTitleCheckFontEmbedded),
      fExpectEmbedded(expectEmbedded),
      fIgnoreStandard14(ignoreStandard14) {
    SetReportCategory(GrReportCategory::eCheck);
}

GString GOVCheckFontEmbedded::FontTypeName(const GOFontResource& font) {
    switch (font.GetType()) {
    case GOFontResource::eType1: return GString("Type1");
    case GOFontResource::eMMType1: return GString("MMType1");
    case GOFontResource::eTrueType: return GString("TrueType");
    case GOFontResource::eType3: return GString("Type3");
    case GOFontResource::eType0: return GString("Type0/") + GString(font.GetDescendantSubtypeName());
    default: return GString(font.GetSubtypeName());
    }
}

void GOVCheckFontEmbedded::LogConfiguration() {
    if (GrRecordConfiguration* c = NewLoggingConfiguration(fExpectEmbedded ? kStrFontNotEmbedded : kStrFontEmbedded)) {
        c->AddVariableName("FontName");
        c->AddVariableName("FontType");
        c->AddVariableName("IsEmbedded");
    }
}

void GOVCheckFontEmbedded::Visit(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    if (!font || font->IsEmbedded() == fExpectEmbedded)
        return;
    if (fIgnoreStandard14 && font->IsStandard14())
        return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    GrSetNamedValue(values, "FontType", GrValue(FontTypeName(*font)));
    GrSetNamedValue(values, "IsEmbedded", GrValue(font->IsEmbedded()));
    LogCurrentObject(values);
}

void GOVCheckFontEmbedded::InitializeAttributes() {
    AddAttribute(kAttrExpectEmbedded, GValue(fExpectEmbedded));
    AddAttribute(kAttrIgnoreStandard14, GValue(fIgnoreStandard14));
}

void GOVCheckFontEmbedded::UpdateSelf() {
    fExpectEmbedded = GetAttribute(kAttrExpectEmbedded).GetBool();
    fIgnoreStandard14 = GetAttribute(kAttrIgnoreStandard14).GetBool();
}

void GOVCheckFontEmbedded::SaveSelf(GOVisitorSettings& s) const {
    s.GetDict().PutBoolean(1, fExpectEmbedded);
    s.GetDict().PutBoolean(2, fIgnoreStandard14);
}

void GOVCheckFontEmbedded::LoadSelf(const GOVisitorSettings& s) {
    s.GetDict().GetBoolean(1, fExpectEmbedded);
    s.GetDict().GetBoolean(2, fIgnoreStandard14);
}
