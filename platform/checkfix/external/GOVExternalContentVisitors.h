#pragma once
#include <set>
#include <utility>

#include "GOCheckFileSpecEnums.h"
#include "GOVStandardCheck.h"
#include "GOVFamilyDeclarations.h"

class GODocument;
class GOVRunScope;

// Reports every stream whose data lies outside the document: a stream dictionary with /F,
// /FFilter or /FDecodeParms. Logs "Object" and "Keys" (the keys found). The outside file is
// never read.
class GOVCheckExternalStreams : public GOVStandardDocumentCheck {
public:
    GOVCheckExternalStreams();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckExternalStreams)
    void Visit(GODocument& document) override;
};

// Takes the external data of streams out of the document: the keys /F, /FFilter and
// /FDecodeParms go, and the stream keeps the data it holds itself (its /Filter and
// /DecodeParms describe that data). A form XObject without data of its own is left empty
// (it draws nothing). An image XObject without data of its own cannot be mended: its uses in
// the page contents (also inside forms) are removed, so that no page draws an image without
// samples. Any other stream without data of its own is left as it was and logged as a fix
// failure. The outside file is never read.
class GOVChangeRemoveExternalStreams : public GOVContentVisitor<GOVStandardFix> {
public:
    GOVChangeRemoveExternalStreams();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeRemoveExternalStreams)
    void StartProcessing() override;
    void RunPage(GOVRunScope& scope) override;
    void EndVisit(GODocument& document) override;

private:
    // The image XObjects whose uses the pages lost.
    std::set<std::pair<int, int>> fImagesRemoved;
};

// Reports every reference XObject: a form XObject with a /Ref dictionary, which names the
// page of another file to stand for its content. Logs "Object" and "File".
class GOVCheckReferenceXObjects : public GOVStandardDocumentCheck {
public:
    GOVCheckReferenceXObjects();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckReferenceXObjects)
    void Visit(GODocument& document) override;
};

// Reports the file specifications of one type (GOCheckFileSpecEnums::FileSpecType) that
// break one rule of embedding (GOCheckFileSpecEnums::EmbeddedState); see
// GOCheckFileSpecEnums for the values. Logs "Object" and "File".
class GOVCheckFileSpecs : public GOVStandardDocumentCheck {
public:
    explicit GOVCheckFileSpecs(long fileSpecType = GOCheckFileSpecEnums::kFileSpecDictionary,
                               long embeddedState = GOCheckFileSpecEnums::kEmbeddingForbidden);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckFileSpecs)
    void Visit(GODocument& document) override;

private:
    long fFileSpecType;
    long fEmbeddedState;
};

// Reports file specifications of embedded files (with /EF) that lack /F or /UF, and, in a
// document that claims PDF/A-3 or later (pdfaid:part of its XMP), those that lack
// /AFRelationship. In any other document an embedded file must itself be a PDF/A-1 or
// PDF/A-2 file (ISO 19005-2 6.8): a PDF whose XMP identifies part 1 or 2; anything else is
// reported with the reason ("Reason"). Logs "Object", "File" and, for the keys, "Missing".
class GOVCheckFileSpecKeys : public GOVStandardDocumentCheck {
public:
    GOVCheckFileSpecKeys();
    GOV_DECLARE_LOGGING_CLONE(GOVCheckFileSpecKeys)
    void Visit(GODocument& document) override;
};

// Removes the selected PostScript from the page contents: PostScript XObjects drawn with Do
// (also form XObjects marked /Subtype2 /PS) and PostScript passed through with the PS
// operator, inside forms as well. With logging on, each removal is a finding (category
// "Fix"). The PostScript streams are left to go with the resources nothing uses any more.
class GOVRemovePSX : public GOVContentVisitor<GOVDefaultRemoveBase> {
public:
    GOVRemovePSX();
    GOV_DECLARE_LOGGING_CLONE(GOVRemovePSX)
    void RunPage(GOVRunScope& scope) override;
    // It takes objects out of the contents of the pages it works on, nothing else.
    bool ChangesOnlyPageContent() const override { return true; }
};

// Removes the PostScript that form XObjects carry for printing, their /PS entry (ISO 19005-1
// 6.2.5, ISO 19005-2 6.2.9.1). The form's own content, which viewers draw, stays as it is. A
// form of /Subtype2 /PS is PostScript itself and is left to GOVRemovePSX, which removes its
// uses. Each form changed is a finding (category "Fix") naming its object.
class GOVChangeRemoveFormPostScript : public GOVWholeDocumentChange {
public:
    GOVChangeRemoveFormPostScript();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeRemoveFormPostScript)
    void Visit(GODocument& document) override;
};
