/*
 * Finds which of three xmpMM properties a document's XMP packet lacks and can fill them in. A
 * check logs each one, a selection answers whether there are any, and a fix writes them; all three
 * rest on the same search, so they agree on what is missing. The fix collects its changes in one
 * edit of a packet copy, hands that copy to the document only after every step has succeeded, and
 * logs afterwards.
 */
#include "GOVXMPFileIdentifiers.h"

#include <cstring>

#include "GODocument.h"
#include "GOVDocumentID.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVXMPSupport.h"
#include "GrRecordConfiguration.h"

namespace {
// What ISO 15930-7 (PDF/X-4) asks of the packet: the document's identifier, its version and
// its rendition class. The identifier of the instance is not required.
const char* const kRequired[] = {"DocumentID", "VersionID", "RenditionClass"};

// A property that cannot be read and one with an empty value both count as absent, so an empty
// xmpMM:VersionID is reported and later filled in.
bool HasProperty(const GBuffer& packet, const char* name) {
    GString value;
    return GOVXMPSupport::GetProperty(packet, GOVXMPFileIdentifierSupport::kNsXMPMM, name, value) &&
           !value.GetUTF8().empty();
}
}  // namespace

const char* const GOVXMPFileIdentifierSupport::kNsXMPMM = "http://ns.adobe.com/xap/1.0/mm/";

// The result points at the string literals of kRequired, so the pointers outlive the call. The
// order of kRequired is kept, and the fix adds the properties in that order.
std::vector<const char*> GOVXMPFileIdentifierSupport::MissingProperties(const GODocument& document) {
    const GBuffer packet = document.GetXMPMetadata();
    std::vector<const char*> missing;
    for (const char* name : kRequired)
        if (!HasProperty(packet, name)) missing.push_back(name);
    return missing;
}

// GOVCheckXMPFileIdentifiers ------------------------------------------------------------------

GOVCheckXMPFileIdentifiers::GOVCheckXMPFileIdentifiers()
    : GOVDefaultCheck(kGOVActionCheckXMPFileIdentifiers, 1, kStrTitleCheckXMPFileIdentifiers) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckXMPFileIdentifiers, kStrXMPFileIdentifierMissing, "Property")

void GOVCheckXMPFileIdentifiers::Visit(GODocument& document) {
    for (const char* name : GOVXMPFileIdentifierSupport::MissingProperties(document)) {
        GrNamedValues values;
        GrSetNamedValue(values, "Property", GrValue(GString((std::string("xmpMM:") + name).c_str())));
        LogCurrentObject(values);
    }
}

// GOVSelectXMPFileIdentifiers -----------------------------------------------------------------

GOVSelectXMPFileIdentifiers::GOVSelectXMPFileIdentifiers()
    : GOVDefaultSelect(kGOVActionSelectXMPFileIdentifiers, 1, kStrTitleSelectXMPFileIdentifiers) {}

bool GOVSelectXMPFileIdentifiers::Select(GODocument& document) {
    return !GOVXMPFileIdentifierSupport::MissingProperties(document).empty();
}

// GOVChangeXMPFileIdentifiers -----------------------------------------------------------------

GOVChangeXMPFileIdentifiers::GOVChangeXMPFileIdentifiers()
    : GOVFailureLoggingFix(kGOVActionChangeXMPFileIdentifiers, 1, kStrTitleChangeXMPFileIdentifiers, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeXMPFileIdentifiers, kStrXMPFileIdentifierChanged, "Property", "NewValue")

void GOVChangeXMPFileIdentifiers::Visit(GODocument& document) {
    std::vector<const char*> missing = GOVXMPFileIdentifierSupport::MissingProperties(document);
    // This return also guarantees the insertion below one element to stand behind: {"VersionID"}
    // becomes {"VersionID", "InstanceID"}.
    if (missing.empty()) return;
    GBuffer packet = document.GetXMPMetadata();
    // A packet that is written anyway gets the instance's identifier too, as XMP recommends.
    if (!HasProperty(packet, "InstanceID")) missing.insert(missing.begin() + 1, "InstanceID");
    // Kept apart from missing because the log needs each value as it was generated; it is read
    // only after the packet has been stored.
    std::vector<std::pair<const char*, GString>> added;
    auto failed = [&](const char* name) {
        GrNamedValues values;
        GrSetNamedValue(values, "Property", GrValue(GString((std::string("xmpMM:") + name).c_str())));
        GOVLogFixFailure(*this, fFailure, kStrXMPFileIdentifierNotChanged, values);
    };
    // The properties go into the packet one after another and it is written once.
    GOVXMPEdit edit(packet);
    for (const char* name : missing) {
        GString value;
        if (std::strcmp(name, "DocumentID") == 0)
            value = GOVDocumentIDSupport::AsUUID(GOVDocumentIDSupport::EnsurePermanentID(document));
        else if (std::strcmp(name, "InstanceID") == 0)
            value = GOVDocumentIDSupport::AsUUID(GOVDocumentIDSupport::NewIDBytes(document));
        else if (std::strcmp(name, "VersionID") == 0)
            value = GString("1");
        else
            value = GString("default");
        // The edit works on the local copy, so returning here leaves the document's packet as it
        // was, even when earlier properties of this loop were set.
        if (!edit.SetProperty(GOVXMPFileIdentifierSupport::kNsXMPMM, "xmpMM", name, value, GOVXMPSupport::kSimple)) {
            failed(name);
            return;
        }
        added.emplace_back(name, value);
    }
    // Writing concerns the whole packet rather than one property, so the failure is logged once,
    // under the last name in the list.
    if (!edit.Write(packet)) {
        failed(missing.back());
        return;
    }
    document.SetXMPMetadata(packet);
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    // One log entry per property, made only now, so that nothing is reported as added when a later
    // property or the write failed.
    for (const auto& a : added) {
        GrNamedValues values;
        GrSetNamedValue(values, "Property", GrValue(GString((std::string("xmpMM:") + a.first).c_str())));
        GrSetNamedValue(values, "NewValue", GrValue(a.second));
        LogCurrentObject(values);
    }
}
