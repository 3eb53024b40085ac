#include "GOVDefaultColorVisitors.h"

#include <qpdf/QPDF.hh>

#include "GADict.h"
#include "GException.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GOContent.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVNewConfiguration.h"
#include "GOVOutputIntentIDs.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
using T = GOColorSpaceResource;

const char* const kDefaultNames[] = {"/DefaultGray", "/DefaultRGB", "/DefaultCMYK"};

// The default entry that replaces a device space (empty for other spaces).
std::string DefaultKeyOf(const GOColorSpaceResource& space) {
    switch (space.GetType()) {
        case T::eDeviceGray:
            return kDefaultNames[0];
        case T::eDeviceRGB:
            return kDefaultNames[1];
        case T::eDeviceCMYK:
            return kDefaultNames[2];
        default:
            return std::string();
    }
}

// The default space entry of the resources for the device space, or null.
QPDFObjectHandle DefaultSpaceFor(QPDFObjectHandle resources, const GOColorSpaceResource& space) {
    const std::string key = DefaultKeyOf(space);
    if (key.empty() || !resources.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    if (!spaces.isDictionary() || !spaces.hasKey(key)) return QPDFObjectHandle::newNull();
    return spaces.getKey(key);
}

bool IsICC(const GOColorSpaceResource& space) {
    if (space.GetType() == T::eICCBased) return true;
    return space.GetType() == T::eIndexed && space.GetBaseSpace() && space.GetBaseSpace()->GetType() == T::eICCBased;
}

enum DefaultColorSettingsKey : long {
    kKeyFill = 1,
    kKeyStroke = 2,
    kKeyImage = 3,
    kKeyFillICCSpace = 4,
    kKeyStrokeICCSpace = 5,
    kKeyImageICCSpace = 6,
    kKeyGray = 11,
    kKeyRGB = 12,
    kKeyCMYK = 13
};
}  // namespace

std::vector<GOVPaintedSpace> GOVPaintedSpaces(const GOContentObject& object) {
    std::vector<GOVPaintedSpace> out;
    if (dynamic_cast<const GOForm*>(&object)) return out;
    QPDFObjectHandle resources;
    if (const GOContent* parent = object.GetParentContent()) resources = parent->GetResources();
    auto add = [&](GOVPaintedSpace::Use use, const std::shared_ptr<GOColorSpaceResource>& space) {
        if (!space) return;
        GOVPaintedSpace painted{use, space, std::string()};
        const std::string key = DefaultKeyOf(*space);
        if (!key.empty() && !DefaultSpaceFor(resources, *space).isNull()) painted.defaultName = key.substr(1);
        out.push_back(painted);
    };
    if (auto* image = dynamic_cast<const GOImageInterface*>(&object); image && !image->IsImageMask()) {
        add(GOVPaintedSpace::kImage, image->GetColorSpace());
        return out;
    }
    if (auto* shading = dynamic_cast<const GOShading*>(&object)) {
        add(GOVPaintedSpace::kImage, shading->GetColorSpace());
        return out;
    }
    auto* element = dynamic_cast<const GOElement*>(&object);
    if (!element) return out;
    bool fill = false, stroke = false;
    GOVPaintedColors(*element, fill, stroke);
    if (fill) add(GOVPaintedSpace::kFill, element->GetGraphicState().GetFillColor().GetColorSpace());
    if (stroke) add(GOVPaintedSpace::kStroke, element->GetGraphicState().GetStrokeColor().GetColorSpace());
    return out;
}

QPDFObjectHandle GOVColorSpaceObjectFor(QPDF& pdf, QPDFObjectHandle space) {
    if (space.isIndirect()) return space.getOwningQPDF() == &pdf ? space : pdf.copyForeignObject(space);
    if (!space.isArray()) return space;
    QPDFObjectHandle copy = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle item : space.aitems())
        copy.appendItem(item.isIndirect() && item.getOwningQPDF() != &pdf ? pdf.copyForeignObject(item) : item);
    return copy;
}

// GOVSelectByColorSpace ---------------------------------------------------------------------

GOVSelectByColorSpace::GOVSelectByColorSpace(long fill, long stroke, long image)
    : GOVContentSelect(kGOVActionSelectByColorSpace, 1, kStrTitleSelectByColorSpace), fTypes{fill, stroke, image} {}

GOVSelectByColorSpace::GOVSelectByColorSpace(long fill, long fillICCSpace, long stroke, long strokeICCSpace, long image,
                                             long imageICCSpace)
    : GOVSelectByColorSpace(fill, stroke, image) {
    fICCSpaces[0] = fillICCSpace;
    fICCSpaces[1] = strokeICCSpace;
    fICCSpaces[2] = imageICCSpace;
}

