/*
 * Selects and reports text objects by properties of the font they use, such as embedding,
 * subsetting, type and OpenType programs. Every visitor here gets the font through FontOf, and
 * text without a font is neither selected nor reported. The selections answer yes or no from
 * Select, while the checks return early from Visit when a font is as wanted and otherwise log
 * named values. Those names must agree with the ones declared in LogConfiguration. Static helpers
 * such as FontTypeName and IsOpenTypeEmbedded are shared between classes, so a change to one
 * affects several visitors.
 */
#include "GOVFontVisitors.h"

#include "GOFontResource.h"
#include "GOText.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
// InitializeAttributes and UpdateSelf use the same constants, so a value is read back under the
// name it was added with.
const GName kAttrEmbedded("Embedded");
const GName kAttrExpectEmbedded("ExpectEmbedded");
const GName kAttrIgnoreStandard14("IgnoreStandard14");

// The font of a text object, or null for other objects and text without a font.
const GOFontResource* FontOf(GOContentObject& object) {
    // The cast gives null for objects that are not text. The returned pointer is borrowed: callers
    // use it within one Select or Visit call and do not store it.
    auto* text = dynamic_cast<GOTextBase*>(&object);
    return text ? text->GetFont().get() : nullptr;
}
}  // namespace

// GOVSelectFontEmbedded -----------------------------------------------------------------

GOVSelectFontEmbedded::GOVSelectFontEmbedded(bool embedded)
    : GOVDefaultSelect(kGOVActionSelectFontEmbedded, 1, kStrTitleSelectFontEmbedded), fEmbedded(embedded) {}

bool GOVSelectFontEmbedded::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    // The null test comes first, so text without a font is not selected even when fonts that are
    // not embedded are wanted.
    return font && font->IsEmbedded() == fEmbedded;
}

void GOVSelectFontEmbedded::InitializeAttributes() { AddAttribute(kAttrEmbedded, GValue(fEmbedded)); }
void GOVSelectFontEmbedded::UpdateSelf() { fEmbedded = GetAttribute(kAttrEmbedded).GetBool(); }
// The key 1 must be the same in SaveSelf and LoadSelf, and must stay the same for settings already
// saved to be read back.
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
    // A composite font's own type says little about its glyphs, so the descendant's subtype is
    // added after a slash. Types without a case fall back to the font's subtype name.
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
    // The message states the deviation, not the expectation: when embedding is expected, the
    // finding says that the font is not embedded. The configuration can be null, and then no
    // variables are declared.
    if (GrRecordConfiguration* c = NewLoggingConfiguration(fExpectEmbedded ? kStrFontNotEmbedded : kStrFontEmbedded)) {
        c->AddVariableName("FontName");
        c->AddVariableName("FontType");
        c->AddVariableName("IsEmbedded");
    }
}

void GOVCheckFontEmbedded::Visit(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    // Equal values mean that the font is as expected. With fExpectEmbedded true, an embedded font
    // gives true == true and is passed over, while one that is not embedded goes on to be logged.
    if (!font || font->IsEmbedded() == fExpectEmbedded)
        return;
    // The exemption holds in both modes, so with fExpectEmbedded false an embedded standard font
    // is passed over too.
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
    // Visit reads the members and not the attributes, so changed attributes take effect only once
    // they are copied here.
    fExpectEmbedded = GetAttribute(kAttrExpectEmbedded).GetBool();
    fIgnoreStandard14 = GetAttribute(kAttrIgnoreStandard14).GetBool();
}

void GOVCheckFontEmbedded::SaveSelf(GOVisitorSettings& s) const {
    // Both flags are booleans, so swapping the keys 1 and 2 in only one of SaveSelf and LoadSelf
    // would exchange their meanings without any error.
    s.GetDict().PutBoolean(1, fExpectEmbedded);
    s.GetDict().PutBoolean(2, fIgnoreStandard14);
}

void GOVCheckFontEmbedded::LoadSelf(const GOVisitorSettings& s) {
    s.GetDict().GetBoolean(1, fExpectEmbedded);
    s.GetDict().GetBoolean(2, fIgnoreStandard14);
}

// Font selections by kind -----------------------------------------------------------------

namespace {
// Names are compared exactly and with case, so variants such as "Arial" or "Helvetica,Bold" do not
// count as standard fonts.
const char* const kStandard14[] = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique",
                                   "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                   "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
                                   "Symbol", "ZapfDingbats"};

