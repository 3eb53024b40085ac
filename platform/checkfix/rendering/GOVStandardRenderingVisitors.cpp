/*
 * Tests graphic state settings against the limits that printing and archiving standards put on
 * halftones, blend modes and overprint mode, and selects objects by the same properties. The
 * dictionary checks walk the graphic states of a page and judge each one handed to CheckState,
 * while the overprint check and the selection judge the state in force at a content object.
 * GOVHalftoneProblems and GOVIsStandardBlendMode serve both routes, so a changed rule alters
 * findings and selections together. Findings are logged through configurations addressed by
 * position, so each LogConfiguration must create them in the order its logging code counts on.
 */
#include "GOVStandardRenderingVisitors.h"

#include <algorithm>

#include "GOColor.h"
#include "GOContent.h"
#include "GOImage.h"
#include "GOPage.h"
#include "GOVCodes.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVRenderingParameterVisitors.h"
#include "GOVRenderingStandardsIDs.h"
#include "GOVSettingsTable.h"
#include "GrRecordConfiguration.h"
#include "GOContentAs.h"

namespace {
const char* const kStateObjectName = "Object";
const char* const kStateValueName = "Value";
const char* const kOverprintSpaceName = "ColorSpace";

using OverprintSpaceType = GOColorSpaceResource::ColorSpaceType;

// The primary colorants of the printing process the standards' halftones are made for (the
// process colorants of CMYK printing): every other colorant, spot colours and the primaries
// of other device spaces alike, gets its own transfer function in a type 5 halftone.
bool HalftoneIsPrimaryColorant(const std::string& key) {
    // The keys keep the leading slash that qpdf gives dictionary keys, so "/Cyan" matches and
    // "Cyan" would not.
    static const char* const kPrimaries[] = {"/Cyan", "/Magenta", "/Yellow", "/Black"};
    return std::any_of(std::begin(kPrimaries), std::end(kPrimaries), [&](const char* p) { return key == p; });
}

// A halftone may be a dictionary or a stream, whose dictionary then holds the entries. Anything
// else, such as a name or null, gives an uninitialised handle, which callers must test for before
// reading keys.
QPDFObjectHandle HalftoneDictOf(QPDFObjectHandle halftone) {
    if (halftone.isStream()) return halftone.getDict();
    return halftone.isDictionary() ? halftone : QPDFObjectHandle();
}

// A missing or non-integer type becomes -1, which matches no allowed type and is therefore
// reported as "HalftoneType -1".
long HalftoneTypeOf(QPDFObjectHandle dict) {
    QPDFObjectHandle type = dict.getKey("/HalftoneType");
    return type.isInteger() ? long(type.getIntValue()) : -1;
}

// The rules one halftone dictionary breaks by itself: its type, its name; a component of a
// type 5 halftone (colorant: its key) may have a transfer function only for a non-primary
// colorant (or as the Default), and must have one for a non-primary colorant.
void HalftoneDictionaryProblems(QPDFObjectHandle dict, const std::string& colorant, bool component,
                                std::vector<GOVHalftoneProblem>& out) {
    // Drops the slash, so "/Cyan" prefixes its details with "Cyan: ". The top-level call passes an
    // empty colorant, on which substr(1) would throw, hence the test of component first.
    const std::string where = component ? colorant.substr(1) + ": " : std::string();
    const long type = HalftoneTypeOf(dict);
    // Components must be type 1, so a type 5 halftone nested inside another is a problem too.
    const bool typeAllowed = component ? type == 1 : (type == 1 || type == 5);
    if (!typeAllowed) out.push_back({GOVHalftoneRule::kType, where + "HalftoneType " + std::to_string(type)});
    if (dict.hasKey("/HalftoneName")) out.push_back({GOVHalftoneRule::kName, where + "HalftoneName"});
    const bool hasTransfer = dict.hasKey("/TransferFunction");
    if (!component) {
        if (hasTransfer) out.push_back({GOVHalftoneRule::kTransferNotAllowed, "TransferFunction"});
        return;
    }
    // The Default component may have a transfer function or not; its type and name have already
    // been tested above.
    if (colorant == "/Default") return;
    // For example, "/Cyan" with a function gives "Cyan: TransferFunction" as not allowed, while
    // "/Gold" without one gives "Gold" as missing. "/Red" is treated like "/Gold", since it is not
    // among the four primaries.
    if (HalftoneIsPrimaryColorant(colorant) && hasTransfer)
        out.push_back({GOVHalftoneRule::kTransferNotAllowed, where + "TransferFunction"});
    else if (!HalftoneIsPrimaryColorant(colorant) && !hasTransfer)
        out.push_back({GOVHalftoneRule::kTransferMissing, colorant.substr(1)});
}

// Gives the component count of the ICC profile the colour is painted through, or 0 when there is
// none. A default colour space takes precedence over the space itself: DefaultCMYK counts as 4 and
// the other defaults as 0.
int OverprintICCComponents(const GOVPaintedSpace& painted) {
    if (!painted.defaultName.empty()) return painted.defaultName == "DefaultCMYK" ? 4 : 0;
    const GOColorSpaceResource* space = painted.space.get();
    // An indexed space is judged by its base, so a palette over a four-component ICCBased space
    // yields 4 rather than 0.
    if (space && space->GetType() == OverprintSpaceType::eIndexed) space = space->GetBaseSpace().get();
    return space && space->GetType() == OverprintSpaceType::eICCBased ? space->GetNumComponents() : 0;
}

// A mask of 0 means no restriction. Images need the image bit; every other object passes with
// either the vector-and-text bit or the content-colours bit.
bool OverprintCoversObject(long objects, const GOContentObject& object) {
    if (objects == 0) return true;
    const bool image = GOImageInterface::GetClassType().Intersects(object.GetObjectType());
    if (image) return (objects & kGOVObjectsImages) != 0;
    return (objects & (kGOVObjectsVectorAndText | kGOVObjectsContentColors)) != 0;
}
}  // namespace

