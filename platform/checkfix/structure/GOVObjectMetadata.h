#pragma once
#include "GOVFamilies.h"

class GODocument;

// Removes the /Metadata streams of the selected document that do not parse as XML: the
// metadata attached to pages, images, forms, fonts and other objects, and, when
// objectsOnly is false, also the catalog's own packet. A stream that cannot be decoded
// counts as not parsing. Logs "Object" (the owner's object number, 0 for a direct owner) and
// "Owner" (the owner's /Type or "Catalog") per stream removed.
class GOVChangeRemoveNonWellFormedMetadata : public GOVWholeDocumentChange {
public:
    explicit GOVChangeRemoveNonWellFormedMetadata(bool objectsOnly = true);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeRemoveNonWellFormedMetadata)
    void Visit(GODocument& document) override;

    // Whether the stream's data parses as XML.
    static bool IsWellFormed(const class GAStream& stream);

private:
    bool fObjectsOnly;
};
