/*
 * Turns visitor objects into short strings, so that tests can compare a whole sequence of
 * visitors, with its settings, as a list of text. One function tries a visitor against a chain of
 * dynamic casts, and the first class that fits formats the values it reads from the getters; small
 * helpers write tints, profiles, selected types and recorded colour-management calls. A visitor
 * that no cast fits is written with its short class name and its attributes. A shared helper adds
 * the warning level, sign-off or logging mark at the end. The list and table functions pass their
 * visitors through that same function, and nothing is kept between calls.
 */
#include "ColourBuilderText.h"

#include "ColourRemapText.h"
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "GCICCProfile.h"
#include "GOColor.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVChangeColorRemap.h"
#include "GOVCheckColorType.h"
#include "GOVCheckNumSeparations.h"
#include "GOVColorManagementSettings.h"
#include "GOVColorRemapData.h"
#include "GOVColorSetVisitors.h"
#include "GOVConvertColorVisitors.h"
#include "GOVICCTagVisitors.h"
#include "GOVReportContext.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOVSelectInRegion.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVSpotColorVisitors.h"
#include "GOVSpotNameVisitors.h"
#include "GOVTable.h"
#include "GOVisitorBase.h"
#include "GpetVisitorList.h"
#include "VisitorClassName.h"

namespace {

// Joins the attributes as name=value pairs in the order GetAttributes() yields them, for example
// "Fill=1,Stroke=999". Without attributes the result is empty, which the caller uses to leave out
// the parentheses.
std::string CbtAttributes(const GOVisitorBase& v) {
    std::string out;
    for (const auto& [name, value] : v.GetAttributes()) {
        if (!out.empty()) out += ",";
        out += std::string(name.GetString()) + "=";
        switch (value.GetType()) {
            case GValue::kBool:
                // A boolean is written as a digit, so true and a long of 1 give the same text; the
                // expected strings do not show the type of an attribute.
                out += value.GetBool() ? "1" : "0";
                break;
            case GValue::kLong:
                out += std::to_string(value.GetLong());
                break;
            case GValue::kDouble:
                // std::to_string would write 7.5 as "7.500000", while the expected texts have
                // "Measurement=7.5".
                out += ColourRemapText::Number(value.GetDouble());
                break;
            default:
                // Any other type is read as a string. An empty string still leaves its name, as in
                // "Label=".
                out += value.GetString().GetUTF8();
                break;
        }
    }
    return out;
}

// Level, sign-off and logging as they matter for the visitor's family.
std::string CbtLogging(const GOVisitorBase& v) {
    // The suffix brings its own leading space, so callers append it without a test. A check at
    // level 2 gives " W2", and " W2 S" when sign-off is allowed.
    if (v.GetType() == GOVisitorBase::kCheck)
        return " W" + std::to_string(int(v.GetWarningLevel())) + (v.GetAllowSignOff() ? " S" : "");
    if (v.GetType() == GOVisitorBase::kChange || v.GetType() == GOVisitorBase::kRemove)
        return v.GetLogging() ? " L" : "";
    // Selections and other families get no suffix, so the fallback for unlisted classes can call
    // this for every visitor.
    return "";
}

// Compares the whole type mask, not single bits. "type(paths)" needs exactly the combined mask of
// GOPath and GOSubPath, and a mask equal to none of the three becomes "type(?)".
std::string CbtTypes(const GOVSelectType& s) {
    GOObjectType paths = GOPath::GetClassType();
    paths |= GOSubPath::GetClassType();
    if (s.GetSelectedTypes() == paths) return "type(paths)";
    if (s.GetSelectedTypes() == GOText::GetClassType()) return "type(text)";
    if (s.GetSelectedTypes() == GOImageInterface::GetClassType()) return "type(images)";
    return "type(?)";
}

// Writes the colour-set flag, the choice and the tints, separated by "|". Two tints give "0,0,[1
// 0.5 0 0|0 0 0 0.2 /Gold]", where the second has a colorant name; an empty table gives "[]".
std::string CbtTints(bool colorSet, long choice, const GTable<XASnapColor>& tints) {
    std::string out = std::to_string(colorSet) + "," + std::to_string(choice) + ",[";
    for (size_t i = 0; i < tints.GetSize(); ++i) {
        if (i) out += "|";
        // Exactly four components are read from each tint, so a tint must have at least that many.
        for (int c = 0; c < 4; ++c) out += (c ? " " : "") + ColourRemapText::Number(tints[i].GetComponent(c));
        if (tints[i].HasColorantName()) out += " /" + tints[i].GetColorantString();
    }
    return out + "]";
}

// A null profile becomes "-", which keeps a missing profile apart from one with an empty
// description.
std::string CbtProfile(const GCICCProfileRef& profile) {
    return profile ? profile->GetDescription().GetUTF8() : "-";
}

// The text of each colour-management call: its name with the value and category ("int3/1"),
// the value alone, or the value and category with the profile's description.
struct CbtCallText {
    long op;
    std::string name;
    // Leaves out the category, as in "eng2" against "cmm1/1".
    bool valueOnly;
    bool withProfile;
};
// A new operation needs a row here, or its calls are written as "?". Each operation should have
// one row only, because the lookup keeps the last row that matches.
const CbtCallText kCbtCallTexts[] = {
    {GOVChangeColorManagement::kOpCMM, "cmm", false, false},
    {GOVChangeColorManagement::kOpIntent, "int", false, false},
    {GOVChangeColorManagement::kOpOverrideSource, "osrc", false, false},
    {GOVChangeColorManagement::kOpOverrideTarget, "otgt", false, false},
    {GOVChangeColorManagement::kOpEngine, "eng", true, false},
    {GOVChangeColorManagement::kOpBlackPoint, "bpc", true, false},
    {GOVChangeColorManagement::kOpSourceProfile, "src", false, true},
    {GOVChangeColorManagement::kOpTargetProfile, "tgt", false, true},
};

std::string CbtColourManagement(const GOVChangeColorManagement& m) {
    std::string out = "cm[";
    // "cm[" is three characters long, so a longer string already holds an entry and needs a space
    // first. A change of the prefix has to change this number too.
    auto add = [&](const std::string& text) { out += (out.size() > 3 ? " " : "") + text; };
    for (const auto& call : m.GetCalls()) {
        const std::string vc = std::to_string(call.value) + "/" + std::to_string(call.category);
        const CbtCallText* text = nullptr;
        for (const CbtCallText& t : kCbtCallTexts)
            if (t.op == call.op) text = &t;
        // An operation without a row leaves the pointer null, so the loop must move on before the
        // lines below use it.
        if (!text) {
            add("?");
            continue;
        }
        // A source-profile call with value 3 and category 0 becomes "src3/0", and the next line
        // adds the description, giving "src3/0:sRGB built-in".
        std::string entry = text->name + (text->valueOnly ? std::to_string(call.value) : vc);
        if (text->withProfile) entry += ":" + CbtProfile(call.profile);
        add(entry);
    }
    // The flags follow the calls in this fixed order, whatever the order in which they were set.
    if (m.fTextTargetsAreSources) add("tts");
    if (m.fImageTargetsAreSources) add("its");
    if (m.fImagesFollowTextAndLineArt) add("follow");
    return out + "]";
}

}  // namespace

