#include "GOVICCTagVisitors.h"

#include <functional>

#include <qpdf/QPDF.hh>

#include "GADict.h"
#include "GAStream.h"
#include "GException.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GOContent.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOVCheckColorType.h"
#include "GOImage.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVFixFailures.h"
#include "GOVICCProfileData.h"
#include "GLookupTable.h"
#include "GOVNewConfiguration.h"
#include "GOVObjectWalk.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
using T = GOColorSpaceResource;

enum ICCTagSettingsKey : long { kKeyType = 1, kKeyProfile = 2, kKeyState = 3, kKeyCompare = 4, kKeySpaceType = 5 };

void SaveProfile(GOVisitorSettings& settings, const GBuffer& data) {
    if (!data.IsEmpty()) settings.GetDict().Put(kKeyProfile, GAStream(settings.GetDoc(), data));
}

GBuffer LoadProfile(const GOVisitorSettings& settings) {
    GAObject object = settings.GetDict().Get(kKeyProfile);
    if (!object.IsStream()) return GBuffer();
    try {
        return GAStream(object).GetDecodedData(GAStream::kDecodeGeneralized);
    } catch (const GException&) {
        return GBuffer();
    }
}

// The ICC tag of a painted space: the space itself or the base of an Indexed space.
std::shared_ptr<GOColorSpaceResource> TagOf(const std::shared_ptr<GOColorSpaceResource>& space) {
    if (!space) return nullptr;
    if (space->GetType() == T::eICCBased) return space;
    if (space->GetType() == T::eIndexed && space->GetBaseSpace() && space->GetBaseSpace()->GetType() == T::eICCBased)
        return space->GetBaseSpace();
    return nullptr;
}

// The device (or Lab) space of a tag: the one its profile describes, else the one its
// number of components gives; null for a tag that fits neither.
std::shared_ptr<GOColorSpaceResource> DeviceSpaceOf(const GOColorSpaceResource& tag) {
    std::shared_ptr<GOColorSpaceResource> device = GOColorSupport::GetICCSpace(tag);
    if (device && device->GetNumComponents() == tag.GetNumComponents()) return device;
    switch (tag.GetNumComponents()) {
        case 1:
            return T::GetDeviceGray();
        case 3:
            return T::GetDeviceRGB();
        case 4:
            return T::GetDeviceCMYK();
        default:
            return nullptr;
    }
}

bool IsDamaged(const GOColorSpaceResource& tag) {
    std::shared_ptr<GOColorSpaceResource> device = GOColorSupport::GetICCSpace(tag);
    return !device || device->GetNumComponents() != tag.GetNumComponents();
}

// The colour-space code (0 grey, 1 RGB, 2 CMYK, 5 Lab; -1 other) of a tag.
long SpaceCode(const GOColorSpaceResource& tag) {
    std::shared_ptr<GOColorSpaceResource> device = DeviceSpaceOf(tag);
    static const std::pair<T::ColorSpaceType, long> kSpaceCodes[] = {
        {T::eDeviceGray, 0}, {T::eDeviceRGB, 1}, {T::eDeviceCMYK, 2}, {T::eLab, 5}};
    return device ? GLookup(kSpaceCodes, device->GetType(), -1) : -1;
}

// The colour-space code of a profile.
long SpaceCode(const GCICCProfile& profile) {
    switch (profile.GetICCColorSpace()) {
        case 2:
            return 0;
        case 3:
            return 1;
        case 4:
            return 2;
        case 8:
            return 5;
        default:
            return -1;
    }
}

GString Description(const GOColorSpaceResource& tag) {
    GString text;
    GOColorSupport::GetICCDescription(tag, text);
    return text;
}

// The document an object of a colour space lives in: its own, or that of an item of its array
// (the profile stream of [/ICCBased ...], the lookup stream of an Indexed space).
QPDF* OwnerOf(QPDFObjectHandle object) {
    if (QPDF* owner = object.getOwningQPDF()) return owner;
    if (object.isArray())
        for (QPDFObjectHandle item : object.aitems())
            if (QPDF* owner = OwnerOf(item)) return owner;
    return nullptr;
}

