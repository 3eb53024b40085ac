/*
 * Turns visitors into short texts, so that tests can compare what an item built with a list of
 * strings. DescribeVisitor tries one visitor type after another by dynamic_cast and returns at the
 * first match, so the order of its branches matters. DescribeList and DescribeTable apply it to
 * the visitors of a list or a table. The texts share a few marks: W and a number for the warning
 * level, S for allowed sign-off and L for logging. Expected strings in tests depend on this exact
 * format, so changing a separator or a mark breaks them.
 */
#include "ColourVisitorText.h"

#include "ColourRemapText.h"
#include <cstdio>

#include "GOColor.h"
#include "GOImage.h"
#include "GOVChangeRemoveNChannel.h"
#include "GOVCheckColorType.h"
#include "GOVCheckNumSeparations.h"
#include "GOVColorManagementSettings.h"
#include "GOVColorSetVisitors.h"
#include "GOVConvertColorVisitors.h"
#include "GOVReportContext.h"
#include "GOVSelectInRegion.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVSpotColorVisitors.h"
#include "GOVTable.h"
#include "GOVSpotNameVisitors.h"
#include "GOVRenderingIntentVisitors.h"
#include "GOPath.h"
#include "GOText.h"
#include "GpetVisitorList.h"

namespace {
namespace TARVEX_UNITY_ID {
using ColourRemapText::Number;

// Added after the closing bracket by the branches for changing visitors, whereas the W and S marks
// of checks stand inside it.
std::string Logging(const GrDefaultLogging& v) {
    return v.GetLogging() ? " L" : "";
}

// With the colour set on, choice 2 and two tints, the first of them named, the result looks like
// "1,2,[w x y z /Name|w x y z]". An empty table gives "1,2,[]".
std::string Tints(bool colorSet, long choice, const GTable<XASnapColor>& tints) {
    std::string out = std::to_string(colorSet) + "," + std::to_string(choice) + ",[";
    for (size_t i = 0; i < tints.GetSize(); ++i) {
        if (i) out += "|";
        // Four components are read from every tint, whatever its name.
        for (int c = 0; c < 4; ++c) out += (c ? " " : "") + Number(tints[i].GetComponent(c));
        if (tints[i].HasColorantName()) out += " /" + tints[i].GetColorantString();
    }
    return out + "]";
}
}  // namespace TARVEX_UNITY_ID
}  // namespace

