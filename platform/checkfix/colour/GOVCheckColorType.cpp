/*
 * Judges whether content objects, or the appearances of an annotation, use colour of the
 * configured kind, and reports the names of the spaces that match. A visited object goes to
 * AddMatches, which lets the scope and the options choose between its own space and the colours of
 * its graphic state, and tests these with SpaceIsKind or ColorIsKind. The names found are gathered
 * in a list local to the visit, which ReportNames joins into one message. Free functions support
 * this: they classify an object, tell which colours it paints with and collect an annotation's
 * appearance streams.
 */
#include "GOVCheckColorType.h"

#include <algorithm>
#include <map>
#include <utility>

#include "GADict.h"
#include "GException.h"
#include "GOAnnotation.h"
#include "GOColor.h"
#include "GOContentInterpreter.h"
#include "GOFontResource.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVColorRemapData.h"
#include "GOVDocModelAccess.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
using T = GOColorSpaceResource;

// The settings table at the end pairs each key with a field, so every setting needs a number of
// its own.
enum ColorTypeSettingsKey : long { kKeyScope = 1, kKeyKind = 2, kKeyImages = 3, kKeyPainted = 4, kKeyICC = 5 };

// Only the /Subtype in the attributes tells NChannel from other DeviceN colour. A DeviceN space
// without it matches none of the kinds in OwnSpaceIsKind.
bool IsNChannel(const GOColorSpaceResource& space) {
    if (space.GetType() != T::eDeviceN) return false;
    QPDFObjectHandle attributes = space.GetAttributes();
    return attributes.isDictionary() && attributes.getKey("/Subtype").isName() &&
           attributes.getKey("/Subtype").getName() == "/NChannel";
}

// The device kind whose number of components an ICC-based space has.
bool ICCCountsAs(const GOColorSpaceResource& space, long kind) {
    // The count alone decides and the profile is not read: any ICC-based space with 3 components
    // counts as RGB, whatever its profile describes.
    const int n = space.GetNumComponents();
    return (kind == GOVCheckColorType::kRGB && n == 3) || (kind == GOVCheckColorType::kCMYK && n == 4) ||
           (kind == GOVCheckColorType::kGray && n == 1);
}

// Looks at the space itself only; SpaceIsKind adds the base of an Indexed space. includeICC widens
// just the RGB, CMYK and gray kinds: an ICC-based space with 4 components is then kCMYK, but it is
// not kDeviceColor with either setting.
bool OwnSpaceIsKind(const GOColorSpaceResource& space, long kind, bool includeICC) {
    switch (kind) {
        case GOVCheckColorType::kRGB:
            return space.GetType() == T::eDeviceRGB ||
                   (includeICC && space.GetType() == T::eICCBased && ICCCountsAs(space, kind));
        case GOVCheckColorType::kCMYK:
            return space.GetType() == T::eDeviceCMYK ||
                   (includeICC && space.GetType() == T::eICCBased && ICCCountsAs(space, kind));
        case GOVCheckColorType::kGray:
            return space.GetType() == T::eDeviceGray ||
                   (includeICC && space.GetType() == T::eICCBased && ICCCountsAs(space, kind));
        case GOVCheckColorType::kIndexed:
            return space.GetType() == T::eIndexed;
        case GOVCheckColorType::kCalGray:
            return space.GetType() == T::eCalGray;
        case GOVCheckColorType::kCalRGB:
            return space.GetType() == T::eCalRGB;
        case GOVCheckColorType::kLab:
            return space.GetType() == T::eLab;
        case GOVCheckColorType::kICCBased:
            return space.GetType() == T::eICCBased;
        // The family name also takes in a Pattern space that has none of the three pattern types.
        case GOVCheckColorType::kPatternShading:
            return space.GetType() == T::eShadingPattern || space.GetType() == T::eColoredPattern ||
                   space.GetType() == T::eUncoloredPattern || space.GetFamilyName() == "Pattern";
        case GOVCheckColorType::kSeparation:
            return space.GetType() == T::eSeparation;
        case GOVCheckColorType::kNChannel:
            return IsNChannel(space);
        case GOVCheckColorType::kDeviceColor:
            return space.GetType() == T::eDeviceGray || space.GetType() == T::eDeviceRGB ||
                   space.GetType() == T::eDeviceCMYK;
        // Kinds overlap: with includeICC, an ICC-based space of 3 components is kRGB, kICCBased
        // and kDeviceIndependent at once.
        case GOVCheckColorType::kDeviceIndependent:
            return space.GetType() == T::eCalGray || space.GetType() == T::eCalRGB || space.GetType() == T::eLab ||
                   space.GetType() == T::eICCBased;
        // The impure kinds end here too, as a space alone cannot answer them; ColorIsKind handles
        // them before it asks about the space.
        default:
            return false;
    }
}