// Rules ----------------------------------------------------------------------------------------

std::vector<GOVHalftoneProblem> GOVHalftoneProblems(QPDFObjectHandle halftone) {
    std::vector<GOVHalftoneProblem> out;
    QPDFObjectHandle dict = HalftoneDictOf(halftone);
    // A halftone given as a name, or no halftone at all, breaks no rule.
    if (!dict.isInitialized()) return out;
    HalftoneDictionaryProblems(dict, std::string(), false, out);
    // Only type 5 is searched for components, one level deep. Problems of the halftone itself come
    // first in the result, then those of its components in key order.
    if (HalftoneTypeOf(dict) != 5) return out;
    for (const std::string& key : dict.getKeys()) {
        if (key == "/Type" || key == "/HalftoneType" || key == "/HalftoneName") continue;
        QPDFObjectHandle component = HalftoneDictOf(dict.getKey(key));
        if (component.isInitialized()) HalftoneDictionaryProblems(component, key, true, out);
    }
    return out;
}

// Expects the name without its slash and compares case-sensitively: "Multiply" passes, "multiply"
// and "/Multiply" do not.
bool GOVIsStandardBlendMode(const std::string& mode) {
    static const char* const kModes[] = {"Normal",    "Compatible", "Multiply",   "Screen",    "Overlay",
                                         "Darken",    "Lighten",    "ColorDodge", "ColorBurn", "HardLight",
                                         "SoftLight", "Difference", "Exclusion",  "Hue",       "Saturation",
                                         "Color",     "Luminosity"};
    return std::any_of(std::begin(kModes), std::end(kModes), [&](const char* m) { return mode == m; });
}

// GOVCheckExtGStateEntries -----------------------------------------------------------------------

GOVCheckExtGStateEntries::GOVCheckExtGStateEntries(long id, long titleID)
    : GOVStandardCheck(id, titleID),
      fWalk([this](const std::string& name, QPDFObjectHandle state) { CheckState(name, state); }) {}

// The walk's callback captures this, so copying fWalk from other would send the clone's states to
// the original object's CheckState. The copy therefore builds its own walk, bound to itself.
GOVCheckExtGStateEntries::GOVCheckExtGStateEntries(const GOVCheckExtGStateEntries& other)
    : GOVStandardCheck(other),
      fWalk([this](const std::string& name, QPDFObjectHandle state) { CheckState(name, state); }) {}

