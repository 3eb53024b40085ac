/*
 * Finds the colour spaces that page objects paint with, tells whether default spaces in the
 * resources replace their device spaces, and judges the device colour that is left against the
 * output intent. The selections, the check and the document change rest on these readings. While
 * the run scope's object memo is open, resources are read once per content and shared between
 * visitors. Glyph procedures of Type 3 fonts are parsed into a cache that the check clears at the
 * start of a run. The change walks the resource dictionaries reachable from the pages and sets or
 * removes their default entries.
 */
#include "GOVDefaultColorVisitors.h"

#include <array>

#include <qpdf/QPDF.hh>

#include "GADict.h"
#include "GException.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GOContent.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOFontResource.h"
#include "GOImage.h"
#include "GOText.h"
#include "GOPage.h"
#include "GOPDFXSupport.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVRunScope.h"
#include "GCColorManipulationEnums.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVNewConfiguration.h"
#include "GOVOutputIntentIDs.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"
#include "GOContentAs.h"

namespace {
using T = GOColorSpaceResource;

// The order gray, RGB, CMYK is shared by the held defaults, both index functions, the three spaces
// of the change and their settings keys. A new order here needs the same order in all of them.
const char* const kDefaultNames[] = {"/DefaultGray", "/DefaultRGB", "/DefaultCMYK"};

// The default entry that replaces a device space (null for other spaces).
const std::string* DefaultKeyOf(const GOColorSpaceResource& space) {
    // Static strings keep the returned pointers valid after the call and spare a string for each
    // object asked about.
    static const std::string kKeys[] = {kDefaultNames[0], kDefaultNames[1], kDefaultNames[2]};
    // Only the space itself is looked at: Indexed over DeviceRGB gives null here.
    // AddUncoveredDevice reaches such a base by stepping down to it first.
    switch (space.GetType()) {
        case T::eDeviceGray:
            return &kKeys[0];
        case T::eDeviceRGB:
            return &kKeys[1];
        case T::eDeviceCMYK:
            return &kKeys[2];
        default:
            return nullptr;
    }
}

// The resources' colour space dictionary (null when they have none). Asked with hasKey
// first: a missing key would cost qpdf a described null object each time.
QPDFObjectHandle ColorSpacesOf(QPDFObjectHandle& resources) {
    static const std::string kColorSpace = "/ColorSpace";
    if (!resources.isDictionary() || !resources.hasKey(kColorSpace)) return QPDFObjectHandle();
    QPDFObjectHandle spaces = resources.getKey(kColorSpace);
    // An entry that is no dictionary counts as none. The handle may be uninitialised, so it must
    // be tested with isInitialized before a key is looked up in it.
    return spaces.isDictionary() ? spaces : QPDFObjectHandle();
}

// Whether the resources hold the default space entry ("/DefaultRGB").
bool HasDefaultKey(QPDFObjectHandle& resources, const std::string& key) {
    QPDFObjectHandle spaces = ColorSpacesOf(resources);
    // A key whose value is null counts as absent, as PDF treats a null dictionary value like a
    // missing entry.
    return spaces.isInitialized() && spaces.hasKey(key) && !spaces.getKey(key).isNull();
}

// Whether the resources replace the device space by a default space.
bool HasDefaultSpace(QPDFObjectHandle& resources, const GOColorSpaceResource& space) {
    const std::string* key = DefaultKeyOf(space);
    return key && HasDefaultKey(resources, *key);
}

// The position of a default entry in kDefaultNames.
size_t DefaultIndexOf(const std::string& key) {
    // Any string other than the first two names gives 2, so only names taken from kDefaultNames,
    // such as the results of DefaultKeyOf, may be passed.
    return key == kDefaultNames[0] ? 0 : key == kDefaultNames[1] ? 1 : 2;
}

// Which default spaces (gray, RGB, CMYK) a content's resources hold, as one reading.
using HeldDefaults = std::array<bool, 3>;
std::shared_ptr<const HeldDefaults> ReadHeldDefaults(QPDFObjectHandle resources) {
    auto held = std::make_shared<HeldDefaults>();
    // All three are read at once, whichever space was asked about, because the reading is shared:
    // the next object of the content may ask about another one.
    for (size_t i = 0; i < 3; ++i) (*held)[i] = HasDefaultKey(resources, kDefaultNames[i]);
    return held;
}

// The same, read once per content for the visitors of a scope whose object memo is open
// (the memo closes around every step that may change the document); null otherwise.
std::shared_ptr<const HeldDefaults> RememberedHeldDefaults(GOVRunScope* scope, const GOContent* parent) {
    // Only the address matters: it keeps this reading apart from other things remembered for the
    // same object. The value is not used.
    static const char kDefaultsSlot = 0;
    if (!scope || !parent || !scope->IsObjectMemoOpen()) return nullptr;
    return scope->RememberForObject<HeldDefaults>(&kDefaultsSlot, parent,
                                                  [&] { return ReadHeldDefaults(parent->GetResources()); });
}

// The position of a device space's default entry in kDefaultNames; -1 for other spaces.
int DefaultIndexOfSpace(const GOColorSpaceResource& space) {
    switch (space.GetType()) {
        case T::eDeviceGray:
            return 0;
        case T::eDeviceRGB:
            return 1;
        case T::eDeviceCMYK:
            return 2;
        default:
            return -1;
    }
}

// Whether default spaces of resources replace a device space: read key by key from given
// resources, or, for the resources of an object's content, once per content through the
// memo of a scope whose memo is open (key by key from the content's resources otherwise).
// Nothing is read before a device space is asked about.
class DefaultSpaces {
public:
    // Starting with fRead set makes Covers use the given resources as they are and look for no
    // scope or content.
    explicit DefaultSpaces(QPDFObjectHandle resources) : fResources(std::move(resources)), fRead(true) {}
    DefaultSpaces(GOVRunScope* scope, const GOContent* parent) : fScope(scope), fParent(parent) {}
    bool Covers(const GOColorSpaceResource& space) {
        const int index = DefaultIndexOfSpace(space);
        // Spaces that are not device spaces leave here, before the resources are touched.
        if (index < 0) return false;
        if (!fRead) {
            // Set before the reading, so that it is tried once for this object, also when it gives
            // nothing.
            fRead = true;
            fHeld = RememberedHeldDefaults(fScope, fParent);
            if (!fHeld && fParent) fResources = fParent->GetResources();
        }
        // The remembered reading goes first; fResources is filled only where there is none. The
        // index matches the order of kDefaultNames, for example 1 for DeviceRGB.
        if (fHeld) return (*fHeld)[size_t(index)];
        return HasDefaultSpace(fResources, space);
    }

private:
    // Scope and parent are borrowed, not owned, so a DefaultSpaces should live no longer than the
    // call that judges one object.
    GOVRunScope* fScope = nullptr;
    const GOContent* fParent = nullptr;
    QPDFObjectHandle fResources;
    bool fRead = false;
    std::shared_ptr<const HeldDefaults> fHeld;
};

// Indexed colour is judged by its base, one level down, so a palette over an ICC-based space
// counts as ICC-based.
bool IsICC(const GOColorSpaceResource& space) {
    if (space.GetType() == T::eICCBased) return true;
    return space.GetType() == T::eIndexed && space.GetBaseSpace() && space.GetBaseSpace()->GetType() == T::eICCBased;
}

// These numbers are the stored form of the settings; changing one makes saved settings load
// wrongly. Keys 1 to 6 belong to GOVSelectByColorSpace, 11 to 13 to the three spaces of
// GOVChangeDefaultColors.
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

// Lists the spaces as addresses of shared pointers, without copying or allocating. The list
// therefore must not outlive the object, and the getters whose results go into it have to return
// references.
GOVPaintedSpaceList GOVPaintedSpaceListOf(const GOContentObject& object) {
    GOVPaintedSpaceList out;
    const GOVPaintedKind kind = GOVPaintedKindOf(object);
    if (kind == GOVPaintedKind::kForm || kind == GOVPaintedKind::kNothing) return out;
    auto add = [&](GOVPaintedSpace::Use use, const std::shared_ptr<GOColorSpaceResource>& space) {
        // A colour or image without a space adds no entry, so callers can use each listed space
        // without a null test.
        if (!space) return;
        out.use[out.count] = use;
        out.space[out.count] = &space;
        ++out.count;
    };
    if (kind == GOVPaintedKind::kImage) {
        const auto& image = static_cast<const GOImageInterface&>(object);
        // A mask leaves this branch without a return and reaches the element part below, where it
        // is listed by the colours it paints with.
        if (!image.IsImageMask()) {
            add(GOVPaintedSpace::kImage, image.GetColorSpace());
            return out;
        }
    } else if (kind == GOVPaintedKind::kShading) {
        // A shading object has no fill or stroke of its own, so its space goes under the image
        // use; a selection by colour space judges it by its image type.
        add(GOVPaintedSpace::kImage, static_cast<const GOShading&>(object).GetColorSpace());
        return out;
    }
    const auto& element = static_cast<const GOElement&>(object);
    // The two flags decide what is listed, so a colour that is set in the graphic state but does
    // not paint is left out. At most two entries result, the fill before the stroke.
    bool fill = false, stroke = false;
    GOVPaintedColors(element, fill, stroke);
    if (fill) add(GOVPaintedSpace::kFill, element.GetGraphicState().GetFillColor().GetColorSpace());
    if (stroke) add(GOVPaintedSpace::kStroke, element.GetGraphicState().GetStrokeColor().GetColorSpace());
    return out;
}

// Gives copies that own their spaces, unlike the list it is built from. With defaultNames off the
// resources are not read and the names stay empty.
std::vector<GOVPaintedSpace> GOVPaintedSpaces(const GOContentObject& object, bool defaultNames) {
    std::vector<GOVPaintedSpace> out;
    const GOVPaintedSpaceList list = GOVPaintedSpaceListOf(object);
    if (list.count == 0) return out;
    const GOContent* parent = defaultNames ? object.GetParentContent() : nullptr;
    QPDFObjectHandle resources = parent ? parent->GetResources() : QPDFObjectHandle();
    out.reserve(2);
    for (size_t i = 0; i < list.count; ++i) {
        out.push_back(GOVPaintedSpace{list.use[i], *list.space[i], std::string()});
        // A true answer also proves that DefaultKeyOf is not null, so the next line may
        // dereference it. The name is stored without its slash: "/DefaultRGB" becomes
        // "DefaultRGB".
        if (defaultNames && HasDefaultSpace(resources, *out.back().space))
            out.back().defaultName = DefaultKeyOf(*out.back().space)->substr(1);
    }
    return out;
}

std::shared_ptr<const std::vector<GOVPaintedSpace>> GOVPaintedSpaces(const GOContentObject& object,
                                                                      GOVRunScope* scope) {
    static const char kSlot = 0;
    // Without an open memo the spaces are worked out afresh at each call and nothing is kept.
    if (!scope || !scope->IsObjectMemoOpen())
        return std::make_shared<const std::vector<GOVPaintedSpace>>(GOVPaintedSpaces(object, true));
    // The spaces are read without default names, which are filled in from the reading shared by
    // the content. For 1000 objects on one page the page's resources are then read once and not
    // 1000 times.
    auto read = [&] {
        std::vector<GOVPaintedSpace> spaces = GOVPaintedSpaces(object, false);
        const GOContent* parent = object.GetParentContent();
        if (!parent || spaces.empty()) return std::make_shared<const std::vector<GOVPaintedSpace>>(std::move(spaces));
        // Which default spaces the resources of the object's content hold, read once per content.
        const auto defaults = RememberedHeldDefaults(scope, parent);
        // The defaults cannot be null here: the memo is open and the parent exists, the conditions
        // under which a reading is returned.
        for (GOVPaintedSpace& painted : spaces)
            if (const std::string* key = DefaultKeyOf(*painted.space); key && (*defaults)[DefaultIndexOf(*key)])
                painted.defaultName = key->substr(1);
        return std::make_shared<const std::vector<GOVPaintedSpace>>(std::move(spaces));
    };
    // The result is kept for the object and handed out as const, since several visitors may hold
    // the same vector.
    return scope->RememberForObject<std::vector<GOVPaintedSpace>>(&kSlot, &object, read);
}

// Makes a space usable in the given document. qpdf does not accept an indirect object of another
// document inside this one, so such objects are copied first.
QPDFObjectHandle GOVColorSpaceObjectFor(QPDF& pdf, QPDFObjectHandle space) {
    if (space.isIndirect()) return space.getOwningQPDF() == &pdf ? space : pdf.copyForeignObject(space);
    // A direct space that is no array is a plain name such as /DeviceRGB, which refers to nothing
    // and needs no copy.
    if (!space.isArray()) return space;
    // A direct array is rebuilt item by item: in [/ICCBased stream] the name is taken over and a
    // profile stream of another document is replaced by its copy. The array passed in stays
    // unchanged.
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
    // The positions fill 0, stroke 1 and image 2 must agree with the values of
    // GOVPaintedSpace::Use, because Select uses them as the index into both arrays.
    fICCSpaces[0] = fillICCSpace;
    fICCSpaces[1] = strokeICCSpace;
    fICCSpaces[2] = imageICCSpace;
}

// A default name that is not empty is how a GOVPaintedSpace says that its device space is
// replaced.
bool GOVSelectByColorSpace::DescribesSpace(const GOVPaintedSpace& painted, long iccSpace) {
    return DescribesSpace(painted.space, !painted.defaultName.empty(), iccSpace);
}

bool GOVSelectByColorSpace::DescribesSpace(const std::shared_ptr<GOColorSpaceResource>& painted, bool replaced,
                                           long iccSpace) {
    // kNone asks for no particular device space, so every painted space passes before it is looked
    // at.
    if (iccSpace == kNone) return true;
    // Device colour made ICC-based by a default space describes its own device space.
    std::shared_ptr<GOColorSpaceResource> device;
    // DeviceRGB under a DefaultRGB entry, asked for kRGB, passes through this branch: the painted
    // space itself already names the device family.
    if (replaced) {
        device = painted;
    } else {
        // An Indexed space is described by its base, the same one-level step that IsICC takes.
        const GOColorSpaceResource& space = *painted;
        const GOColorSpaceResource* icc =
            space.GetType() == T::eIndexed && space.GetBaseSpace() ? space.GetBaseSpace().get() : &space;
        device = GOColorSupport::GetICCSpace(*icc);
    }
    // Where no device space is found for the colour, no demand but kNone can be met.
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
    return IsOfType(*painted.space, !painted.defaultName.empty(), type);
}

// A replaced device space changes its type: DeviceRGB under DefaultRGB fails for kRGB and passes
// for kICCBased. Without the replacement it is the other way round. A type not listed here matches
// nothing.
bool GOVSelectByColorSpace::IsOfType(const GOColorSpaceResource& space, bool replaced, long type) {
    switch (type) {
        case kGray:
            return space.GetType() == T::eDeviceGray && !replaced;
        case kCMYK:
            return space.GetType() == T::eDeviceCMYK && !replaced;
        case kRGB:
            return space.GetType() == T::eDeviceRGB && !replaced;
        case kICCBased:
            return IsICC(space) || replaced;
        default:
            return false;
    }
}

bool GOVSelectByColorSpace::Select(GOContentObject& object) {
    // The spaces as GOVPaintedSpaces gives them, read without allocating; the default spaces
    // of the object's content are read once per content while the scope's memo is open.
    const GOVPaintedSpaceList spaces = GOVPaintedSpaceListOf(object);
    // Forms and objects that paint nothing end here, before anything is asked about default
    // spaces.
    if (spaces.count == 0) return false;
    DefaultSpaces defaults(GetRunScope(), object.GetParentContent());
    for (size_t i = 0; i < spaces.count; ++i) {
        // Each space is held against the type for its own use. With fill type kCMYK and stroke
        // type kRGB, a path filled in RGB and stroked in CMYK is not selected, although both
        // families occur. One matching use is enough for a selection.
        const long type = fTypes[spaces.use[i]];
        const std::shared_ptr<GOColorSpaceResource>& space = *spaces.space[i];
        const bool replaced = defaults.Covers(*space);
        if (IsOfType(*space, replaced, type) &&
            (type != kICCBased || DescribesSpace(space, replaced, fICCSpaces[spaces.use[i]])))
            return true;
    }
    return false;
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectByColorSpace, GOVElement<&GOVSelectByColorSpace::fTypes, 0>(kKeyFill, "FillType"),
                          GOVElement<&GOVSelectByColorSpace::fTypes, 1>(kKeyStroke, "StrokeType"),
                          GOVElement<&GOVSelectByColorSpace::fTypes, 2>(kKeyImage, "ImageType"),
                          GOVElement<&GOVSelectByColorSpace::fICCSpaces, 0>(kKeyFillICCSpace, "FillICCSpace"),
                          GOVElement<&GOVSelectByColorSpace::fICCSpaces, 1>(kKeyStrokeICCSpace, "StrokeICCSpace"),
                          GOVElement<&GOVSelectByColorSpace::fICCSpaces, 2>(kKeyImageICCSpace, "ImageICCSpace"))

// Device colour against the output intent ---------------------------------------------------

namespace {
// Spaces nest (Indexed over Separation over …); a hostile file cannot make this deeper.
const int kDeviceColorMaxDepth = 8;

// Adds the device spaces that a space paints with and no default space of the resources
// replaces: the space itself, the base of an Indexed space, the alternate of a Separation or
// DeviceN space, the underlying space of an uncoloured pattern. ICC-based spaces are
// device-independent (their /Alternate never paints).
void AddUncoveredDevice(const std::shared_ptr<GOColorSpaceResource>& space, DefaultSpaces& resources,
                        const std::string& use, int depth, std::vector<GOVDeviceColorUse>& out) {
    // A null space is accepted, so callers can pass a space that could not be read. Depths 0 to 8
    // are judged and depth 9 ends the descent.
    if (!space || depth > kDeviceColorMaxDepth) return;
    switch (space->GetType()) {
        case T::eDeviceGray:
        case T::eDeviceRGB:
        case T::eDeviceCMYK: {
            // Asked at the level where the device space is found, so a default space also covers
            // the base of an Indexed space or the alternate of a Separation.
            if (resources.Covers(*space)) return;
            GOVDeviceColorUse found{space->GetFamilyName(), use};
            // Space and use together make an entry: DeviceRGB as fill and as stroke gives two,
            // while the same fill found twice gives one. This keeps the list short when many
            // glyphs use the same colour.
            if (std::none_of(out.begin(), out.end(), [&](const GOVDeviceColorUse& u) {
                    return u.space == found.space && u.use == found.use;
                }))
                out.push_back(found);
            return;
        }
        case T::eIndexed:
            // The use text grows with each step down and shows the way to the device space, for
            // example "image, Indexed base, Separation alternate".
            AddUncoveredDevice(space->GetBaseSpace(), resources, use + ", Indexed base", depth + 1, out);
            return;
        case T::eSeparation:
        case T::eDeviceN:
            AddUncoveredDevice(space->GetAlternateSpace(), resources, use + ", " + space->GetFamilyName() + " alternate",
                               depth + 1, out);
            return;
        case T::eUncoloredPattern:
            // Only an uncoloured pattern takes its colour from an underlying space; the colour of
            // other patterns comes from their cell or shading and is not found here.
            AddUncoveredDevice(space->GetBaseSpace(), resources, use + ", pattern", depth + 1, out);
            return;
        default:
            return;
    }
}

// The space of a shading dictionary or stream (null when it has none that can be read).
std::shared_ptr<GOColorSpaceResource> ShadingSpaceOf(QPDFObjectHandle shading) {
    // A space that cannot be read gives null, which AddUncoveredDevice passes over, so a damaged
    // shading adds no finding and stops nothing.
    try {
        // Mesh shadings are streams and the others plain dictionaries; both keep their space under
        // the same key.
        QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
        if (!dict.isDictionary()) return nullptr;
        return GOColorSpaceResource::Create(dict.getKey("/ColorSpace"));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Adds what a colour paints with: its space and, for a shading pattern, its shading's space.
void AddColorSpec(const GOColorSpec& color, DefaultSpaces& resources, const std::string& use,
                  std::vector<GOVDeviceColorUse>& out) {
    // This step finds plain colours and, through the base space, uncoloured patterns. A shading
    // pattern keeps its device space in its shading, which needs the second step.
    AddUncoveredDevice(color.GetColorSpace(), resources, use, 0, out);
    if (color.GetFamily() == T::eShadingPattern)
        AddUncoveredDevice(ShadingSpaceOf(color.GetPatternShading()), resources, use + ", shading pattern", 0, out);
}

// These texts only go into the report. A value that is none of the three gives "none", including
// the -1 that stands for an intent not yet read.
std::string IntentName(int32_t type) {
    switch (type) {
        case GCColorManipulationEnums::kColorGray:
            return "Gray";
        case GCColorManipulationEnums::kColorRGB:
            return "RGB";
        case GCColorManipulationEnums::kColorCMYK:
            return "CMYK";
        default:
            return "none";
    }
}
}  // namespace

// Goes through the kinds in the same order as GOVPaintedSpaceListOf, but follows each space down
// to its device space and looks into shading patterns too.
std::vector<GOVDeviceColorUse> GOVUncoveredDeviceColor(const GOContentObject& object, GOVRunScope* scope) {
    std::vector<GOVDeviceColorUse> out;
    const GOVPaintedKind kind = GOVPaintedKindOf(object);
    if (kind == GOVPaintedKind::kForm || kind == GOVPaintedKind::kNothing) return out;
    // One object serves fill and stroke, so the content's resources are read at most once here,
    // and not at all if no device space turns up.
    DefaultSpaces resources(scope, object.GetParentContent());
    if (kind == GOVPaintedKind::kImage) {
        const auto& image = static_cast<const GOImageInterface&>(object);
        // A mask goes on to the fill and stroke part below, since it has no colours of its own.
        if (!image.IsImageMask()) {
            AddUncoveredDevice(image.GetColorSpace(), resources, "image", 0, out);
            return out;
        }
    } else if (kind == GOVPaintedKind::kShading) {
        AddUncoveredDevice(static_cast<const GOShading&>(object).GetColorSpace(), resources, "shading", 0, out);
        return out;
    }
    const auto& element = static_cast<const GOElement&>(object);
    bool fill = false, stroke = false;
    GOVPaintedColors(element, fill, stroke);
    if (fill) AddColorSpec(element.GetGraphicState().GetFillColor(), resources, "fill", out);
    if (stroke) AddColorSpec(element.GetGraphicState().GetStrokeColor(), resources, "stroke", out);
    return out;
}

std::vector<GOVDeviceColorUse> GOVUncoveredGroupColor(QPDFObjectHandle group, QPDFObjectHandle resources) {
    std::vector<GOVDeviceColorUse> out;
    // Only a transparency group has a blending colour space, so other groups give an empty list.
    if (!group.isDictionary() || !group.getKey("/S").isNameAndEquals("/Transparency")) return out;
    QPDFObjectHandle cs = group.getKey("/CS");
    if (cs.isNull()) return out;
    std::shared_ptr<GOColorSpaceResource> space;
    try {
        // A name other than a family name is a colour space resource of the group's resources.
        if (cs.isName() && resources.isDictionary() && resources.getKey("/ColorSpace").isDictionary() &&
            resources.getKey("/ColorSpace").hasKey(cs.getName()))
            cs = resources.getKey("/ColorSpace").getKey(cs.getName());
        space = GOColorSpaceResource::Create(cs);
    } catch (const std::exception&) {
        return out;
    }
    // The resources are given directly here, so the memo of the run scope plays no part.
    DefaultSpaces defaults(resources);
    // Starting at the greatest depth judges the group's space alone: depth 8 is still accepted,
    // but a base or alternate would be at depth 9 and is not followed.
    AddUncoveredDevice(space, defaults, "blending colour space", kDeviceColorMaxDepth, out);
    return out;
}

namespace {
// Forms and pattern cells that glyphs draw nest; a hostile file cannot make this deeper.
const int kGlyphContentMaxDepth = 8;

// Reads a glyph procedure's operators (and those of the forms and coloured tiling patterns it
// draws, each with its own resources) and adds the device colour it paints with, the device
// blending colour spaces of the transparency groups it draws, and whether it paints with
// transparency.
class Type3GlyphColors : public QPDFObjectHandle::ParserCallbacks {
public:
    // The members are references, so the readers of nested forms and cells add to the same lists
    // as the glyph's reader. What they refer to must outlive the parsing.
    struct Found {
        std::vector<GOVDeviceColorUse>& uses;
        std::vector<GOVDeviceColorUse>& blending;
        bool& transparency;
        std::set<QPDFObjGen>& drawing;  // the forms and cells being read (a cycle is read once)
    };
    // Only depth 0 is the glyph procedure itself. Forms and cells start with fFirst off, as d0 and
    // d1 have a meaning only at the start of a glyph.
    Type3GlyphColors(QPDFObjectHandle resources, Found found, const std::string& use = "Type 3 glyph", int depth = 0)
        : fResources(resources), fFound(found), fUse(use), fDepth(depth), fFirst(depth == 0) {}
    void handleObject(QPDFObjectHandle object) override {
        if (fStop) return;
        if (!object.isOperator()) {
            // The limit bounds the memory that a long run of operands without an operator can
            // take.
            if (fOperands.size() < 64) fOperands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        // A glyph procedure states by its first operator whether it sets its own colour, so only
        // that one is compared with d1. After d1 the rest of the procedure is skipped.
        if (fFirst) {
            fFirst = false;
            fStop = op == "d1";  // an uncoloured glyph: it paints with the text's colour
        }
        // Colour counts when an operator sets it; whether something is painted with it afterwards
        // is not followed. For operators that take a name, the name is the last operand. For an
        // inline image the operands at ID are key and value pairs, because BI has already emptied
        // the list, hence the step of two.
        if (op == "rg" || op == "RG")
            Add(GOColorSpaceResource::GetDeviceRGB());
        else if (op == "k" || op == "K")
            Add(GOColorSpaceResource::GetDeviceCMYK());
        else if (op == "g" || op == "G")
            Add(GOColorSpaceResource::GetDeviceGray());
        else if ((op == "cs" || op == "CS") && !fOperands.empty())
            Add(Space(fOperands.back()));
        else if ((op == "scn" || op == "SCN") && !fOperands.empty() && fOperands.back().isName())
            Pattern(Resource("/Pattern", fOperands.back()));
        else if (op == "Do" && !fOperands.empty())
            XObject(Resource("/XObject", fOperands.back()));
        else if (op == "sh" && !fOperands.empty())
            Add(ShadingSpaceOf(Resource("/Shading", fOperands.back())));
        else if (op == "gs" && !fOperands.empty())
            GraphicState(Resource("/ExtGState", fOperands.back()));
        else if (op == "ID")
            for (size_t i = 0; i + 1 < fOperands.size(); i += 2)
                if (fOperands[i].isNameAndEquals("/CS") || fOperands[i].isNameAndEquals("/ColorSpace"))
                    Add(InlineSpace(fOperands[i + 1]));
        // Operands belong to one operator only. If they were kept, a later operator could take an
        // old name for its own, and the pairs at ID would no longer line up.
        fOperands.clear();
    }
    void handleEOF() override {}

private:
    void Add(const std::shared_ptr<GOColorSpaceResource>& space, const std::string& how = std::string()) {
        // Entries found from here on get the current resources, while earlier ones keep theirs. A
        // use that was already listed is not added again and so stays with the resources where it
        // was first found.
        const size_t before = fFound.uses.size();
        DefaultSpaces defaults(fResources);
        AddUncoveredDevice(space, defaults, fUse + how, 0, fFound.uses);
        // The resources whose default spaces would replace what was found.
        for (size_t i = before; i < fFound.uses.size(); ++i) fFound.uses[i].resources = fResources;
    }
    // Gives a null object, not an uninitialised handle, when the entry is missing, so callers can
    // test the result with isNull or by its type.
    QPDFObjectHandle Resource(const char* kind, QPDFObjectHandle name) const {
        if (!name.isName() || !fResources.isDictionary()) return QPDFObjectHandle::newNull();
        QPDFObjectHandle entries = fResources.getKey(kind);
        return entries.isDictionary() ? entries.getKey(name.getName()) : QPDFObjectHandle::newNull();
    }
    std::shared_ptr<GOColorSpaceResource> Space(QPDFObjectHandle name) const {
        try {
            // An entry of the resources goes before the name itself; without one, /DeviceRGB is
            // read as a family name. A space given as an array finds no resource and is passed on
            // as it is.
            QPDFObjectHandle named = Resource("/ColorSpace", name);
            return GOColorSpaceResource::Create(named.isNull() ? name : named);
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    std::shared_ptr<GOColorSpaceResource> InlineSpace(QPDFObjectHandle name) const {
        // These short names hold only in inline images. They are translated here and not in Space,
        // where /G could be the name of an ordinary resource.
        static const std::pair<const char*, const char*> kShort[] = {
            {"/G", "/DeviceGray"}, {"/RGB", "/DeviceRGB"}, {"/CMYK", "/DeviceCMYK"}, {"/I", "/Indexed"}};
        if (name.isName())
            for (const auto& abbreviation : kShort)
                if (name.getName() == abbreviation.first) return Space(QPDFObjectHandle::newName(abbreviation.second));
        return Space(name);
    }
    // Reads the content of a form or tiling cell drawn here, with its own resources (the
    // glyph's where it has none).
    void Draw(QPDFObjectHandle stream, const std::string& use) {
        // Readers at depths 0 to 7 may draw something further; a reader at depth 8 still reads its
        // own operators but opens no form or cell.
        if (fDepth >= kGlyphContentMaxDepth || !stream.isStream()) return;
        // The set holds the chain now being read, not all that was ever read: a form that draws
        // itself is stopped, while a form drawn twice in a row is read twice.
        if (stream.isIndirect() && !fFound.drawing.insert(stream.getObjGen()).second) return;
        QPDFObjectHandle resources = stream.getDict().getKey("/Resources");
        if (!resources.isDictionary()) resources = fResources;
        QPDFObjectHandle group = stream.getDict().getKey("/Group");
        // Each finding is copied to put the way to it in front of its use, for example "Type 3
        // glyph, form, blending colour space".
        for (GOVDeviceColorUse found : GOVUncoveredGroupColor(group, resources)) {
            found.use = fUse + use + ", " + found.use;
            found.resources = resources;
            fFound.blending.push_back(found);
        }
        try {
            Type3GlyphColors inner(resources, fFound, fUse + use, fDepth + 1);
            stream.parseAsContents(&inner);
        } catch (const std::exception&) {
            // What cannot be read paints nothing more than what was read.
        }
        // Comes after the catch, so the entry is removed also when the parsing failed. Otherwise a
        // later drawing of the same form would look like a cycle.
        if (stream.isIndirect()) fFound.drawing.erase(stream.getObjGen());
    }
    void XObject(QPDFObjectHandle xobject) {
        if (!xobject.isStream()) return;
        QPDFObjectHandle dict = xobject.getDict();
        if (dict.getKey("/Subtype").isNameAndEquals("/Form")) {
            Draw(xobject, ", form");
            return;
        }
        if (!dict.getKey("/Subtype").isNameAndEquals("/Image")) return;
        // Tested before masks return below, so that a soft mask counts whatever kind of image
        // carries it. A nonzero SMaskInData means that the JPEG 2000 data brings its own opacity.
        if (dict.getKey("/SMask").isStream() ||
            (dict.getKey("/SMaskInData").isInteger() && dict.getKey("/SMaskInData").getIntValue() != 0))
            fFound.transparency = true;
        QPDFObjectHandle mask = dict.getKey("/ImageMask");
        // A stencil mask paints with the current colour, which was already counted when its
        // operator set it.
        if (mask.isBool() && mask.getBoolValue()) return;
        Add(Space(dict.getKey("/ColorSpace")), ", image");
    }
    void Pattern(QPDFObjectHandle pattern) {
        QPDFObjectHandle dict = pattern.isStream() ? pattern.getDict() : pattern;
        if (!dict.isDictionary()) return;
        QPDFObjectHandle type = dict.getKey("/PatternType");
        // Type 2 is a shading pattern, which has no content stream to read; only the space of its
        // shading matters.
        if (type.isInteger() && type.getIntValue() == 2) {
            Add(ShadingSpaceOf(dict.getKey("/Shading")), ", shading pattern");
            return;
        }
        // A coloured tiling pattern paints with its cell's own colour.
        QPDFObjectHandle paint = dict.getKey("/PaintType");
        // With paint type 2 the cell has no colour of its own. Its colour comes from the
        // underlying space, which was added when cs or CS chose the pattern space.
        if (pattern.isStream() && paint.isInteger() && paint.getIntValue() == 1) Draw(pattern, ", pattern");
    }
    void GraphicState(QPDFObjectHandle state) {
        if (!state.isDictionary()) return;
        // Both the fill and the stroke opacity count, and any value below 1 is enough: 0.5 sets
        // the flag, 1 does not.
        for (const char* alpha : {"/ca", "/CA"}) {
            QPDFObjectHandle value = state.getKey(alpha);
            if (value.isNumber() && value.getNumericValue() < 1) fFound.transparency = true;
        }
        QPDFObjectHandle mask = state.getKey("/SMask");
        // The name /None switches the soft mask off. It is no dictionary and therefore does not
        // count.
        if (mask.isDictionary()) fFound.transparency = true;
        QPDFObjectHandle blend = state.getKey("/BM");
        // Where a list of blend modes is given, its first entry stands for the list. Normal and
        // Compatible mean the same and are not transparency.
        if (blend.isArray() && blend.getArrayNItems() > 0) blend = blend.getArrayItem(0);
        if (blend.isName() && !blend.isNameAndEquals("/Normal") && !blend.isNameAndEquals("/Compatible"))
            fFound.transparency = true;
    }

    mutable QPDFObjectHandle fResources;
    Found fFound;
    std::string fUse;
    int fDepth;
    std::vector<QPDFObjectHandle> fOperands;
    bool fFirst;
    bool fStop = false;
};
}  // namespace

const GOVType3DeviceColor::Font* GOVType3DeviceColor::Read(const GOContentObject& object) {
    auto* text = GOContentAs<const GOText>(&object);
    const std::shared_ptr<GOFontResource> font = text ? text->GetFont() : nullptr;
    // The font's kind was read from the same /Subtype: other fonts need no look at the dictionary.
    if (!font || font->GetType() != GOFontResource::eType3) return nullptr;
    QPDFObjectHandle dict = font->GetObject();
    if (!dict.isDictionary() || !dict.getKey("/Subtype").isNameAndEquals("/Type3")) return nullptr;
    // Direct dictionaries have no object number and share the empty key, so a stored entry under
    // it may belong to another font. The test below therefore reads such fonts again each time.
    const QPDFObjGen key = dict.isIndirect() ? dict.getObjGen() : QPDFObjGen();
    auto found = fFonts.find(key);
    if (found == fFonts.end() || !key.isIndirect()) {
        Font read;
        read.resources = dict.getKey("/Resources");
        // A font without resources of its own has its glyphs read with those of the content that
        // shows the text.
        if (!read.resources.isDictionary())
            if (const GOContent* parent = object.GetParentContent()) read.resources = parent->GetResources();
        QPDFObjectHandle procs = dict.getKey("/CharProcs");
        // One set serves all glyphs in turn: Draw removes what it has added, so it is empty again
        // when the next glyph starts.
        std::set<QPDFObjGen> drawing;
        if (procs.isDictionary())
            for (const std::string& glyph : procs.getKeys()) {
                QPDFObjectHandle proc = procs.getKey(glyph);
                if (!proc.isStream()) continue;
                // The try stands inside the loop, so a procedure that cannot be read does not keep
                // the remaining glyphs from being read.
                try {
                    Type3GlyphColors colors(read.resources,
                                            {read.uses, read.blending, read.transparency, drawing});
                    proc.parseAsContents(&colors);
                } catch (const std::exception&) {
                    // A glyph that cannot be read paints nothing more than what was read.
                }
            }
        // Replaces an entry that is already there, as needed for the shared key of direct fonts.
        // What the returned pointer shows for a direct font holds only until the next one is read.
        found = fFonts.insert_or_assign(key, std::move(read)).first;
    }
    return &found->second;
}

const std::vector<GOVDeviceColorUse>& GOVType3DeviceColor::Of(const GOContentObject& object,
                                                              QPDFObjectHandle* resources) {
    // A static empty list allows a reference to be returned for objects that are not Type 3 text.
    // The caller's resources handle is left alone in that case.
    static const std::vector<GOVDeviceColorUse> kNone;
    const Font* font = Read(object);
    if (!font) return kNone;
    if (resources) *resources = font->resources;
    return font->uses;
}

const std::vector<GOVDeviceColorUse>& GOVType3DeviceColor::BlendingOf(const GOContentObject& object) {
    static const std::vector<GOVDeviceColorUse> kNone;
    const Font* font = Read(object);
    return font ? font->blending : kNone;
}

bool GOVType3DeviceColor::PaintsTransparency(const GOContentObject& object) {
    const Font* font = Read(object);
    return font && font->transparency;
}

// Chooses between two ways of checking: versions listed here have their device colour held against
// the output intent, while for others the check reports the default spaces in use.
bool GOVJudgesDeviceColor(long version) {
    return version == GOPDFXSupport::kPDFX3_2002 || version == GOPDFXSupport::kPDFX3_2003 ||
           version == GOPDFXSupport::kPDFX4 || version == GOPDFXSupport::kPDFX4p || GOPDFXSupport::IsPDFA(version);
}

bool GOVOutputIntentAllows(long version, int32_t intentType, const std::string& space) {
    using E = GCColorManipulationEnums;
    if (space == "DeviceRGB") return intentType == E::kColorRGB;
    if (space == "DeviceCMYK") return intentType == E::kColorCMYK;
    if (space == "DeviceGray") {
        // Gray is accepted with any intent for PDF/A. For the other versions it needs a gray or
        // CMYK intent, so with an RGB intent gray passes for PDF/A and fails for PDF/X-4.
        if (GOPDFXSupport::IsPDFA(version)) return intentType != E::kColorNone;
        return intentType == E::kColorGray || intentType == E::kColorCMYK;
    }
    return true;
}

bool GOVPaintsTransparency(const GOContentObject& object) {
    auto* element = GOContentAs<const GOElement>(&object);
    if (!element) return false;
    if (auto* form = GOContentAs<const GOForm>(element); form && form->IsTransparencyGroup() &&
                                                           !form->IsPatternCell() && !form->IsSoftMaskGroup())
        return false;  // the group itself; what it paints is judged object by object
    // An element without a transparency state counts like one whose state is the default.
    const auto& transparency = element->GetGraphicState().GetTransparencyState();
    if (transparency && !transparency->IsDefault()) return true;
    // An image can bring its opacity in its own dictionary or data, which the graphic state does
    // not show, so it is asked separately.
    if (auto* image = GOContentAs<const GOImageInterface>(element)) {
        if (image->GetSMask().isStream()) return true;
        QPDFObjectHandle inData = image->GetImageDict().getKey("/SMaskInData");
        if (inData.isInteger() && inData.getIntValue() != 0) return true;
    }
    return false;
}

// GOVCheckDefaultColors ---------------------------------------------------------------------

std::vector<std::string> GOVDefaultSpacesUsed(const GOContentObject& object, GOVRunScope* scope) {
    // Names are kept in the order of their first use and once each: a path filled and stroked in
    // DeviceRGB under DefaultRGB gives a single "DefaultRGB".
    std::vector<std::string> names;
    const auto spaces = GOVPaintedSpaces(object, scope);
    for (const GOVPaintedSpace& painted : *spaces)
        if (!painted.defaultName.empty() && std::find(names.begin(), names.end(), painted.defaultName) == names.end())
            names.push_back(painted.defaultName);
    return names;
}

GOVCheckDefaultColors::GOVCheckDefaultColors(long version)
    : GOVDefaultColorsVisitor(kGOVActionCheckDefaultColors, kStrTitleCheckDefaultColors, version) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckDefaultColors::LogConfiguration() {
    // Drops the pointers of an earlier run. For versions not judged against the intent the list
    // stays empty, and Visit then logs without naming a configuration.
    fConfigurations.clear();
    if (!GOVJudgesDeviceColor(fVersion)) {
        GOVNewConfiguration(*this, kStrDefaultColorsUsed, {"ColorSpace"});
        return;
    }
    // The order matters: LogUses gets position 0 for device colour and 1 for blending colour
    // spaces.
    for (int32_t id : {kStrDeviceColorNotOutputIntent, kStrBlendingSpaceNotOutputIntent})
        fConfigurations.push_back(GOVNewConfiguration(*this, id, {"ColorSpace", "Use", "OutputIntent"}));
}

void GOVCheckDefaultColors::StartProcessing() {
    // The value -1 means not read yet for the intent and no page seen yet for the page index. The
    // fonts are forgotten because they are kept by object number, which can mean another font in
    // the next document.
    fIntentType = -1;
    fLastPageIndex = -1;
    fType3.Clear();
}

void GOVCheckDefaultColors::LogUses(const std::vector<GOVDeviceColorUse>& uses, size_t configuration) {
    for (const GOVDeviceColorUse& use : uses) {
        if (GOVOutputIntentAllows(fVersion, fIntentType, use.space)) continue;
        GrNamedValues values;
        GrSetNamedValue(values, "ColorSpace", GrValue(GString(use.space.c_str())));
        GrSetNamedValue(values, "Use", GrValue(GString(use.use.c_str())));
        GrSetNamedValue(values, "OutputIntent", GrValue(GString(IntentName(fIntentType).c_str())));
        // A position beyond the list gives null here and no access past its end.
        LogCurrentObject(values, configuration < fConfigurations.size() ? fConfigurations[configuration] : nullptr);
    }
}

void GOVCheckDefaultColors::JudgeAgainstIntent(GOContentObject& object) {
    GOVRunScope* scope = GetRunScope();
    // The intent is read with the first object that has a document and kept for the run. Without a
    // document the value stays negative, and the next object tries again.
    if (fIntentType < 0) {
        GODocument* document = scope ? scope->GetDocument() : nullptr;
        if (!document) return;
        fIntentType = GOVOutputIntentSupport::GetIntentColorType(document->GetGADoc().GetQPDF(), fVersion);
    }
    // Without an output intent the output-intent check reports what the standard asks.
    if (fIntentType == GCColorManipulationEnums::kColorNone) return;
    // The object's own colours come first, then those inside its Type 3 glyphs. A font is read
    // once if it is an indirect object, but its findings are logged for each text object that uses
    // it.
    LogUses(GOVUncoveredDeviceColor(object, GetRunScope()), 0);
    LogUses(fType3.Of(object), 0);
    LogUses(fType3.BlendingOf(object), 1);
    // GOVUncoveredDeviceColor gives nothing for a form, so the blending space of its group is
    // judged here.
    if (auto* form = GOContentAs<GOForm>(&object); form && form->IsTransparencyGroup()) {
        // A group without resources of its own draws with those of the content that draws it.
        QPDFObjectHandle resources = form->GetResources();
        if (!resources.isDictionary() && form->GetContent()) resources = form->GetContent()->GetResources();
        LogUses(GOVUncoveredGroupColor(form->GetGroup(), resources), 1);
    }
    // The page's own group, once per page (with the first object of the page seen).
    if (scope && scope->GetPage() && scope->GetPageIndex() != fLastPageIndex) {
        // Stored before logging, so the page's further objects do not report the group again. As
        // the run starts with -1, the page with index 0 is not missed.
        fLastPageIndex = scope->GetPageIndex();
        QPDFObjectHandle page = scope->GetPage()->GetPageDict().GetHandle();
        GOPageContent* content = scope->GetObjects().GetPageContent();
        // The resources of the page content are preferred; the page dictionary is asked only when
        // there is no such content.
        QPDFObjectHandle resources = content ? content->GetResources() : page.getKey("/Resources");
        LogUses(GOVUncoveredGroupColor(page.getKey("/Group"), resources), 1);
    }
}

void GOVCheckDefaultColors::Visit(GOContentObject& object) {
    // Exactly one of the two ways runs for an object, matching the configurations that
    // LogConfiguration made for the same version.
    if (GOVJudgesDeviceColor(fVersion)) {
        JudgeAgainstIntent(object);
        return;
    }
    const std::vector<std::string> names = GOVDefaultSpacesUsed(object, GetRunScope());
    if (names.empty()) return;
    GrNamedValues values;
    GrSetNamedValue(values, "ColorSpace", GrValue(GString(GOVJoinNames(names).c_str())));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckDefaultColors, GOVField<&GOVCheckDefaultColors::fVersion>(1, "Version"))

// GOVSelectDefaultColors --------------------------------------------------------------------

GOVSelectDefaultColors::GOVSelectDefaultColors(long version)
    : GOVDefaultColorsVisitor(kGOVActionSelectDefaultColors, kStrTitleSelectDefaultColors, version) {}

// Uses the same reading as the check's report of default spaces, so the two agree on which objects
// are meant.
bool GOVSelectDefaultColors::Select(GOContentObject& object) {
    return !GOVDefaultSpacesUsed(object, GetRunScope()).empty();
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectDefaultColors, GOVField<&GOVSelectDefaultColors::fVersion>(1, "Version"))

// GOVChangeDefaultColors --------------------------------------------------------------------

GOVChangeDefaultColors::GOVChangeDefaultColors(GOColorSpaceResource* gray, GOColorSpaceResource* rgb,
                                               GOColorSpaceResource* cmyk)
    : GOVDocumentChange(kGOVActionChangeDefaultColors, 1, kStrTitleChangeDefaultColors, kGOVFixFindings) {
    GOColorSpaceResource* given[] = {gray, rgb, cmyk};
    // A space not given becomes an uninitialised handle. Visit asks for unset spaces to be
    // removed, so a null argument here means that the default entry is deleted.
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
            // Brought into the document once, before the walk, so that the dictionaries share one
            // object and a profile is not copied for each of them.
            spaces[i] = GOVColorSpaceObjectFor(pdf, space);
        }
        // When nothing is set, the walk only removes entries: it then creates no dictionaries and
        // leaves inherited resources where they are.
        const bool setting = spaces[0].isInitialized() || spaces[1].isInitialized() || spaces[2].isInitialized();
        // Pages get resources of their own (inherited ones pushed down) where a space is set.
        if (setting) pdf.pushInheritedAttributesToPage();
        // Every resource dictionary reachable from the pages, each once.
        std::set<QPDFObjGen> seen;
        // A list of open work takes the place of recursion, so deeply nested forms do not use up
        // the call stack.
        std::vector<QPDFObjectHandle> pending;
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            // A page without resources gets an empty dictionary, so that the default entries have
            // a place to go.
            if (setting && !page.getKey("/Resources").isDictionary())
                page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
            pending.push_back(page.getKey("/Resources"));
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (annots.isArray())
                for (QPDFObjectHandle annot : annots.aitems()) {
                    if (!annot.isDictionary()) continue;
                    QPDFObjectHandle ap = annot.getKey("/AP");
                    if (!ap.isDictionary()) continue;
                    // An appearance is either a stream or a dictionary of streams by state, as for
                    // the on and off looks of a check box. Both are followed.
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
            // Several pages may share one resource dictionary, and forms may lead back to one
            // already handled. Each indirect dictionary is therefore changed and reported once.
            if (resources.isIndirect() && !seen.insert(resources.getObjGen()).second) continue;
            for (const char* kind : {"/XObject", "/Pattern"}) {
                QPDFObjectHandle entries = resources.getKey(kind);
                if (!entries.isDictionary()) continue;
                for (auto& entry : entries.ditems()) {
                    if (!entry.second.isStream() && !entry.second.isDictionary()) continue;
                    // The same set also holds forms and patterns, which ends cycles where a form's
                    // resources name the form itself.
                    if (entry.second.isIndirect() && !seen.insert(entry.second.getObjGen()).second) continue;
                    QPDFObjectHandle dict = entry.second.isStream() ? entry.second.getDict() : entry.second;
                    // Images and patterns without resources put a null on the list, which the
                    // dictionary test at the top of the loop drops again.
                    pending.push_back(dict.getKey("/Resources"));
                }
            }
            QPDFObjectHandle colorSpaces = resources.getKey("/ColorSpace");
            // Without colour spaces there is nothing to remove, so a new dictionary is made only
            // when a space is to be set.
            if (!colorSpaces.isDictionary()) {
                if (!setting) continue;
                colorSpaces = QPDFObjectHandle::newDictionary();
                resources.replaceKey("/ColorSpace", colorSpaces);
            }
            std::string changed;
            // The names of one dictionary are joined into one text: with gray set and an old CMYK
            // entry removed the result is "DefaultGray, DefaultCMYK". Set and removed entries are
            // not told apart.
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
            // A dictionary in which nothing was set or removed adds no text, so the result has one
            // entry for each changed dictionary.
            if (!changed.empty()) changes.push_back(changed);
        }
    } catch (...) {
        // Whatever was thrown leaves as a GException. Dictionaries handled before the failure keep
        // their changes, as nothing is rolled back.
        GRethrowAsGException();
    }
    return changes;
}

void GOVChangeDefaultColors::Visit(GODocument& document) {
    // The true makes the result match the settings completely: default entries for spaces not
    // given are removed. Each changed resource dictionary gets a record of its own.
    for (const std::string& change : GOVSetDefaultColorSpaces(document, fSpaces, true)) {
        GrNamedValues values;
        GrSetNamedValue(values, "ColorSpace", GrValue(GString(change.c_str())));
        LogCurrentObject(values);
    }
}

void GOVChangeDefaultColors::SaveSelf(GOVisitorSettings& settings) const {
    // The keys stand in the order of fSpaces. Spaces not given are not written, and a missing key
    // is how loading recognises them.
    const long keys[] = {kKeyGray, kKeyRGB, kKeyCMYK};
    for (int i = 0; i < 3; ++i)
        if (fSpaces[i].isInitialized() && !fSpaces[i].isNull()) settings.GetDict().Put(keys[i], GAObject(fSpaces[i]));
}

void GOVChangeDefaultColors::LoadSelf(const GOVisitorSettings& settings) {
    const long keys[] = {kKeyGray, kKeyRGB, kKeyCMYK};
    for (int i = 0; i < 3; ++i) {
        GAObject object = settings.GetDict().Get(keys[i]);
        // A missing entry becomes an uninitialised handle, the same state that the constructor
        // gives to a null argument, so a loaded change removes the same entries as the saved one.
        fSpaces[i] = object.IsNull() ? QPDFObjectHandle() : object.GetHandle();
    }
}
