#pragma once
#include <vector>

#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOVFamilyDeclarations.h"

class GODocument;
class GrRecordConfiguration;

// The file identifiers that ISO 15930-7 (PDF/X-4) requires of the document's XMP packet
// (namespace xmpMM): DocumentID, the identifier of the document over all its versions,
// VersionID and RenditionClass. (InstanceID, the identifier of this rendition, is not
// required.) A property counts as present when it holds a non-empty value.
class GOVXMPFileIdentifierSupport {
public:
    static const char* const kNsXMPMM;
    // The required properties the document lacks, in the order above (all of them when the
    // packet is missing or does not parse).
    static std::vector<const char*> MissingProperties(const GODocument& document);
};

// Reports each file identifier the document's XMP packet lacks. Logs "Property".
class GOVCheckXMPFileIdentifiers : public GOVDefaultCheck {
public:
    GOVCheckXMPFileIdentifiers();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckXMPFileIdentifiers)
    void Visit(GODocument& document) override;
};

// Selects the document when its XMP packet lacks a file identifier.
class GOVSelectXMPFileIdentifiers : public GOVDefaultSelect {
public:
    GOVSelectXMPFileIdentifiers();
    GOV_DECLARE_CLONE(GOVSelectXMPFileIdentifiers)
    bool Select(GODocument& document) override;
};

// Adds the file identifiers the selected document's XMP packet lacks (making a packet when
// the document has none): DocumentID from the permanent part of the trailer's /ID (made and
// written there when the trailer has none), so that both name the same document; VersionID
// "1"; RenditionClass "default"; and, in a packet it writes, a new InstanceID where there is
// none. Values present stay. Logs "Property"
// and "NewValue" per property added; a packet that does not parse is left alone and logged
// as a failure.
class GOVChangeXMPFileIdentifiers : public GOVFailureLoggingFix<GOVDocumentChange> {
public:
    GOVChangeXMPFileIdentifiers();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeXMPFileIdentifiers)
    void Visit(GODocument& document) override;
    // It writes the XMP packet (and the trailer's /ID) only.
    bool ChangesNoPageContent() const override { return true; }
};
