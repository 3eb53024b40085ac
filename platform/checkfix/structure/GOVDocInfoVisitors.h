#pragma once
#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOMetadataEnums.h"
#include "GString.h"
#include "GOVFamilyDeclarations.h"

class GrRecordConfiguration;

class GODocument;

// Checks, selections and changes of the document information texts.
//
// Info types (GOVCheckInfoString and GOVSelectByDocInfo): 1 Title, 2 Subject, 3 Author,
// 4 Keywords, 5 Producer, 6 Creator. Change codes (GOVChangeDocumentInfo) number the same
// entries differently: 0 Producer, 1 Title, 2 Subject, 3 Author, 4 Creator, 5 Keywords.
//
// The comparison text is a comma-separated list; each entry is trimmed, and an entry
// matches when the document's text contains it (a list with an empty entry matches every
// text, a list without entries matches nothing).
// Check operations: 3 reports a document whose text contains one of the entries, 4 one whose
// text contains none of them (so with no entries at all, 3 reports nothing and 4 every
// document).
// Selection operations: 4 and 5 select exactly the documents that check operations 3 and 4
// report; 3 selects every document.
//
// Metadata locations (GOMetadataEnums): 0 the information dictionary's entry or, where it has
// none, the XMP packet's property; 1 the XMP packet only; 2 the information dictionary only.
// The XMP properties: dc:title, dc:description (Subject), dc:creator (Author), pdf:Keywords,
// pdf:Producer and xmp:CreatorTool (Creator).

class GOVDocInfoSupport {
public:
    enum InfoType : long { kTitle = 1, kSubject = 2, kAuthor = 3, kKeywords = 4, kProducer = 5, kCreator = 6 };
    enum CompareOperation : long {
        kAll = 3,
        kContainsAny = 3,
        kContainsNone = 4,
        kSelectContainsAny = 4,
        kSelectContainsNone = 5
    };

    // The Info key of an info type ("Title" ...); empty for other values.
    static const char* InfoKey(long infoType);
    // The info type of a change code (0 for other values).
    static long InfoTypeOfChangeCode(long changeCode);
    // The document's text of the info type at the location (empty for a location outside 0..2).
    static GString GetText(const GODocument& doc, long infoType, long location);
    // The XMP property of an info type (null for other values).
    static void XMPProperty(long infoType, const char*& ns, const char*& name);
    // Whether a check with the operation reports the text.
    static bool CheckReports(long operation, const GString& list, const GString& text, bool ignoreCase);
};

// The condition the check and the selection share: info type, operation, comparison text,
// case, location, and the flag for a missing entry (the check reports, the selection selects
// a document without the entry). Kept as the visitors' attributes and stored settings.
struct GOVInfoCondition {
    long infoType = GOVDocInfoSupport::kTitle;
    long operation = GOVDocInfoSupport::kContainsAny;
    GString text;
    bool ignoreCase = false;
    long location = GOMetadataEnums::kInfoDictionary;
    bool missing = false;
};

// A visitor of the family Base that keeps a GOVInfoCondition.
template <class Base>
class GOVInfoConditionVisitor : public Base {
public:
    GOVInfoConditionVisitor(long id, long titleID, const GOVInfoCondition& condition)
        : Base(id, 1, titleID), fCondition(condition) {}
    const GOVInfoCondition& GetCondition() const { return fCondition; }

protected:
    const GOVSettingsTable* GetSettingsTable() const override;

    GOVInfoCondition fCondition;
};

// Reports the document when its information text fails the comparison (see above). With
// ignoreCase the comparison ignores case; with reportMissing a document without the entry
// is reported whatever the list says. The finding logs "InfoKey", "Value" and "Condition".
class GOVCheckInfoString : public GOVInfoConditionVisitor<GOVDefaultCheck> {
public:
    GOVCheckInfoString(long infoType = GOVDocInfoSupport::kTitle, long operation = GOVDocInfoSupport::kContainsAny,
                       bool ignoreCase = false, const GString& text = GString(),
                       long location = GOMetadataEnums::kInfoDictionary, bool reportMissing = false);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckInfoString)
    void Visit(GODocument& document) override;
};

// Selects the document by its information text (selection operations above).
class GOVSelectByDocInfo : public GOVInfoConditionVisitor<GOVDefaultSelect> {
public:
    GOVSelectByDocInfo(long infoType = GOVDocInfoSupport::kTitle,
                       long operation = GOVDocInfoSupport::kSelectContainsAny, const GString& text = GString(),
                       bool ignoreCase = false, long location = GOMetadataEnums::kInfoDictionary,
                       bool selectMissing = false);
    GOV_DECLARE_CLONE(GOVSelectByDocInfo)
    bool Select(GODocument& document) override;
};

// Writes a new text into the selected document's information entry (change codes above),
// and into its XMP counterpart where the document has an XMP packet (dc:title,
// dc:description, dc:creator, pdf:Keywords, pdf:Producer, xmp:CreatorTool); an empty text
// removes the entry and the property. With onlyWhenMissing an entry that has a text is left as
// it is. With logging on, each change is a finding of the fix category that logs "InfoKey",
// "OldValue" and "NewValue"; a change code outside 0..5 is logged as a failure and changes
// nothing.
class GOVChangeDocumentInfo : public GOVFailureLoggingFix<GOVDocumentChange> {
public:
    GOVChangeDocumentInfo(long changeCode = 1, bool onlyWhenMissing = false, const GString& value = GString());
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeDocumentInfo)
    void Visit(GODocument& document) override;
    // It writes the information dictionary and its XMP properties only.
    bool ChangesNoPageContent() const override { return true; }

private:
    long fChangeCode;
    bool fOnlyWhenMissing;
    GString fValue;
};