// These kinds depend on the component values of a colour, so they cannot be asked of an image or
// shading, of which only the space is looked at.
bool IsSpecialKind(long kind) {
    return kind == GOVCheckColorType::kImpureGray || kind == GOVCheckColorType::kImpureBlack;
}

// Keeps each name once, in the order found. Spaces that differ but share a short name become one
// entry.
void AddName(std::vector<GString>& names, const GOColorSpaceResource& space) {
    const GString name = GOColorSpaceSupport::GetShortColorSpaceName(space, true);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}
}  // namespace

namespace {
// The painted kind of each concrete class, by the index of its class bit; kUntold for bits
// that name no concrete content class.
constexpr int kUntold = -1;
// The index is the position of the class bit, so a class with the bit 1 << 5 has its kind in
// kind[5]; 32 entries cover one word of the object type.
struct PaintedKindTable {
    int kind[32];
    constexpr PaintedKindTable() : kind() {
        // Must come before the rows are entered: an entry left at zero differs from kUntold and
        // would be returned as a real kind.
        for (int& k : kind) k = kUntold;
        const std::pair<uint32_t, GOVPaintedKind> rows[] = {
            {GOClassBits::kText, GOVPaintedKind::kText},
            {GOClassBits::kPath, GOVPaintedKind::kPath},
            {GOClassBits::kImageXObject, GOVPaintedKind::kImage},
            {GOClassBits::kInlineImage, GOVPaintedKind::kImage},
            {GOClassBits::kForm, GOVPaintedKind::kForm},
            {GOClassBits::kShading, GOVPaintedKind::kShading},
            {GOClassBits::kClipText, GOVPaintedKind::kElement},
            {GOClassBits::kClipPath, GOVPaintedKind::kElement},
            {GOClassBits::kInlinePS, GOVPaintedKind::kElement},
            {GOClassBits::kPSXObject, GOVPaintedKind::kElement},
            {GOClassBits::kUnknownObject, GOVPaintedKind::kElement},
            {GOClassBits::kPageContent, GOVPaintedKind::kNothing},
            {GOClassBits::kFormContent, GOVPaintedKind::kNothing},
            {GOClassBits::kTextClippingGroup, GOVPaintedKind::kNothing},
            {GOClassBits::kMarkedContentPoint, GOVPaintedKind::kNothing},
            {GOClassBits::kRawOperator, GOVPaintedKind::kNothing},
        };
        for (const auto& [bit, painted] : rows) {
            // Counts up to the lowest set bit, so 0x08 gives 3, the same index __builtin_ctz gives
            // at lookup. The table is a compile-time constant, so a row without any bit fails to
            // compile instead of looping on.
            int index = 0;
            while (!(bit >> index & 1u)) ++index;
            kind[index] = static_cast<int>(painted);
        }
    }
};
constexpr PaintedKindTable kPaintedKinds;
}  // namespace