bool GOVSelectByColorSpace::DescribesSpace(const GOVPaintedSpace& painted, long iccSpace) {
    if (iccSpace == kNone) return true;
    // Device colour made ICC-based by a default space describes its own device space.
    std::shared_ptr<GOColorSpaceResource> device;
    if (!painted.defaultName.empty()) {
        device = painted.space;
    } else {
        const GOColorSpaceResource& space = *painted.space;
        const GOColorSpaceResource* icc =
            space.GetType() == T::eIndexed && space.GetBaseSpace() ? space.GetBaseSpace().get() : &space;
        device = GOColorSupport::GetICCSpace(*icc);
    }
    if (!device) return false;
    switch (iccSpace) {
        case kGray:
            return device->GetType() == T::eDeviceGray;
        case kCMYK:
            return device->GetType() == T::eDeviceCMYK;
        case kRGB:
            return device->GetType() == T::eDeviceRGB;
        default:
            return false;
    }
}

bool GOVSelectByColorSpace::IsOfType(const GOVPaintedSpace& painted, long type) {
    const GOColorSpaceResource& space = *painted.space;
    switch (type) {
        case kGray:
            return space.GetType() == T::eDeviceGray && painted.defaultName.empty();
        case kCMYK:
            return space.GetType() == T::eDeviceCMYK && painted.defaultName.empty();
        case kRGB:
            return space.GetType() == T::eDeviceRGB && painted.defaultName.empty();
        case kICCBased:
            return IsICC(space) || !painted.defaultName.empty();
        default:
            return false;
    }
}

bool GOVSelectByColorSpace::Select(GOContentObject& object) {
    for (const GOVPaintedSpace& painted : GOVPaintedSpaces(object))
        if (IsOfType(painted, fTypes[painted.use]) &&
            (fTypes[painted.use] != kICCBased || DescribesSpace(painted, fICCSpaces[painted.use])))
            return true;
    return false;
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectByColorSpace, GOVElement<&GOVSelectByColorSpace::fTypes, 0>(kKeyFill, "FillType"),
                          GOVElement<&GOVSelectByColorSpace::fTypes, 1>(kKeyStroke, "StrokeType"),
                          GOVElement<&GOVSelectByColorSpace::fTypes, 2>(kKeyImage, "ImageType"),
                          GOVElement<&GOVSelectByColorSpace::fICCSpaces, 0>(kKeyFillICCSpace, "FillICCSpace"),
                          GOVElement<&GOVSelectByColorSpace::fICCSpaces, 1>(kKeyStrokeICCSpace, "StrokeICCSpace"),
                          GOVElement<&GOVSelectByColorSpace::fICCSpaces, 2>(kKeyImageICCSpace, "ImageICCSpace"))

// GOVCheckDefaultColors ---------------------------------------------------------------------

std::vector<std::string> GOVDefaultSpacesUsed(const GOContentObject& object) {
    std::vector<std::string> names;
    for (const GOVPaintedSpace& painted : GOVPaintedSpaces(object))
        if (!painted.defaultName.empty() && std::find(names.begin(), names.end(), painted.defaultName) == names.end())
            names.push_back(painted.defaultName);
    return names;
}

GOVCheckDefaultColors::GOVCheckDefaultColors(long version)
    : GOVDefaultColorsVisitor(kGOVActionCheckDefaultColors, kStrTitleCheckDefaultColors, version) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckDefaultColors::LogConfiguration() {
    GOVNewConfiguration(*this, kStrDefaultColorsUsed, {"ColorSpace"});
}

void GOVCheckDefaultColors::Visit(GOContentObject& object) {
    const std::vector<std::string> names = GOVDefaultSpacesUsed(object);
    if (names.empty()) return;
    GrNamedValues values;
    GrSetNamedValue(values, "ColorSpace", GrValue(GString(GOVJoinNames(names).c_str())));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckDefaultColors, GOVField<&GOVCheckDefaultColors::fVersion>(1, "Version"))

// GOVSelectDefaultColors --------------------------------------------------------------------

GOVSelectDefaultColors::GOVSelectDefaultColors(long version)
    : GOVDefaultColorsVisitor(kGOVActionSelectDefaultColors, kStrTitleSelectDefaultColors, version) {}

bool GOVSelectDefaultColors::Select(GOContentObject& object) {
    return !GOVDefaultSpacesUsed(object).empty();
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectDefaultColors, GOVField<&GOVSelectDefaultColors::fVersion>(1, "Version"))

// GOVChangeDefaultColors --------------------------------------------------------------------

GOVChangeDefaultColors::GOVChangeDefaultColors(GOColorSpaceResource* gray, GOColorSpaceResource* rgb,
                                               GOColorSpaceResource* cmyk)
    : GOVDocumentChange(kGOVActionChangeDefaultColors, 1, kStrTitleChangeDefaultColors, kGOVFixFindings) {
    GOColorSpaceResource* given[] = {gray, rgb, cmyk};
    for (int i = 0; i < 3; ++i) fSpaces[i] = given[i] ? given[i]->GetObject() : QPDFObjectHandle();
}