void GOVCheckExtGStateEntries::Visit(GOPage& page) {
    fWalk.Page(page.GetPageDict().GetHandle());
}

// The configuration argument is the position at which LogConfiguration created the entry, and the
// two value names must be the ones declared there.
void GOVCheckExtGStateEntries::LogState(size_t configuration, const std::string& name, const std::string& value) {
    GrNamedValues values;
    GrSetNamedValue(values, kStateObjectName, GrValue(GString(name.c_str())));
    GrSetNamedValue(values, kStateValueName, GrValue(GString(value.c_str())));
    LogFinding(values, GetLoggingConfiguration(configuration));
}

// GOVCheckPDFXHalftone ---------------------------------------------------------------------------

GOVCheckPDFXHalftone::GOVCheckPDFXHalftone()
    : GOVCheckExtGStateEntries(kGOVActionCheckPDFXHalftone, kStrTitleCheckPDFXHalftone) {}

void GOVCheckPDFXHalftone::LogConfiguration() {
    // CheckState uses the numeric value of GOVHalftoneRule as the configuration index, so this
    // list must stay in the order of those enumerators.
    for (int32_t id : {kStrHalftoneType, kStrHalftoneName, kStrHalftoneTransferNotAllowed, kStrHalftoneTransferMissing})
        GOVNewConfiguration(*this, id, {kStateObjectName, kStateValueName});
}

void GOVCheckPDFXHalftone::CheckState(const std::string& name, QPDFObjectHandle state) {
    // A state without /HT yields null here and so no problems; a halftone that breaks several
    // rules gives one finding for each.
    for (const GOVHalftoneProblem& problem : GOVHalftoneProblems(state.getKey("/HT")))
        LogState(size_t(problem.rule), name, problem.detail);
}

// GOVCheckBlendModes -----------------------------------------------------------------------------

GOVCheckBlendModes::GOVCheckBlendModes()
    : GOVCheckExtGStateEntries(kGOVActionCheckBlendModes, kStrTitleCheckBlendModes) {}

void GOVCheckBlendModes::LogConfiguration() {
    GOVNewConfiguration(*this, kStrBlendMode, {kStateObjectName, kStateValueName});
}

void GOVCheckBlendModes::CheckState(const std::string& name, QPDFObjectHandle state) {
    QPDFObjectHandle mode = state.getKey("/BM");
    std::vector<QPDFObjectHandle> modes;
    // /BM may be a single name or an array of names. Every array entry is tested, not just the
    // first usable one, and an absent /BM leaves the list empty.
    if (mode.isArray())
        modes = mode.getArrayAsVector();
    else if (!mode.isNull())
        modes.push_back(mode);
    for (QPDFObjectHandle m : modes) {
        if (m.isName() && GOVIsStandardBlendMode(m.getName().substr(1))) continue;
        // An entry that is not a name is always reported, as its PDF syntax cut to 40 characters
        // to keep the finding short.
        LogState(0, name, m.isName() ? m.getName().substr(1) : m.unparse().substr(0, 40));
    }
}

// GOVCheckOverprintMode --------------------------------------------------------------------------

GOVCheckOverprintMode::GOVCheckOverprintMode(bool checkFill, bool checkStroke, long objects)
    : GOVStandardContentCheck(kGOVActionCheckOverprintMode, kStrTitleCheckOverprintMode),
      fCheckFill(checkFill),
      fCheckStroke(checkStroke),
      fObjects(objects) {}

// Fill comes first and stroke second, matching the indices 0 and 1 that Visit passes when logging.
void GOVCheckOverprintMode::LogConfiguration() {
    GOVNewConfiguration(*this, kStrOverprintModeFill, {kOverprintSpaceName});
    GOVNewConfiguration(*this, kStrOverprintModeStroke, {kOverprintSpaceName});
}