// Callers cast statically by this answer, as GOVPaintedColors does, so a kind must agree with the
// C++ class of the object.
GOVPaintedKind GOVPaintedKindOf(const GOContentObject& object) {
    // Checks ask this of every object many times: a concrete class (one bit of the first word)
    // is told by a table.
    const GOObjectType type = object.GetObjectType();
    const uint32_t bits = type.GetWord(0);
    // bits & (bits - 1) clears the lowest set bit and leaves zero only if it was the sole one:
    // 0x08 & 0x07 is 0, but 0x0C & 0x0B is 0x08, which goes on to the casts. The test for zero is
    // needed because __builtin_ctz is undefined there.
    if (!type.GetWord(1) && !type.GetWord(2) && bits != 0 && (bits & (bits - 1)) == 0) {
        const int kind = kPaintedKinds.kind[__builtin_ctz(bits)];
        if (kind != kUntold) return static_cast<GOVPaintedKind>(kind);
    }
    // A class the bits do not tell: by its C++ class.
    if (dynamic_cast<const GOForm*>(&object)) return GOVPaintedKind::kForm;
    if (dynamic_cast<const GOImageInterface*>(&object)) return GOVPaintedKind::kImage;
    if (dynamic_cast<const GOShading*>(&object)) return GOVPaintedKind::kShading;
    if (dynamic_cast<const GOPath*>(&object)) return GOVPaintedKind::kPath;
    if (dynamic_cast<const GOText*>(&object)) return GOVPaintedKind::kText;
    // Must stay after the tests above: paths, texts and images are elements too and would
    // otherwise be told as plain elements.
    if (dynamic_cast<const GOElement*>(&object)) return GOVPaintedKind::kElement;
    return GOVPaintedKind::kNothing;
}

// Both flags are cleared first, so a case sets only what applies. Forms, shadings and the
// remaining kinds leave both false, as does an image that is not a mask, since its colour comes
// from its samples.
void GOVPaintedColors(const GOElement& element, bool& fill, bool& stroke) {
    fill = stroke = false;
    switch (GOVPaintedKindOf(element)) {
        case GOVPaintedKind::kPath: {
            const auto& path = static_cast<const GOPath&>(element);
            fill = path.IsFilled();
            stroke = path.IsStroked();
            return;
        }
        case GOVPaintedKind::kText: {
            const int mode = element.GetGraphicState().GetTextRenderMode();
            // The rendering mode does not say how the glyphs of a Type 3 font paint (invisible
            // text aside): their procedures do, judged with their own content. The text's fill
            // colour counts, as the colour that glyphs without one of their own fill with.
            const auto& font = static_cast<const GOText&>(element).GetFont();
            if (font && font->GetType() == GOFontResource::eType3) {
                fill = mode != 3 && mode != 7;
                return;
            }
            // Modes 4 to 6 paint like 0 to 2 and also add to the clipping path; 3 and 7 paint
            // nothing. Mode 2 therefore sets both flags, mode 5 only the stroke.
            fill = mode == 0 || mode == 2 || mode == 4 || mode == 6;
            stroke = mode == 1 || mode == 2 || mode == 5 || mode == 6;
            return;
        }
        case GOVPaintedKind::kImage:
            fill = static_cast<const GOImageInterface&>(element).IsImageMask();
            return;
        default:
            return;
    }
}

// The pointers lead into the element's graphic state, so they must not outlive it. Fill comes
// before stroke, and the list is empty when nothing is painted with either.
std::vector<const GOColorSpec*> GOVPaintedColorSpecs(const GOElement& element) {
    bool fill = false, stroke = false;
    GOVPaintedColors(element, fill, stroke);
    const GOGraphicState& state = element.GetGraphicState();
    std::vector<const GOColorSpec*> colors;
    if (fill) colors.push_back(&state.GetFillColor());
    if (stroke) colors.push_back(&state.GetStrokeColor());
    return colors;
}