// The space `space` becomes when its tag is replaced: the tag's replacement for an ICC-based
// space; for an Indexed space over a tag, the same Indexed space (the same high value and
// lookup table) over the replacement, whose components the lookup entries then hold (the
// replacement has as many as the tag). Null when `replace` leaves the tag as it is. An
// Indexed space whose lookup is a stream keeps the stream only where `inlineImage` is false:
// an inline image's Indexed space holds its lookup as a string.
template <class Replace>
std::shared_ptr<GOColorSpaceResource> Replaced(const std::shared_ptr<GOColorSpaceResource>& space, Replace& replace,
                                               bool inlineImage = false) {
    if (!space) return nullptr;
    if (space->GetType() == T::eICCBased) return replace(*space);
    const std::shared_ptr<GOColorSpaceResource> tag = TagOf(space);
    if (!tag) return nullptr;
    const std::shared_ptr<GOColorSpaceResource> base = replace(*tag);
    if (!base) return nullptr;
    QPDFObjectHandle baseObject;
    if (base->IsDevice()) {
        baseObject = QPDFObjectHandle::newName("/" + base->GetFamilyName());
    } else {
        QPDF* owner = OwnerOf(space->GetObject());
        if (!owner || inlineImage) return nullptr;  // a stream cannot be named inside an inline image
        baseObject = GOVColorSpaceObjectFor(*owner, base->GetObject());
    }
    QPDFObjectHandle lookup;
    if (QPDFObjectHandle old = space->GetObject(); old.isArray() && old.getArrayNItems() == 4)
        lookup = old.getArrayItem(3);
    if (!lookup.isInitialized() || (!lookup.isString() && !lookup.isStream()) || (inlineImage && lookup.isStream()))
        lookup = QPDFObjectHandle::newString(space->GetLookup());
    return T::Create(QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/Indexed"), baseObject,
                                                 QPDFObjectHandle::newInteger(space->GetHiVal()), lookup}));
}

