#pragma once
#include "GBuffer.h"
#include "GOVFamilies.h"
#include "GString.h"
#include "GOVFamilyDeclarations.h"

class GODocument;
class GrRecordConfiguration;

// The file identifier of the trailer's /ID: an array of two byte strings, the first fixed
// for the document's life (the permanent identifier), the second changed by every revision.
// Writers keep the first element when they save and renew the second.
class GOVDocumentIDSupport {
public:
    // The two elements; false (both empty) when the trailer holds no array of two
    // non-empty strings.
    static bool GetID(const GODocument& document, GBuffer& permanent, GBuffer& changing);
    // Sixteen new bytes, unique for the document and the moment (an MD5 digest of random
    // bytes, the time and what the document is).
    static GBuffer NewIDBytes(const GODocument& document);
    // Writes /ID [permanent changing] into the trailer.
    static void SetID(GODocument& document, const GBuffer& permanent, const GBuffer& changing);
    // The permanent identifier, made and written when the trailer has none.
    static GBuffer EnsurePermanentID(GODocument& document);
    // The bytes as a UUID URI ("uuid:" and 8-4-4-4-12 lower-case hex digits); bytes that are
    // not sixteen long are digested to sixteen first.
    static GString AsUUID(const GBuffer& bytes);
};

// Reports the document when its trailer has no valid /ID (an array of two non-empty strings).
// Logs "Problem".
class GOVCheckDocumentID : public GOVDefaultCheck {
public:
    GOVCheckDocumentID();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckDocumentID)
    void Visit(GODocument& document) override;
};

// Gives the selected document a valid trailer /ID: a missing or broken one is made new,
// an existing one keeps its permanent part and gets a new changing part. Logs "OldID" and
// "NewID" (hex of the first element).
class GOVChangeDocumentID : public GOVDocumentChange {
public:
    GOVChangeDocumentID();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeDocumentID)
    void Visit(GODocument& document) override;
    // It writes the trailer's /ID only.
    bool ChangesNoPageContent() const override { return true; }
};