// The separator is added only once there is text before it: "A" and "B" give "A, B", and an empty
// list gives an empty string.
std::string GOVJoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// Each of the normal, rollover and down entries may be a stream or a dictionary with one stream
// per state. A missing entry reads as null, is neither, and adds nothing.
std::vector<QPDFObjectHandle> GOVAppearanceStreams(GOAnnotation& annotation) {
    std::vector<QPDFObjectHandle> streams;
    const GADict appearances = annotation.GetAppearanceDict();
    if (!appearances.IsValid()) return streams;
    // States and entries may share one stream. It is recognised by its object number and
    // generation and listed once, so its content is not judged twice.
    auto add = [&](QPDFObjectHandle stream) {
        for (const QPDFObjectHandle& s : streams)
            if (s.isIndirect() && s.getObjGen() == stream.getObjGen()) return;
        streams.push_back(stream);
    };
    for (const char* kind : {"/N", "/R", "/D"}) {
        QPDFObjectHandle entry = appearances.GetHandle().getKey(kind);
        if (entry.isStream())
            add(entry);
        else if (entry.isDictionary())
            for (const std::string& state : entry.getKeys())
                if (entry.getKey(state).isStream()) add(entry.getKey(state));
    }
    return streams;
}

// fIncludeICC is not an argument; it keeps its own default unless the settings change it.
GOVCheckColorType::GOVCheckColorType(long scope, long kind, bool includeImages, bool paintedOnly)
    : GOVDefaultCheck(kGOVActionCheckColorType, 1, kStrTitleCheckColorType),
      fScope(scope),
      fKind(kind),
      fIncludeImages(includeImages),
      fPaintedOnly(paintedOnly) {}

// Relies on the string ids of the kinds following kStrColorTypeUsed in the order of the kind
// numbers, so both must be changed together. A kind outside kRGB to kNChannel, such as an unknown
// one, gets the general message.
long GOVCheckColorType::MessageID(long kind) {
    return long(kStrColorTypeUsed) + (kind >= kRGB && kind <= kNChannel ? kind : 0);
}

// Indexed colour over DeviceRGB is thus both kIndexed and kRGB. Only Indexed is looked through: a
// Separation space with a CMYK alternate is not kCMYK.
bool GOVCheckColorType::SpaceIsKind(const GOColorSpaceResource& space, long kind, bool includeICC) {
    if (OwnSpaceIsKind(space, kind, includeICC)) return true;
    // Indexed colour is also colour of its base space.
    if (space.GetType() == T::eIndexed && space.GetBaseSpace() && kind != kIndexed)
        return OwnSpaceIsKind(*space.GetBaseSpace(), kind, includeICC);
    return false;
}

// The impure kinds go first because they need the values; SpaceIsKind would answer false for them.
// A colour without a space is of no kind.
bool GOVCheckColorType::ColorIsKind(const GOColorSpec& color, long kind, bool includeICC) {
    const auto& space = color.GetColorSpace();
    if (!space) return false;
    if (kind == kImpureGray) return GOVColorRemapData::IsImpureGray(*space, color.GetValues(), includeICC);
    if (kind == kImpureBlack) return GOVColorRemapData::IsImpureBlack(*space, color.GetValues(), includeICC);
    return SpaceIsKind(*space, kind, includeICC);
}