// A new visitor type needs its own branch, placed ahead of any base type that would also match,
// because a derived object passes the cast to its base.
std::string DescribeVisitor(const GOVisitorBase& v) {
    using namespace TARVEX_UNITY_ID;
    if (auto* c = dynamic_cast<const GOVCheckColorType*>(&v)) {
        std::string out = "check(" + std::to_string(c->GetScope()) + "," + std::to_string(c->GetColorKind());
        if (c->GetSpecialColorRangeIncludesICC()) out += " icc";
        // Including images and checking painted objects only is the expected state and leaves no
        // mark. Either one being off shows as "flags?", which makes a plain expected text fail.
        if (!c->GetIncludeImages() || !c->GetPaintedOnly()) out += " flags?";
        out += " W" + std::to_string(int(c->GetWarningLevel()));
        if (c->GetAllowSignOff()) out += " S";
        return out + ")";
    }
    if (auto* c = dynamic_cast<const GOVChangeConvertColor*>(&v))
        return "convert(" + std::to_string(long(c->GetTargetType())) + "," +
               std::to_string(long(c->GetConvertState())) + ")" + Logging(*c);
    // A check for the name Gold with method 0, ignoring case, at level 2 with sign-off reads
    // "spot(Gold,0,1 W2 S)".
    if (auto* c = dynamic_cast<const GOVCheckSpotByName*>(&v))
        return "spot(" + c->GetName().GetUTF8() + "," + std::to_string(c->GetMethod()) + "," +
               std::to_string(c->GetIgnoreCase()) + " W" + std::to_string(int(c->GetWarningLevel())) +
               (c->GetAllowSignOff() ? " S)" : ")");
    // Tested before GOVChangeColorRemap, so an object that matches both types gets the spot text.
    if (auto* r = dynamic_cast<const GOVChangeRemapSpot*>(&v)) return ColourRemapText::RemapSpot(*r) + Logging(*r);
    if (auto* r = dynamic_cast<const GOVChangeColorRemap*>(&v)) return ColourRemapText::Remap(*r) + Logging(*r);
    if (auto* n = dynamic_cast<const GOVChangeRemoveNChannel*>(&v))
        return "nchannel(" + std::to_string(n->GetObjectKinds()) + ")" + Logging(*n);
    if (auto* s = dynamic_cast<const GOVSetReportContext*>(&v))
        return "ctx(" + std::to_string(s->GetContextStringID()) + ")";
    if (dynamic_cast<const GOVResetReportContext*>(&v)) return "reset";
    if (auto* s = dynamic_cast<const GOVSelectOperator*>(&v)) return "sel(" + std::to_string(s->GetOperation()) + ")";
    // Returns only for the two selections it knows. With any other selection control falls through
    // to the second GOVSelectType branch further down.
    if (auto* s = dynamic_cast<const GOVSelectType*>(&v)) {
        GOObjectType paths = GOPath::GetClassType();
        paths |= GOSubPath::GetClassType();
        // An exact comparison: a selection of GOPath without GOSubPath is not "type(paths)".
        if (s->GetSelectedTypes() == paths) return "type(paths)";
        if (s->GetSelectedTypes() == GOText::GetClassType()) return "type(text)";
    }
    if (auto* c = dynamic_cast<const GOVCheckSpotSuffix*>(&v))
        return "suffix(" + std::to_string(c->GetSuffix()) + " W" + std::to_string(int(c->GetWarningLevel())) +
               (c->GetAllowSignOff() ? " S)" : ")");
    if (auto* c = dynamic_cast<const GOVChangeSpotSuffix*>(&v))
        return "fixsuffix(" + std::to_string(c->GetSuffix()) + ")" + Logging(*c);
    if (auto* c = dynamic_cast<const GOVCheckSpotAmbiguity*>(&v))
        return "ambiguity(" + std::to_string(c->GetEquivalenceOnly()) + " W" +
               std::to_string(int(c->GetWarningLevel())) + (c->GetAllowSignOff() ? " S)" : ")");
    if (auto* c = dynamic_cast<const GOVCheckSpotAltSpace*>(&v))
        return "altspace(W" + std::to_string(int(c->GetWarningLevel())) + (c->GetAllowSignOff() ? " S)" : ")");
    if (auto* c = dynamic_cast<const GOVChangeConvertAltToCMYK*>(&v))
        return "alttocmyk(" + std::to_string(c->GetConvertGray()) + ")" + Logging(*c);
    if (auto* c = dynamic_cast<const GOVCheckRenderingIntent*>(&v))
        return "intent(" + std::to_string(c->GetKinds()) + "," + c->GetName().GetUTF8() + "," +
               std::to_string(c->GetMode()) + " W" + std::to_string(int(c->GetWarningLevel())) +
               (c->GetAllowSignOff() ? " S)" : ")");
    // The name comes first here, while the text of GOVCheckRenderingIntent above starts with the
    // kinds.
    if (auto* s = dynamic_cast<const GOVSelectByRenderingIntent*>(&v))
        return "selintent(" + s->GetName().GetUTF8() + "," + std::to_string(s->GetKinds()) + "," +
               std::to_string(s->GetMode()) + ")";
    if (auto* c = dynamic_cast<const GOVChangeRenderingIntent*>(&v))
        return "setintent(" + c->GetName().GetUTF8() + ")" + Logging(*c);
    // Reached by selections that are neither paths nor text, so "type(?)" means that the selection
    // is none of the three known ones.
    if (auto* s = dynamic_cast<const GOVSelectType*>(&v))
        return s->GetSelectedTypes() == GOImageInterface::GetClassType() ? "type(images)" : "type(?)";
    // The check keeps its tints behind fData, while GOVChangeColorSet below has them as direct
    // members. Both go through Tints, so the two texts can be compared.
    if (auto* c = dynamic_cast<const GOVCheckColorSet*>(&v))
        return "tints(" + Tints(c->fData->fColorSet, c->fData->fChoice, c->fData->fColors) + " W" +
               std::to_string(int(c->GetWarningLevel())) + (c->GetAllowSignOff() ? " S)" : ")");
    if (auto* c = dynamic_cast<const GOVChangeColorSet*>(&v))
        return "fixtints(" + Tints(c->fColorSet, c->fChoice, c->fColors) + ")" + Logging(*c);
    // The four flags are written without separators: relation 2 with flags 1, 0, 1 and 1 gives
    // "region(2,1011)".
    if (auto* s = dynamic_cast<const GOVSelectInRegion*>(&v))
        return "region(" + std::to_string(s->GetRelation()) + "," + std::to_string(s->GetContentObjects()) +
               std::to_string(s->GetAnnotations()) + std::to_string(s->GetPages()) +
               std::to_string(s->GetEdgeInside()) + ")";
    if (auto* s = dynamic_cast<const GOVSelectByICCTagSubType*>(&v))
        return "icc(" + std::to_string(s->GetObjectKinds()) + "," + std::to_string(s->GetExcludedKinds()) + "," +
               std::to_string(s->GetRGBOnlyKinds()) + ")";
    if (auto* c = dynamic_cast<const GOVCheckNumSeparations*>(&v)) {
        // Relation 1, number 4, flags 0, 1, 1 and 0, names A and B, per page 1 and level 2 with
        // sign-off give "seps(1,4,0110,[A|B],1 W2 S)".
        std::string out = "seps(" + std::to_string(c->GetRelation()) + "," + std::to_string(c->GetNumber()) + "," +
                          std::to_string(c->GetSpotsOnly()) + std::to_string(c->GetProcessWhenUsed()) +
                          std::to_string(c->GetIgnoreCase()) + std::to_string(c->GetUseNames()) + ",[";
        for (size_t i = 0; i < c->GetNames().size(); ++i) out += (i ? "|" : "") + c->GetNames()[i];
        out += "]," + std::to_string(c->GetPerPage()) + " W" + std::to_string(int(c->GetWarningLevel()));
        return out + (c->GetAllowSignOff() ? " S)" : ")");
    }
    if (dynamic_cast<const GOVPushCMMLevel*>(&v)) return "push";
    if (dynamic_cast<const GOVPopCMMLevel*>(&v)) return "pop";
    // Shows only the state and category pairs, such as "cmm(1/1 2/0)". Engine, intents and
    // profiles are left out, so two visitors that differ only in those read the same.
    if (auto* m = dynamic_cast<const GOVChangeColorManagement*>(&v)) {
        std::string out = "cmm(";
        for (size_t i = 0; i < m->GetCMMSettings().size(); ++i)
            out += (i ? " " : "") + std::to_string(m->GetCMMSettings()[i].state) + "/" +
                   std::to_string(m->GetCMMSettings()[i].category);
        return out + ")";
    }
    // Types without a branch are shown by their title, without parameters or marks.
    return v.GetTitle().GetUTF8();
}

std::vector<std::string> DescribeList(GpetVisitorList& list) {
    return DescribeEach(VisitorListGetVisitors(list), DescribeVisitor);
}

// DescribeVisitor has no branch for GOVTable, so the visitors inside a table are reached through
// this function.
std::vector<std::string> DescribeTable(const GOVTable& table) {
    return DescribeEach(table.GetVisitors(), DescribeVisitor);
}