// Shared by the visitors whose whole saved state is one flag, so that saving and loading use the
// same key.
void SaveFlag(GOVisitorSettings& s, bool flag) { s.GetDict().PutBoolean(1, flag); }
void LoadFlag(const GOVisitorSettings& s, bool& flag) { s.GetDict().GetBoolean(1, flag); }
}  // namespace

GOVSelectFontStandard14::GOVSelectFontStandard14()
    : GOVDefaultSelect(kGOVActionSelectFontStandard14, 1, kStrTitleFontSelection) {}

bool GOVSelectFontStandard14::IsStandard14Name(const std::string& name) {
    for (const char* standard : kStandard14)
        if (name == standard)
            return true;
    return false;
}

bool GOVSelectFontStandard14::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    // Only simple fonts qualify: a composite font is not selected even if its name is in the list.
    return font && font->IsSimple() && IsStandard14Name(font->GetFontName(true).GetUTF8());
}

GOVSelectFontCanBeEmulated::GOVSelectFontCanBeEmulated()
    : GOVDefaultSelect(kGOVActionSelectFontCanBeEmulated, 1, kStrTitleFontSelection) {}

bool GOVSelectFontCanBeEmulated::CanBeEmulated(const GOFontResource& font) {
    const auto type = font.GetType();
    if (type != GOFontResource::eType1 && type != GOFontResource::eMMType1 && type != GOFontResource::eTrueType)
        return false;
    // A font reported as symbolic is still accepted if its flags also carry eNonSymbolic.
    if (font.IsSymbolic() && !(font.GetFlags() & GOFontResource::eNonSymbolic))
        return false;
    const std::string name = font.GetFontName(true).GetUTF8();
    // Both names are in kStandard14, and either font might have widths, so without this test the
    // last line could accept them.
    if (name == "Symbol" || name == "ZapfDingbats")
        return false;
    // The standard fonts have well-known metrics, so their names make up for missing widths.
    // Without widths, a TrueType font named "Courier-Bold" is accepted and one named "Verdana" is
    // refused.
    return font.HasWidths() || GOVSelectFontStandard14::IsStandard14Name(name);
}

bool GOVSelectFontCanBeEmulated::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    return font && CanBeEmulated(*font);
}

GOVSelectFontSubsetted::GOVSelectFontSubsetted()
    : GOVDefaultSelect(kGOVActionSelectFontSubsetted, 1, kStrTitleFontSelection) {}

bool GOVSelectFontSubsetted::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    // A font marked as a subset but not embedded is not selected, since there is no font program
    // in the document to be partial.
    return font && font->IsEmbedded() && font->IsSubset();
}

GOVSelectFontType::GOVSelectFontType(long type)
    : GOVDefaultSelect(kGOVActionSelectFontType, 1, kStrTitleFontSelection), fType(type) {}

// The codes overlap: a Type0 font with a CIDFontType2 descendant matches both kComposite and
// kCIDFontType2. An unknown code matches no font.
bool GOVSelectFontType::IsOfType(const GOFontResource& font, long type) {
    switch (type) {
    case kType1: return font.GetType() == GOFontResource::eType1;
    case kType3: return font.GetType() == GOFontResource::eType3;
    case kComposite: return font.GetType() == GOFontResource::eType0;
    case kMultipleMaster: return font.GetType() == GOFontResource::eMMType1;
    case kTrueType: return font.GetType() == GOFontResource::eTrueType;
    case kCIDFontType0: return font.GetType() == GOFontResource::eType0 && font.GetDescendantSubtypeName() == "CIDFontType0";
    case kCIDFontType2: return font.GetType() == GOFontResource::eType0 && font.GetDescendantSubtypeName() == "CIDFontType2";
    default: return false;
    }
}

bool GOVSelectFontType::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    return font && IsOfType(*font, fType);
}

void GOVSelectFontType::SaveSelf(GOVisitorSettings& s) const { s.GetDict().PutInteger(1, fType); }
// The loaded number is not checked here; with a code that IsOfType does not know, the selection
// simply selects nothing.
void GOVSelectFontType::LoadSelf(const GOVisitorSettings& s) { s.GetDict().GetInteger(1, fType); }

GOVSelectOpenTypeEmbedded::GOVSelectOpenTypeEmbedded(bool openType)
    : GOVDefaultSelect(kGOVActionSelectOpenTypeEmbedded, 1, kStrTitleFontSelection), fOpenType(openType) {}

bool GOVSelectOpenTypeEmbedded::IsOpenTypeEmbedded(const GOFontResource& font) {
    // The key alone is not enough, because FontFile3 also holds bare CFF programs, with subtypes
    // such as Type1C.
    return font.IsEmbedded() && font.GetEmbeddedKey() == "FontFile3" && font.GetEmbeddedSubtype() == "OpenType";
}