// Appends to the caller's list, which lets the annotation visit gather the names of many objects
// before it reports.
void GOVCheckColorType::AddMatches(const GOContentObject& object, std::vector<GString>& names) const {
    // The older scopes: images and shadings alone, or the graphic state's colours alone.
    const bool images = fScope == kScopeImages || (fScope != kScopeGraphicState && fIncludeImages);
    if (fScope == kScopeImages) {
        if (IsSpecialKind(fKind)) return;
        if (auto* shading = dynamic_cast<const GOShading*>(&object)) {
            // A shading is of this kind by its nature, whatever space it has, so the space is not
            // asked for.
            if (fKind == kPatternShading)
                names.push_back(GString("Shading"));
            else if (shading->GetColorSpace() && SpaceIsKind(*shading->GetColorSpace(), fKind, fIncludeICC))
                AddName(names, *shading->GetColorSpace());
        } else if (auto* image = dynamic_cast<const GOImageInterface*>(&object)) {
            if (!image->IsImageMask() && image->GetColorSpace() &&
                SpaceIsKind(*image->GetColorSpace(), fKind, fIncludeICC))
                AddName(names, *image->GetColorSpace());
        }
        return;
    }
    if (images && !IsSpecialKind(fKind)) {
        if (auto* shading = dynamic_cast<const GOShading*>(&object)) {
            if (fKind == kPatternShading)
                names.push_back(GString("Shading"));
            else if (shading->GetColorSpace() && SpaceIsKind(*shading->GetColorSpace(), fKind, fIncludeICC))
                AddName(names, *shading->GetColorSpace());
            // A shading paints with its own space, so the colours of the graphic state have no
            // say.
            return;
        }
        // Does not return as a shading does: an image mask must still be judged by the fill colour
        // below.
        if (auto* image = dynamic_cast<const GOImageInterface*>(&object))
            if (!image->IsImageMask() && image->GetColorSpace() &&
                SpaceIsKind(*image->GetColorSpace(), fKind, fIncludeICC))
                AddName(names, *image->GetColorSpace());
    }
    auto* element = dynamic_cast<const GOElement*>(&object);
    // Without this, a form would be judged by both colours of its graphic state when fPaintedOnly
    // is off, since both flags start true.
    if (!element || dynamic_cast<const GOShading*>(&object) || dynamic_cast<const GOForm*>(&object)) return;
    // With fPaintedOnly off, colours count when merely set: a path that is only filled still
    // matches kRGB through an RGB stroke colour. With it on, that stroke colour is ignored.
    bool fill = true, stroke = true;
    if (fPaintedOnly)
        GOVPaintedColors(*element, fill, stroke);
    else if (auto* image = dynamic_cast<const GOImageInterface*>(&object)) {
        // An image paints with a colour of the graphic state only as a mask.
        fill = image->IsImageMask();
        stroke = false;
    }
    const GOGraphicState& state = element->GetGraphicState();
    for (const GOColorSpec* color :
         {fill ? &state.GetFillColor() : nullptr, stroke ? &state.GetStrokeColor() : nullptr}) {
        if (!color || !color->GetColorSpace() || !ColorIsKind(*color, fKind, fIncludeICC)) continue;
        AddName(names, *color->GetColorSpace());
    }
    // The spaces of the shadings that shading patterns paint with.
    if (images && fKind != kPatternShading && !IsSpecialKind(fKind)) {
        // The loop above sees only the pattern space of such a colour. Here a fill with a shading
        // pattern whose shading is in DeviceCMYK also matches kCMYK.
        for (const GOColorSpec* color :
             {fill ? &state.GetFillColor() : nullptr, stroke ? &state.GetStrokeColor() : nullptr}) {
            if (!color) continue;
            QPDFObjectHandle shading = color->GetPatternShading();
            if (!shading.isInitialized() || shading.isNull()) continue;
            // Mesh shadings are streams with their entries in the stream dictionary; the other
            // types are plain dictionaries.
            QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
            if (!dict.isDictionary()) continue;
            try {
                auto space = GOColorSpaceResource::Create(dict.getKey("/ColorSpace"));
                if (space && SpaceIsKind(*space, fKind, fIncludeICC)) AddName(names, *space);
            } catch (const GException&) {
                // A shading without a readable space has no colour of any kind.
            }
        }
    }
}

std::vector<GString> GOVCheckColorType::MatchingSpaces(const GOContentObject& object) const {
    std::vector<GString> names;
    AddMatches(object, names);
    return names;
}

void GOVCheckColorType::LogConfiguration() {
    // The value name must be the one ReportNames fills in, or the message would lack its text.
    GOVNewConfiguration(*this, int32_t(MessageID(fKind)), {"ColorSpace"});
}