// The first cast that succeeds decides the text. A cast to a base class also succeeds for classes
// derived from it, so a new derived class has to be tested before its base.
std::string DescribeColourBuilderVisitor(const GOVisitorBase& v) {
    if (auto* s = dynamic_cast<const GOVSelectOperator*>(&v)) return "op" + std::to_string(s->GetOperation());
    if (auto* s = dynamic_cast<const GOVSelectType*>(&v)) return CbtTypes(*s);
    if (auto* s = dynamic_cast<const GOVSelectInRegion*>(&v))
        return "region(" + std::to_string(s->GetRelation()) + "," + std::to_string(s->GetContentObjects()) +
               std::to_string(s->GetAnnotations()) + std::to_string(s->GetPages()) +
               std::to_string(s->GetEdgeInside()) + ")";
    if (auto* s = dynamic_cast<const GOVSetReportContext*>(&v))
        return "ctx(" + std::to_string(s->GetContextStringID()) + ")";
    if (dynamic_cast<const GOVResetReportContext*>(&v)) return "reset";
    if (dynamic_cast<const GOVPushCMMLevel*>(&v)) return "push";
    if (dynamic_cast<const GOVPopCMMLevel*>(&v)) return "pop";
    if (auto* m = dynamic_cast<const GOVChangeColorManagement*>(&v)) return CbtColourManagement(*m);
    if (auto* c = dynamic_cast<const GOVCheckColorType*>(&v)) {
        std::string out = "type(" + std::to_string(c->GetScope()) + "," + std::to_string(c->GetColorKind());
        if (c->GetSpecialColorRangeIncludesICC()) out += " icc";
        // Including images and looking at painted objects only is the silent case; any other
        // setting of these two shows up as " flags?" and makes the comparison fail.
        if (!c->GetIncludeImages() || !c->GetPaintedOnly()) out += " flags?";
        return out + ")" + CbtLogging(v);
    }
    if (auto* c = dynamic_cast<const GOVChangeConvertColor*>(&v))
        return "convert(" + std::to_string(long(c->GetTargetType())) + "," +
               std::to_string(long(c->GetConvertState())) + ")" + CbtLogging(v);
    if (auto* s = dynamic_cast<const GOVSelectByICCTagSubType*>(&v))
        return "icctype(" + std::to_string(s->GetObjectKinds()) + "," + std::to_string(s->GetExcludedKinds()) + "," +
               std::to_string(s->GetRGBOnlyKinds()) + ")";
    if (auto* r = dynamic_cast<const GOVChangeRemapSpot*>(&v)) return ColourRemapText::RemapSpot(*r) + CbtLogging(v);
    if (auto* r = dynamic_cast<const GOVChangeColorRemap*>(&v)) return ColourRemapText::Remap(*r) + CbtLogging(v);
    if (auto* c = dynamic_cast<const GOVCheckSpotByName*>(&v))
        return "spot(" + c->GetName().GetUTF8() + "," + std::to_string(c->GetMethod()) + "," +
               std::to_string(c->GetIgnoreCase()) + ")" + CbtLogging(v);
    if (auto* c = dynamic_cast<const GOVCheckNumSeparations*>(&v)) {
        // The four flags stand side by side without separators: "1101" means spots only, process
        // colours when used, case respected and names used.
        std::string out = "seps(" + std::to_string(c->GetRelation()) + "," + std::to_string(c->GetNumber()) + "," +
                          std::to_string(c->GetSpotsOnly()) + std::to_string(c->GetProcessWhenUsed()) +
                          std::to_string(c->GetIgnoreCase()) + std::to_string(c->GetUseNames()) + ",[";
        // Empty names are kept, so the names A, empty and B give "[A||B]".
        for (size_t i = 0; i < c->GetNames().size(); ++i) out += (i ? "|" : "") + c->GetNames()[i];
        return out + "]," + std::to_string(c->GetPerPage()) + ")" + CbtLogging(v);
    }
    if (auto* c = dynamic_cast<const GOVCheckICCTag*>(&v))
        return "icctag(" + std::to_string(long(c->GetCheckType())) + "," + CbtProfile(c->GetProfile()) + ")" +
               CbtLogging(v);
    if (auto* c = dynamic_cast<const GOVChangeICCTagColor*>(&v))
        return "tag(" + std::to_string(c->GetCompareWithReference()) + "," + std::to_string(c->GetColorSpaceType()) +
               "," + CbtProfile(c->GetProfile()) + ")" + CbtLogging(v);
    if (auto* c = dynamic_cast<const GOVChangeRemoveICCTagColor*>(&v))
        return "untag(" + std::to_string(long(c->GetState())) + ")" + CbtLogging(v);
    if (auto* c = dynamic_cast<const GOVCheckRenderingIntent*>(&v))
        return "intent(" + std::to_string(c->GetKinds()) + "," + c->GetName().GetUTF8() + "," +
               std::to_string(c->GetMode()) + ")" + CbtLogging(v);
    if (auto* s = dynamic_cast<const GOVSelectByRenderingIntent*>(&v))
        return "selintent(" + s->GetName().GetUTF8() + "," + std::to_string(s->GetKinds()) + "," +
               std::to_string(s->GetMode()) + ")";
    if (auto* c = dynamic_cast<const GOVChangeRenderingIntent*>(&v))
        return "setintent(" + c->GetName().GetUTF8() + ")" + CbtLogging(v);
    if (auto* s = dynamic_cast<const GOVSelectSpotColor*>(&v))
        return "selspot(" + s->GetName().GetUTF8() + "," + std::to_string(s->GetMethod()) + "," +
               std::to_string(s->GetIgnoreCase()) + ")";
    if (auto* c = dynamic_cast<const GOVCheckSpotSuffix*>(&v))
        return "suffix(" + std::to_string(c->GetSuffix()) + ")" + CbtLogging(v);
    if (auto* c = dynamic_cast<const GOVChangeSpotSuffix*>(&v))
        return "fixsuffix(" + std::to_string(c->GetSuffix()) + ")" + CbtLogging(v);
    if (auto* c = dynamic_cast<const GOVCheckSpotAmbiguity*>(&v))
        return "ambiguity(" + std::to_string(c->GetEquivalenceOnly()) + ")" + CbtLogging(v);
    if (auto* c = dynamic_cast<const GOVChangeConvertAltToCMYK*>(&v))
        return "alttocmyk(" + std::to_string(c->GetConvertGray()) + ")" + CbtLogging(v);
    // The check holds its tints behind fData and the fix has them as its own members; both go
    // through CbtTints, so their texts can be compared directly.
    if (auto* c = dynamic_cast<const GOVCheckColorSet*>(&v))
        return "tints(" + CbtTints(c->fData->fColorSet, c->fData->fChoice, c->fData->fColors) + ")" + CbtLogging(v);
    if (auto* c = dynamic_cast<const GOVChangeColorSet*>(&v))
        return "fixtints(" + CbtTints(c->fColorSet, c->fChoice, c->fColors) + ")" + CbtLogging(v);
    // The parentheses appear only with attributes: "CheckICMPresent W2" has none.
    const std::string attributes = CbtAttributes(v);
    return ShortVisitorClassName(v) + (attributes.empty() ? "" : "(" + attributes + ")") + CbtLogging(v);
}

std::vector<std::string> DescribeColourBuilderList(GpetVisitorList& list) {
    return DescribeEach(VisitorListGetVisitors(list), DescribeColourBuilderVisitor);
}

// Covers the fixes and checks of a built table in one list; the driver test expects the fixes to
// come first.
std::vector<std::string> DescribeColourBuilderTable(const GOVTable& table) {
    return DescribeEach(table.GetVisitors(), DescribeColourBuilderVisitor);
}
