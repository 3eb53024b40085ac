/*
 * Turns the /OPI dictionary of an XObject stream into a snapshot that can be queried and edited,
 * then merges the edits back. Read fills one slot per version, the setters only change flags and
 * the name in that snapshot, and WriteTo acts on those flags, so untouched entries stay as they
 * are. The slots keep handles to the document's own dictionaries, so GetEntry reads the document
 * and not a name that SetFileName has just set.
 */
#include "XAOpiInfo.h"

#include <qpdf/QPDF.hh>

#include "GOForm.h"
#include "GOImage.h"
#include "GOVCheckColorType.h"

namespace {
// The file a version dictionary names: /F as a string, or a file specification's /UF or /F.
std::string FileOf(QPDFObjectHandle versionDict) {
    if (!versionDict.isDictionary()) return std::string();
    QPDFObjectHandle spec = versionDict.getKey("/F");
    if (spec.isString()) return spec.getUTF8Value();
    if (spec.isDictionary()) {
        // /UF is tried first, so it wins when a specification holds both names.
        for (const char* key : {"/UF", "/F"}) {
            QPDFObjectHandle name = spec.getKey(key);
            if (name.isString()) return name.getUTF8Value();
        }
    }
    return std::string();
}
}  // namespace

QPDFObjectHandle XAOpiInfo::XObjectStreamOf(GOContentObject& object) {
    // Asked of every object of every page: the kind comes from the class bits.
    const GOVPaintedKind kind = GOVPaintedKindOf(object);
    // An object of the image kind that is no GOImageXObject falls through to the uninitialized
    // handle.
    if (kind == GOVPaintedKind::kImage)
        if (auto* image = dynamic_cast<GOImageXObject*>(&object)) return image->GetStream();
    if (kind == GOVPaintedKind::kForm) return static_cast<GOForm&>(object).GetStream();
    // No handle at all (no stream): a null object would cost an allocation for every object.
    return QPDFObjectHandle();
}

bool XAOpiInfo::Read(QPDFObjectHandle stream, XAOpiInfo& out) {
    out = XAOpiInfo();
    if (!stream.isStream()) return false;
    QPDFObjectHandle opi = stream.getDict().getKey("/OPI");
    if (!opi.isDictionary()) return false;
    XAOpiInfo info;
    for (Version version : {kVersion13, kVersion20}) {
        if (!opi.hasKey(KeyOf(version))) continue;
        VersionData& data = info.fVersions[version];
        // The key alone makes a version present: a value that is no dictionary counts too, with an
        // empty file name.
        data.present = true;
        data.dict = opi.getKey(KeyOf(version));
        data.file = GString(FileOf(data.dict));
    }
    if (info.IsEmpty()) return false;
    out = info;
    return true;
}

XAOpiInfo::OpiType XAOpiInfo::GetType() const {
    if (Has(kVersion13) && Has(kVersion20)) return kOpi13And20;
    if (Has(kVersion20)) return kOpi20;
    if (Has(kVersion13)) return kOpi13;
    return kAnyOpi;
}

long XAOpiInfo::GetReportType() const {
    switch (GetType()) {
        case kOpi13And20:
            return 4300521;
        case kOpi20:
            return 4300520;
        // Also taken by an empty snapshot, so 4300519 tells something only while a version is
        // present.
        default:
            return 4300519;
    }
}

GString XAOpiInfo::GetFileName(Version version) const {
    return Has(version) ? fVersions[version].file : GString();
}

GString XAOpiInfo::GetFileName() const {
    return GetFileName(Has(kVersion20) ? kVersion20 : kVersion13);
}

GString XAOpiInfo::GetEntry(Version version, const char* key) const {
    QPDFObjectHandle dict = fVersions[version].dict;
    if (!Has(version) || !dict.isDictionary()) return GString();
    QPDFObjectHandle value = dict.getKey(std::string("/") + key);
    if (value.isString()) return GString(value.getUTF8Value());
    if (value.isName()) return GString(value.getName().substr(1));
    if (value.isNumber()) return GString(value.unparse());
    return GString();
}

bool XAOpiInfo::SetFileName(Version version, const GString& file) {
    if (!Has(version)) return false;
    VersionData& data = fVersions[version];
    // Naming the same file again raises no flag; going from a to b and back to a leaves it raised.
    if (data.file == file) return true;
    data.file = file;
    data.fileChanged = true;
    return true;
}

void XAOpiInfo::Remove(Version version) {
    VersionData& data = fVersions[version];
    // An absent version gets no removed flag, so dropping what was never there leaves IsChanged
    // false.
    if (!data.present) return;
    data.present = false;
    data.removed = true;
}

void XAOpiInfo::RemoveAll() {
    Remove(kVersion13);
    Remove(kVersion20);
}

bool XAOpiInfo::IsChanged() const {
    for (const VersionData& data : fVersions)
        if (data.removed || (data.present && data.fileChanged)) return true;
    return false;
}

bool XAOpiInfo::WriteTo(QPDFObjectHandle stream) const {
    if (!stream.isStream() || !IsChanged()) return false;
    QPDFObjectHandle streamDict = stream.getDict();
    QPDFObjectHandle opi = streamDict.getKey("/OPI");
    if (!opi.isDictionary()) return false;
    // With no version left the whole entry goes. When 1.3 and 2.0 were both read, removing just
    // 2.0 skips this and drops its key below.
    if (IsEmpty()) {
        streamDict.removeKey("/OPI");
        return true;
    }
    for (Version version : {kVersion13, kVersion20}) {
        const VersionData& data = fVersions[version];
        if (data.removed) {
            opi.removeKey(KeyOf(version));
            continue;
        }
        if (!data.present || !data.fileChanged) continue;
        QPDFObjectHandle versionDict = opi.getKey(KeyOf(version));
        if (!versionDict.isDictionary()) continue;
        QPDFObjectHandle name = QPDFObjectHandle::newUnicodeString(data.file.GetUTF8());
        QPDFObjectHandle spec = versionDict.getKey("/F");
        if (spec.isDictionary()) {
            // A file specification keeps its other entries; both of its names follow.
            spec.replaceKey("/F", name);
            // FileOf prefers /UF, so an old one left here would make the next Read return the old
            // name.
            if (spec.hasKey("/UF")) spec.replaceKey("/UF", name);
        } else {
            // Covers a plain string and a missing /F alike.
            versionDict.replaceKey("/F", name);
        }
    }
    return true;
}
