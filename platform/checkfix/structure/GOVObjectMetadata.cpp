/*
 * Strips metadata streams that do not parse, working on the whole document at once. Visit first
 * gathers the dictionaries of the document's dictionary and stream objects, then looks up the
 * metadata stream of each, asks IsWellFormed about it and drops the entry when the answer is no.
 * Each removal is reported to the change logger and then logged with its owner.
 */
#include "GOVObjectMetadata.h"

#include <libxml/tree.h>

#include "GADoc.h"
#include "GAStream.h"
#include "GODocument.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVStandardsAuxIDs.h"
#include "GOVXMPSupport.h"
#include "GOVisitorSettings.h"
#include "GlxParseSupport.h"
#include "GrRecordConfiguration.h"

GOVChangeRemoveNonWellFormedMetadata::GOVChangeRemoveNonWellFormedMetadata(bool objectsOnly)
    : GOVWholeDocumentChange(kGOVActionChangeRemoveNonWellFormedMetadata, 1, kStrTitleChangeRemoveNonWellFormedMetadata,
                             kGOVFixFindings),
      fObjectsOnly(objectsOnly) {}

bool GOVChangeRemoveNonWellFormedMetadata::IsWellFormed(const GAStream& stream) {
    if (!stream.CanDecode(GAStream::kDecodeSpecialized)) return false;
    GBuffer data;
    try {
        data = stream.GetDecodedData();
    } catch (...) {
        return false;
    }
    // Parsed as the XMP visitors parse packets (UTF-16 and UTF-32 packets included).
    return GOVXMPTree(data, GOVXMPTree::kReadOnly).IsValid();
}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeRemoveNonWellFormedMetadata, kStrObjectMetadataRemoved, "Object", "Owner")

void GOVChangeRemoveNonWellFormedMetadata::Visit(GODocument& document) {
    const GADoc doc = document.GetGADoc();
    const GADict catalog = doc.GetCatalog();
    // The owners are collected before anything is removed, so the removals in the second loop do
    // not alter the list of objects being walked.
    std::vector<GADict> owners;
    for (const GAObject& object : doc.GetAllObjects()) {
        if (object.IsDict() || object.IsStream())
            owners.push_back(object.IsStream() ? GAStream(object).GetDict() : GADict(object));
    }
    for (GADict& owner : owners) {
        GAStream metadata;
        if (!owner.GetStream("Metadata", metadata)) continue;
        const bool isCatalog = owner.IsEqual(catalog);
        // Decided before the parse, so the catalog's packet is not even decoded when only object
        // metadata is wanted.
        if (isCatalog && fObjectsOnly) continue;
        if (IsWellFormed(metadata)) continue;
        owner.Remove("Metadata");
        GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
        GName type;
        owner.GetName("Type", type);
        GrNamedValues values;
        GrSetNamedValue(values, "Object", GrValue(long(owner.IsIndirect() ? owner.GetObjNum() : 0)));
        // The catalog is logged as "Catalog" whatever its /Type entry holds.
        GrSetNamedValue(values, "Owner", GrValue(GString(isCatalog ? "Catalog" : type.Str().c_str())));
        LogCurrentObject(values);
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeRemoveNonWellFormedMetadata,
                          GOVField<&GOVChangeRemoveNonWellFormedMetadata::fObjectsOnly>(1, "ObjectsOnly"))