// Called once per visited object or annotation, so either gets at most one message, and none when
// nothing matched.
void GOVCheckColorType::ReportNames(const std::vector<GString>& names) {
    if (names.empty()) return;
    GString joined;
    for (const GString& name : names) {
        if (!joined.IsEmpty()) joined += GString(", ");
        joined += name;
    }
    GrNamedValues values;
    GrSetNamedValue(values, "ColorSpace", GrValue(joined));
    LogCurrentObject(values);
}

// Scopes other than these three are left alone here; kScopeAnnotations is served by the visit of
// annotations.
void GOVCheckColorType::Visit(GOContentObject& object) {
    if (fScope != kScopeContent && fScope != kScopeGraphicState && fScope != kScopeImages) return;
    ReportNames(MatchingSpaces(object));
}

// All appearances go into one list. Each is taken from the page's content if it is there with its
// content, and otherwise interpreted from its stream.
void GOVCheckColorType::Visit(GOAnnotation& annotation) {
    if (fScope != kScopeAnnotations) return;
    // A printed annotation's normal appearance is part of the page's content as the run read
    // it, and changes of the visitors before this one (a colour fix among them) are made
    // there and written into the stream only when the page is done: it is judged as it is now.
    std::map<QPDFObjGen, const GOForm*> shownAsContent;
    // Without a run scope or page content the map stays empty and every stream is interpreted. If
    // two appearances share a stream, emplace keeps the first form. The pointers belong to the
    // page content and are used only during this visit.
    if (GOVRunScope* scope = GetRunScope())
        if (GOPageContent* content = scope->GetObjects().GetPageContent())
            for (size_t i = 0; i < content->GetAppearanceCount(); ++i)
                if (const GOForm* form = content->GetAppearance(i); form && form->GetStream().isIndirect())
                    shownAsContent.emplace(form->GetStream().getObjGen(), form);
    std::vector<GString> names;
    for (QPDFObjectHandle stream : GOVAppearanceStreams(annotation)) {
        auto shown = stream.isIndirect() ? shownAsContent.find(stream.getObjGen()) : shownAsContent.end();
        if (shown != shownAsContent.end() && shown->second->GetContent()) {
            std::vector<GOContentObject*> objects;
            GOVDocModelAccess::FlattenContent(*shown->second->GetContent(), objects);
            for (GOContentObject* object : objects) AddMatches(*object, names);
            continue;
        }
        try {
            // The form must live until the loop over its objects ends, as the flattened list only
            // points into its content.
            GOForm form(GOGraphicState::GetDefault(), stream, std::string());
            GOContentInterpreter().InterpretForm(form, QPDFObjectHandle());
            if (!form.GetContent()) continue;
            std::vector<GOContentObject*> objects;
            GOVDocModelAccess::FlattenContent(*form.GetContent(), objects);
            for (GOContentObject* object : objects) AddMatches(*object, names);
        } catch (const GException&) {
            // An appearance that cannot be read shows no colour; the other appearances count.
        } catch (const std::exception&) {
        }
    }
    ReportNames(names);
}

// Ties each key to its field and setting name. Despite its name, the last setting also decides
// whether ICC-based spaces count for the plain RGB, CMYK and gray kinds, since AddMatches passes
// it to every test.
GOV_DEFINE_SETTINGS_TABLE(GOVCheckColorType, GOVField<&GOVCheckColorType::fScope>(kKeyScope, "Scope"),
                          GOVField<&GOVCheckColorType::fKind>(kKeyKind, "ColorKind"),
                          GOVField<&GOVCheckColorType::fIncludeImages>(kKeyImages, "IncludeImages"),
                          GOVField<&GOVCheckColorType::fPaintedOnly>(kKeyPainted, "PaintedOnly"),
                          GOVField<&GOVCheckColorType::fIncludeICC>(kKeyICC, "SpecialColorRangeIncludesICC"))