bool GOVSelectOpenTypeEmbedded::Select(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    // IsEmbedded is tested here as well because IsOpenTypeEmbedded is also false for fonts that
    // are not embedded. With fOpenType false, those would otherwise be selected as false == false.
    return font && font->IsEmbedded() && IsOpenTypeEmbedded(*font) == fOpenType;
}

void GOVSelectOpenTypeEmbedded::SaveSelf(GOVisitorSettings& s) const { SaveFlag(s, fOpenType); }
void GOVSelectOpenTypeEmbedded::LoadSelf(const GOVisitorSettings& s) { LoadFlag(s, fOpenType); }

// GOVCheckFontComplSubset -----------------------------------------------------------------

GOVCheckFontComplSubset::GOVCheckFontComplSubset(bool reportComplete, bool compositeOnly)
    : GOVDefaultCheck(kGOVActionCheckFontComplSubset, 1, kStrTitleCheckFontComplSubset),
      fReportComplete(reportComplete),
      fCompositeOnly(compositeOnly) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckFontComplSubset::LogConfiguration() {
    if (GrRecordConfiguration* c = NewLoggingConfiguration(fReportComplete ? kStrFontComplete : kStrFontSubset)) {
        c->AddVariableName("FontName");
        c->AddVariableName("FontType");
        c->AddVariableName("IsSubset");
    }
}

void GOVCheckFontComplSubset::Visit(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    // With fReportComplete true, a subset gives true == true and is passed over, so complete fonts
    // are reported; with false it is the reverse. Fonts that are not embedded are left out in both
    // modes.
    if (!font || !font->IsEmbedded() || font->IsSubset() == fReportComplete)
        return;
    if (fCompositeOnly && font->GetType() != GOFontResource::eType0)
        return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    // The type text comes from the embedding check, so the findings of both checks name font types
    // alike.
    GrSetNamedValue(values, "FontType", GrValue(GOVCheckFontEmbedded::FontTypeName(*font)));
    GrSetNamedValue(values, "IsSubset", GrValue(font->IsSubset()));
    LogCurrentObject(values);
}

void GOVCheckFontComplSubset::SaveSelf(GOVisitorSettings& s) const {
    // The keys and their order must match LoadSelf, as both values have the same type.
    s.GetDict().PutBoolean(1, fReportComplete);
    s.GetDict().PutBoolean(2, fCompositeOnly);
}

void GOVCheckFontComplSubset::LoadSelf(const GOVisitorSettings& s) {
    s.GetDict().GetBoolean(1, fReportComplete);
    s.GetDict().GetBoolean(2, fCompositeOnly);
}

// GOVCheckOpenTypeEmbedded ----------------------------------------------------------------

GOVCheckOpenTypeEmbedded::GOVCheckOpenTypeEmbedded(bool others)
    : GOVDefaultCheck(kGOVActionCheckOpenTypeEmbedded, 1, kStrTitleCheckOpenTypeEmbedded), fOthers(others) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckOpenTypeEmbedded::LogConfiguration() {
    // The message must follow the same flag as the test in Visit, or findings would state the
    // opposite of what was found.
    if (GrRecordConfiguration* c = NewLoggingConfiguration(fOthers ? kStrFontNotOpenType : kStrFontOpenType)) {
        c->AddVariableName("FontName");
        c->AddVariableName("FontType");
    }
}

void GOVCheckOpenTypeEmbedded::Visit(GOContentObject& object) {
    const GOFontResource* font = FontOf(object);
    // With fOthers false, embedded OpenType programs are reported; with true, embedded programs of
    // other kinds. The separate IsEmbedded test keeps fonts without a program from being reported
    // as not OpenType.
    if (!font || !font->IsEmbedded() || GOVSelectOpenTypeEmbedded::IsOpenTypeEmbedded(*font) == fOthers)
        return;
    GrNamedValues values;
    GrSetNamedValue(values, "FontName", GrValue(font->GetFontName()));
    GrSetNamedValue(values, "FontType", GrValue(GOVCheckFontEmbedded::FontTypeName(*font)));
    LogCurrentObject(values);
}

void GOVCheckOpenTypeEmbedded::SaveSelf(GOVisitorSettings& s) const { SaveFlag(s, fOthers); }
void GOVCheckOpenTypeEmbedded::LoadSelf(const GOVisitorSettings& s) { LoadFlag(s, fOthers); }