void GOVChangeDefaultColors::LogConfiguration() {
    GOVNewConfiguration(*this, kStrDefaultColorsChanged, {"ColorSpace"});
}

std::vector<std::string> GOVSetDefaultColorSpaces(GODocument& document, const QPDFObjectHandle (&given)[3],
                                                  bool removeUnset) {
    std::vector<std::string> changes;
    try {
        QPDF& pdf = document.GetGADoc().GetQPDF();
        QPDFObjectHandle spaces[3];
        for (int i = 0; i < 3; ++i) {
            QPDFObjectHandle space = given[i];
            if (!space.isInitialized() || space.isNull()) continue;
            spaces[i] = GOVColorSpaceObjectFor(pdf, space);
        }
        const bool setting = spaces[0].isInitialized() || spaces[1].isInitialized() || spaces[2].isInitialized();
        // Pages get resources of their own (inherited ones pushed down) where a space is set.
        if (setting) pdf.pushInheritedAttributesToPage();
        // Every resource dictionary reachable from the pages, each once.
        std::set<QPDFObjGen> seen;
        std::vector<QPDFObjectHandle> pending;
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            if (setting && !page.getKey("/Resources").isDictionary())
                page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
            pending.push_back(page.getKey("/Resources"));
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (annots.isArray())
                for (QPDFObjectHandle annot : annots.aitems()) {
                    if (!annot.isDictionary()) continue;
                    QPDFObjectHandle ap = annot.getKey("/AP");
                    if (!ap.isDictionary()) continue;
                    for (auto& entry : ap.ditems()) {
                        if (entry.second.isStream())
                            pending.push_back(entry.second.getDict().getKey("/Resources"));
                        else if (entry.second.isDictionary())
                            for (auto& state : entry.second.ditems())
                                if (state.second.isStream())
                                    pending.push_back(state.second.getDict().getKey("/Resources"));
                    }
                }
        }
        while (!pending.empty()) {
            QPDFObjectHandle resources = pending.back();
            pending.pop_back();
            if (!resources.isDictionary()) continue;
            if (resources.isIndirect() && !seen.insert(resources.getObjGen()).second) continue;
            for (const char* kind : {"/XObject", "/Pattern"}) {
                QPDFObjectHandle entries = resources.getKey(kind);
                if (!entries.isDictionary()) continue;
                for (auto& entry : entries.ditems()) {
                    if (!entry.second.isStream() && !entry.second.isDictionary()) continue;
                    if (entry.second.isIndirect() && !seen.insert(entry.second.getObjGen()).second) continue;
                    QPDFObjectHandle dict = entry.second.isStream() ? entry.second.getDict() : entry.second;
                    pending.push_back(dict.getKey("/Resources"));
                }
            }
            QPDFObjectHandle colorSpaces = resources.getKey("/ColorSpace");
            if (!colorSpaces.isDictionary()) {
                if (!setting) continue;
                colorSpaces = QPDFObjectHandle::newDictionary();
                resources.replaceKey("/ColorSpace", colorSpaces);
            }
            std::string changed;
            for (int i = 0; i < 3; ++i) {
                const std::string key = kDefaultNames[i];
                if (spaces[i].isInitialized()) {
                    colorSpaces.replaceKey(key, spaces[i]);
                    changed += (changed.empty() ? "" : ", ") + key.substr(1);
                } else if (removeUnset && colorSpaces.hasKey(key)) {
                    colorSpaces.removeKey(key);
                    changed += (changed.empty() ? "" : ", ") + key.substr(1);
                }
            }
            if (!changed.empty()) changes.push_back(changed);
        }
    } catch (...) {
        GRethrowAsGException();
    }
    return changes;
}

void GOVChangeDefaultColors::Visit(GODocument& document) {
    for (const std::string& change : GOVSetDefaultColorSpaces(document, fSpaces, true)) {
        GrNamedValues values;
        GrSetNamedValue(values, "ColorSpace", GrValue(GString(change.c_str())));
        LogCurrentObject(values);
    }
}

void GOVChangeDefaultColors::SaveSelf(GOVisitorSettings& settings) const {
    const long keys[] = {kKeyGray, kKeyRGB, kKeyCMYK};
    for (int i = 0; i < 3; ++i)
        if (fSpaces[i].isInitialized() && !fSpaces[i].isNull()) settings.GetDict().Put(keys[i], GAObject(fSpaces[i]));
}

void GOVChangeDefaultColors::LoadSelf(const GOVisitorSettings& settings) {
    const long keys[] = {kKeyGray, kKeyRGB, kKeyCMYK};
    for (int i = 0; i < 3; ++i) {
        GAObject object = settings.GetDict().Get(keys[i]);
        fSpaces[i] = object.IsNull() ? QPDFObjectHandle() : object.GetHandle();
    }
}
