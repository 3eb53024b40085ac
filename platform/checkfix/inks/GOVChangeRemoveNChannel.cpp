/*
 * Turns NChannel colour spaces into DeviceN by editing their attributes dictionaries in place.
 * Visit gathers the spaces of one object according to the kinds mask and passes them to Change,
 * directly or through ChangeShading. Change unwraps Indexed and Pattern spaces until it meets a
 * DeviceN space, which MakeDeviceN then edits. The names of the changed spaces collect in one
 * string, so an object gets a single change finding however many of its spaces were changed.
 */
#include "GOVChangeRemoveNChannel.h"

#include "GADoc.h"
#include "GException.h"
#include "GOColor.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOVCheckColorType.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
using T = GOColorSpaceResource;

void AddName(GString& names, const GOColorSpaceResource& space) {
    if (!names.IsEmpty()) names += GString(", ");
    names += GOColorSpaceSupport::GetShortColorSpaceName(space, true);
}
}  // namespace

GOVChangeRemoveNChannel::GOVChangeRemoveNChannel(long objectKinds)
    : GOVFailureLoggingFix(kGOVActionChangeRemoveNChannel, 1, kStrTitleChangeRemoveNChannel, kGOVFixFindings),
      fKinds(objectKinds) {}

void GOVChangeRemoveNChannel::LogConfiguration() {
    GOVNewConfiguration(*this, kStrNChannelRemoved, {"ColorSpace"});
}

bool GOVChangeRemoveNChannel::MakeDeviceN(const GOColorSpaceResource& space) {
    if (!GOVCheckColorType::SpaceIsKind(space, GOVCheckColorType::kNChannel, false) || space.GetType() != T::eDeviceN)
        return false;
    QPDFObjectHandle object = space.GetObject();
    // A DeviceN array holds the family name, the colorant names, the alternate space, the tint
    // transform and then the attributes, so the dictionary is item 4 and the array needs at least
    // 5 items. Callers must expect the exception; Visit turns it into a failure finding.
    if (!object.isArray() || object.getArrayNItems() < 5 || !object.getArrayItem(4).isDictionary())
        throw GException(kGErrBadArgument, GString("the NChannel space has no attributes dictionary"));
    QPDFObjectHandle attributes = object.getArrayItem(4);
    // A QPDFObjectHandle refers to the object and does not copy it, so this edits the document's
    // own dictionary, and every space that shares the dictionary changes with it.
    attributes.replaceKey("/Subtype", QPDFObjectHandle::newName("/DeviceN"));
    // A direct dictionary may have no owning QPDF, in which case the array is asked for its owner.
    // When neither has one, no document is marked as changed.
    if (QPDF* owner = attributes.getOwningQPDF() ? attributes.getOwningQPDF() : object.getOwningQPDF())
        GADoc::FromQPDF(owner).SetDirty();
    return true;
}

bool GOVChangeRemoveNChannel::Change(const GOColorSpaceResource& space, GString& names) {
    if (space.GetType() == T::eDeviceN) {
        if (!MakeDeviceN(space)) return false;
        AddName(names, space);
        return true;
    }
    // An Indexed space over an NChannel base is handled by recursing into the base, so the name
    // logged is that of the base and not of the Indexed space. A Pattern space without a base has
    // nothing to change and falls through to false.
    if ((space.GetType() == T::eIndexed || space.GetFamilyName() == "Pattern") && space.GetBaseSpace())
        return Change(*space.GetBaseSpace(), names);
    return false;
}

bool GOVChangeRemoveNChannel::ChangeShading(QPDFObjectHandle shading, GString& names) {
    if (!shading.isInitialized() || (!shading.isDictionary() && !shading.isStream())) return false;
    // Mesh shadings are streams and keep /ColorSpace in the stream dictionary; the other shading
    // types are plain dictionaries.
    QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
    std::shared_ptr<GOColorSpaceResource> space;
    try {
        space = GOColorSpaceResource::Create(dict.getKey("/ColorSpace"));
    } catch (const GException&) {
        return false;  // a shading without a readable space has no NChannel colour
    }
    return space && Change(*space, names);
}

void GOVChangeRemoveNChannel::Visit(GOContentObject& object) {
    GString names;
    bool changed = false;
    try {
        if (fKinds & kImages)
            if (auto* image = dynamic_cast<GOImageInterface*>(&object))
                if (!image->IsImageMask() && image->GetColorSpace()) changed |= Change(*image->GetColorSpace(), names);
        if (fKinds & kContentColors) {
            if (auto* shading = dynamic_cast<GOShading*>(&object)) {
                changed |= ChangeShading(shading->GetShading(), names);
            } else if (auto* element = dynamic_cast<GOElement*>(&object)) {
                // Forms are left out here because the content inside them is visited as objects of
                // its own.
                if (!dynamic_cast<GOForm*>(&object)) {
                    const GOGraphicState& state = element->GetGraphicState();
                    for (const GOColorSpec* color : {&state.GetFillColor(), &state.GetStrokeColor()}) {
                        if (!color->GetColorSpace()) continue;
                        changed |= Change(*color->GetColorSpace(), names);
                        // A shading pattern keeps its colour space in the shading and not in the
                        // Pattern space, so the call above does not reach it. For a colour without
                        // a pattern shading, ChangeShading returns false.
                        changed |= ChangeShading(color->GetPatternShading(), names);
                    }
                }
            }
        }
    } catch (const GException& e) {
        GrNamedValues values;
        GrSetNamedValue(values, "Reason", GrValue(e.GetDescription()));
        GOVLogFixFailure(*this, fFailure, kStrNChannelNotRemoved, values);
    } catch (const std::exception& e) {
        // qpdf reports its errors as standard exceptions, which end in the same failure finding as
        // a GException.
        GrNamedValues values;
        GrSetNamedValue(values, "Reason", GrValue(GString(e.what())));
        GOVLogFixFailure(*this, fFailure, kStrNChannelNotRemoved, values);
    }
    // An exception skips the object's remaining spaces but keeps what was already done. If the
    // fill space is changed and the stroke space then throws, the object gets both a failure and a
    // change finding, the latter naming only the fill space.
    if (!changed) return;
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "ColorSpace", GrValue(names));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeRemoveNChannel, GOVField<&GOVChangeRemoveNChannel::fKinds>(1, nullptr))