// Gives each painted colour of the object whose tag `replace` answers with a new space its
// new space, keeping the values: ICC-based spaces become the replacement, Indexed spaces over
// a tag the same Indexed space over the replacement. Fill and stroke colours change in the
// graphics state; images and shadings in their /ColorSpace entry (once each: an image stream
// or shading dictionary that other pages share changes for them too); inline images in their
// CS entry. Returns the changes as "old > new" texts; the tags left as they were (spaces the
// object paints with that are not its own, such as a form's group space, and inline images
// whose new space would need a stream) go to `unchangeable`.
template <class Replace>
std::vector<GString> ReplaceTags(GOContentObject& object,
                                 std::map<QPDFObjGen, std::shared_ptr<GOColorSpaceResource>>& doneImages,
                                 Replace replace, std::vector<GString>& unchangeable) {
    std::vector<GString> changes;
    auto note = [&](const GOColorSpaceResource& from, const GOColorSpaceResource& to) {
        changes.push_back(GOColorSpaceSupport::GetShortColorSpaceName(from, false) + GString(" > ") +
                          GOColorSpaceSupport::GetShortColorSpaceName(to, false));
    };
    auto left = [&](const GOColorSpaceResource& space) {
        unchangeable.push_back(GOColorSpaceSupport::GetShortColorSpaceName(space, false));
    };
    // The /ColorSpace entry of an image stream or shading dictionary, once per object.
    auto replaceEntry = [&](QPDFObjectHandle owner, const std::shared_ptr<GOColorSpaceResource>& space,
                            const std::function<void(const std::shared_ptr<GOColorSpaceResource>&)>& use) {
        if (!space || !TagOf(space) || !owner.isInitialized()) return;
        QPDFObjectHandle dict = owner.isStream() ? owner.getDict() : owner;
        if (!dict.isDictionary()) return;
        const bool shared = owner.isIndirect();
        if (shared) {
            auto done = doneImages.find(owner.getObjGen());
            if (done != doneImages.end()) {
                use(done->second);
                return;
            }
        }
        std::shared_ptr<GOColorSpaceResource> target = Replaced(space, replace);
        if (!target) {
            if (replace(*TagOf(space))) left(*space);
            return;
        }
        QPDF* pdf = owner.getOwningQPDF();
        if (!pdf) pdf = OwnerOf(space->GetObject());
        if (!pdf && !target->IsDevice()) {
            left(*space);
            return;
        }
        if (shared) doneImages[owner.getObjGen()] = target;
        dict.replaceKey("/ColorSpace", target->IsDevice() ? QPDFObjectHandle::newName("/" + target->GetFamilyName())
                                                          : GOVColorSpaceObjectFor(*pdf, target->GetObject()));
        if (pdf) GADoc::FromQPDF(pdf).SetDirty();
        note(*space, *target);
        use(target);
    };

    // Image masks paint with the fill colour (below).
    if (auto* image = dynamic_cast<GOImageXObject*>(&object); image && !image->IsImageMask()) {
        replaceEntry(image->GetStream(), image->GetColorSpace(),
                     [&](const std::shared_ptr<GOColorSpaceResource>& target) { image->SetColorSpace(target); });
        return changes;
    }
    if (auto* shading = dynamic_cast<GOShading*>(&object)) {
        replaceEntry(shading->GetShading(), shading->GetColorSpace(),
                     [&](const std::shared_ptr<GOColorSpaceResource>& target) { shading->SetColorSpace(target); });
        return changes;
    }
    if (auto* inlineImage = dynamic_cast<GOInlineImage*>(&object); inlineImage && !inlineImage->IsImageMask()) {
        const std::shared_ptr<GOColorSpaceResource> space = inlineImage->GetColorSpace();
        if (!space || !TagOf(space)) return changes;
        std::shared_ptr<GOColorSpaceResource> target = Replaced(space, replace, true);
        if (!target || (!target->IsDevice() && target->GetType() != T::eIndexed)) {
            if (replace(*TagOf(space))) left(*space);
            return changes;
        }
        QPDFObjectHandle entry;
        if (target->IsDevice()) {
            entry = QPDFObjectHandle::newName("/" + target->GetFamilyName());
        } else {
            entry = target->GetObject().shallowCopy();
            entry.setArrayItem(0, QPDFObjectHandle::newName("/I"));  // as inline images name it
        }
        inlineImage->SetEntry("ColorSpace", entry);
        inlineImage->SetColorSpace(target);
        note(*space, *target);
        return changes;
    }
    auto* element = dynamic_cast<GOElement*>(&object);
    if (!element) {
        // Spaces the object paints with that are not its own (a form's group space).
        for (const GOVPaintedSpace& painted : GOVPaintedSpaces(object)) {
            std::shared_ptr<GOColorSpaceResource> tag = TagOf(painted.space);
            if (tag && replace(*tag)) left(*painted.space);
        }
        return changes;
    }
    bool fill = false, stroke = false;
    GOVPaintedColors(*element, fill, stroke);
    const GOGraphicState& state = element->GetGraphicState();
    const GOColorSpec oldFill = state.GetFillColor(), oldStroke = state.GetStrokeColor();
    std::shared_ptr<GOColorSpaceResource> newFill = fill ? Replaced(oldFill.GetColorSpace(), replace) : nullptr;
    std::shared_ptr<GOColorSpaceResource> newStroke = stroke ? Replaced(oldStroke.GetColorSpace(), replace) : nullptr;
    if (!newFill && !newStroke) return changes;
    GOGraphicState& edit = element->EditGraphicState();
    if (newFill) {
        edit.SetFillColor(GOColorSpec(newFill, oldFill.GetValues()));
        note(*oldFill.GetColorSpace(), *newFill);
    }
    if (newStroke) {
        edit.SetStrokeColor(GOColorSpec(newStroke, oldStroke.GetValues()));
        note(*oldStroke.GetColorSpace(), *newStroke);
    }
    return changes;
}