// True when overprint mode is 1, overprinting is on for the requested side, and that side paints
// through a four-component ICC space. The first such space decides, and colorSpace is written only
// when the result is true.
bool GOVCheckOverprintMode::PaintsOverprintModeOne(const GOContentObject& object, bool isStroke,
                                                   std::string* colorSpace) {
    auto* element = GOContentAs<const GOElement>(&object);
    if (!element) return false;
    const GOGraphicState& state = element->GetGraphicState();
    if (state.GetOverprintMode() != 1) return false;
    if (!(isStroke ? state.GetOverprintStroke() : state.GetOverprintFill())) return false;
    for (const GOVPaintedSpace& painted : GOVPaintedSpaces(object)) {
        // Every use other than kStroke counts as fill.
        if ((painted.use == GOVPaintedSpace::kStroke) != isStroke) continue;
        if (OverprintICCComponents(painted) != 4) continue;
        // Reading painted.space is valid here: with no default name, a count of 4 can only have
        // come from a non-null space. For an indexed colour the family name is that of the indexed
        // space, not of its base.
        if (colorSpace)
            *colorSpace = painted.defaultName.empty() ? painted.space->GetFamilyName() : painted.defaultName;
        return true;
    }
    return false;
}

void GOVCheckOverprintMode::Visit(GOContentObject& object) {
    if (!OverprintCoversObject(fObjects, object)) return;
    // The sides are tested independently, so an object that both fills and strokes this way gives
    // two findings.
    for (bool isStroke : {false, true}) {
        if (!(isStroke ? fCheckStroke : fCheckFill)) continue;
        std::string space;
        if (!PaintsOverprintModeOne(object, isStroke, &space)) continue;
        GrNamedValues values;
        GrSetNamedValue(values, kOverprintSpaceName, GrValue(GString(space.c_str())));
        LogFinding(values, GetLoggingConfiguration(isStroke ? 1 : 0));
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckOverprintMode, GOVField<&GOVCheckOverprintMode::fCheckFill>(1, "CheckFill"),
                          GOVField<&GOVCheckOverprintMode::fCheckStroke>(2, "CheckStroke"),
                          GOVField<&GOVCheckOverprintMode::fObjects>(3, "Objects"))

// GOVSelectExtGState -----------------------------------------------------------------------------

GOVSelectExtGState::GOVSelectExtGState(long property)
    : GOVContentSelect(kGOVActionSelectExtGState, 1, kStrTitleSelectExtGState), fProperty(property) {}

bool GOVSelectExtGState::Select(GOContentObject& object) {
    auto* element = GOContentAs<GOElement>(&object);
    // Objects that do not paint, such as forms, are never selected, whatever the property.
    if (!element || !GOVTransferSupport::Covers(GOVTransferSupport::kAllObjects, object)) return false;
    const GOColorState& color = *element->GetGraphicState().GetColorState();
    auto has = [&](GOVRenderingParameter parameter) {
        // An initialised handle means a value other than the device's own is in force; an entry
        // set back to the default does not count.
        return GOVGetRenderingParameter(color, parameter).isInitialized();
    };
    switch (fProperty) {
        case kNonStandardHalftone:
            // Having a halftone is not enough; it must also break at least one rule.
            return has(GOVRenderingParameter::kHalftone) &&
                   !GOVHalftoneProblems(GOVGetRenderingParameter(color, GOVRenderingParameter::kHalftone)).empty();
        case kHalftone:
            return has(GOVRenderingParameter::kHalftone);
        case kTransfer:
            return has(GOVRenderingParameter::kTransfer);
        case kHalftoneOrigin:
            return has(GOVRenderingParameter::kHalftoneOrigin);
        case kBlackGenerationOrUCR:
            return has(GOVRenderingParameter::kBlackGeneration) || has(GOVRenderingParameter::kUndercolorRemoval);
        case kOverprintModeOne:
            // Broader than GOVCheckOverprintMode: neither the colour space nor whether the object
            // really fills or strokes is considered. A fill-only object is selected even if only
            // stroke overprint is on.
            return color.overprintMode == 1 && (color.overprintFill || color.overprintStroke);
        case kNonStandardBlendMode:
            // Tests the one blend mode held by the object's state, whereas GOVCheckBlendModes goes
            // through all names listed in /BM.
            return !GOVIsStandardBlendMode(element->GetGraphicState().GetBlendMode());
        default:
            // An unknown property value selects nothing.
            return false;
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectExtGState, GOVField<&GOVSelectExtGState::fProperty>(1, "Property"))