void LogFailures(GOVisitorBase& visitor, GrRecordConfiguration*& failure, int32_t message,
                 const std::vector<GString>& unchangeable) {
    for (const GString& space : unchangeable) {
        GrNamedValues values;
        GrSetNamedValue(values, "ColorSpace", GrValue(space));
        GOVLogFixFailure(visitor, failure, message, values);
    }
}

void LogChanges(GOVisitorBase& visitor, const std::vector<GString>& changes) {
    if (changes.empty()) return;
    if (GOVRunScope* scope = visitor.GetRunScope()) scope->MarkChanged();
    GString text;
    for (size_t i = 0; i < changes.size(); ++i) text += (i ? GString(", ") : GString()) + changes[i];
    GrNamedValues values;
    GrSetNamedValue(values, "ColorSpace", GrValue(text));
    visitor.LogCurrentObject(values);
}
}  // namespace

// GOVCheckICCTag ----------------------------------------------------------------------------

GOVCheckICCTag::GOVCheckICCTag(CheckType type, const GCICCProfileRef& profile)
    : GOVContentCheck(kGOVActionCheckICCTag, 1, kStrTitleCheckICCTag),
      fType(type),
      fProfile(profile),
      fProfileData(GOVICCProfileBytes(profile)) {
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckICCTag::LogConfiguration() {
    const long message = fType == kDamaged        ? kStrICCTagDamaged
                         : fType == kNotReference ? kStrICCTagNotReference
                                                  : kStrICCTagged;
    GOVNewConfiguration(*this, message, {"ICCProfile"});
}

void GOVCheckICCTag::Visit(GOContentObject& object) {
    if (fType == kNotReference && (!fProfile || fProfileData.IsEmpty())) return;
    for (const GOVPaintedSpace& painted : GOVPaintedSpaces(object)) {
        std::shared_ptr<GOColorSpaceResource> tag = TagOf(painted.space);
        if (!tag) continue;
        bool report = false;
        switch (fType) {
            case kAnyTag:
                report = true;
                break;
            case kDamaged:
                report = IsDamaged(*tag);
                break;
            case kNotReference:
                report =
                    !IsDamaged(*tag) && SpaceCode(*tag) == SpaceCode(*fProfile) && !(tag->GetICCData() == fProfileData);
                break;
        }
        if (!report) continue;
        GrNamedValues values;
        GrSetNamedValue(values, "ICCProfile", GrValue(Description(*tag)));
        LogCurrentObject(values);
        return;  // one finding per object
    }
}

void GOVCheckICCTag::SaveSelf(GOVisitorSettings& settings) const {
    settings.GetDict().PutInteger(kKeyType, fType);
    SaveProfile(settings, fProfileData);
}

void GOVCheckICCTag::LoadSelf(const GOVisitorSettings& settings) {
    long type = fType;
    settings.GetDict().GetInteger(kKeyType, type);
    fType = CheckType(type);
    fProfileData = LoadProfile(settings);
    fProfile = GOVICCProfileFromBytes(fProfileData);
}

// GOVChangeRemoveICCTagColor ----------------------------------------------------------------

GOVChangeRemoveICCTagColor::GOVChangeRemoveICCTagColor(State state)
    : GOVFailureLoggingFix(kGOVActionChangeRemoveICCTagColor, 1, kStrTitleChangeRemoveICCTagColor, kGOVFixFindings),
      fState(state) {}

void GOVChangeRemoveICCTagColor::LogConfiguration() {
    GOVNewConfiguration(*this, kStrICCTagRemoved, {"ColorSpace"});
}

void GOVChangeRemoveICCTagColor::Visit(GOContentObject& object) {
    if (!RemovesTags()) return;
    std::vector<GString> unchangeable;
    try {
        LogChanges(*this, ReplaceTags(
                              object, fDoneImages, [](const GOColorSpaceResource& tag) { return DeviceSpaceOf(tag); },
                              unchangeable));
    } catch (const std::exception& e) {
        unchangeable.push_back(GString(e.what()));
    }
    LogFailures(*this, fFailure, kStrICCTagNotRemoved, unchangeable);
}

bool GOVChangeRemoveICCTagColor::ChangesNothingIn(GODocument& document) const {
    if (!RemovesTags()) return true;
    // A tag is an ICC-based space ([/ICCBased profile]), alone or as the base of an Indexed
    // space: where no object of the document names the family, there is none to remove. A
    // document that cannot be read so far may change.
    try {
        bool named = false;
        GOVWalkObjects(
            document.GetGADoc().GetQPDF(),
            [&](long long, QPDFObjectHandle& node) {
                if (!named && node.getName() == "/ICCBased") named = true;
            },
            GOVWalkKind::kNames);
        return !named;
    } catch (...) {
        return false;
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeRemoveICCTagColor, GOVField<&GOVChangeRemoveICCTagColor::fState>(kKeyState, nullptr))

// GOVChangeICCTagColor ----------------------------------------------------------------------

GOVChangeICCTagColor::GOVChangeICCTagColor(bool compareWithReference, State state)
    : GOVDefaultChange(kGOVActionChangeICCTagColor, 1, kStrTitleChangeICCTagColor, kGOVFixFindings),
      fCompare(compareWithReference),
      fState(state) {}

void GOVChangeICCTagColor::CreateColorSpace(const GCICCProfileRef& profile, long colorSpaceType) {
    fSpaceType = colorSpaceType;
    fProfile = profile;
    fProfileData = GOVICCProfileBytes(profile);
    fSpace = profile && SpaceCode(*profile) == colorSpaceType ? GOColorSupport::CreateGOICCSpace(*profile) : nullptr;
}

void GOVChangeICCTagColor::LogConfiguration() {
    GOVNewConfiguration(*this, kStrICCTagChanged, {"ColorSpace"});
}

bool GOVChangeICCTagColor::Concerns(const GOColorSpaceResource& tag) const {
    if (SpaceCode(tag) != fSpaceType || tag.GetNumComponents() != fSpace->GetNumComponents()) return false;
    return !fCompare || !(tag.GetICCData() == fProfileData);
}

void GOVChangeICCTagColor::Visit(GOContentObject& object) {
    if (fState != kChange || !fSpace) return;
    std::vector<GString> unchangeable;
    try {
        LogChanges(*this, ReplaceTags(
                              object, fDoneImages,
                              [this](const GOColorSpaceResource& tag) {
                                  return Concerns(tag) ? fSpace : std::shared_ptr<GOColorSpaceResource>();
                              },
                              unchangeable));
    } catch (const std::exception& e) {
        unchangeable.push_back(GString(e.what()));
    }
    LogFailures(*this, fFailure, kStrICCTagNotChanged, unchangeable);
}

void GOVChangeICCTagColor::SaveSelf(GOVisitorSettings& settings) const {
    settings.GetDict().PutInteger(kKeyState, fState);
    settings.GetDict().PutBoolean(kKeyCompare, fCompare);
    settings.GetDict().PutInteger(kKeySpaceType, fSpaceType);
    SaveProfile(settings, fProfileData);
}

void GOVChangeICCTagColor::LoadSelf(const GOVisitorSettings& settings) {
    long state = fState, spaceType = fSpaceType;
    settings.GetDict().GetInteger(kKeyState, state);
    settings.GetDict().GetBoolean(kKeyCompare, fCompare);
    settings.GetDict().GetInteger(kKeySpaceType, spaceType);
    fState = State(state);
    CreateColorSpace(GOVICCProfileFromBytes(LoadProfile(settings)), spaceType);
}
