#pragma once
#include "GOVDocumentTest.h"
#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOVFamilyDeclarations.h"

class GODocument;
class GrRecordConfiguration;

// The document's trapped flag (GODocument::GOTrappedFlag: 1 Unknown, 2 False, 3 True) at a
// metadata location (GOMetadataEnums::MetadataLocation): 2 the information dictionary's
// /Trapped, 1 the XMP packet's pdf:Trapped, 0 the information dictionary where it holds the
// entry and the XMP packet otherwise. A flag that is missing or no valid value is Unknown.
class GOVTrappedFlagSupport {
public:
    static long GetTrapped(const GODocument& document, long location);
    // The name of a flag value ("Unknown", "False", "True"; empty for other values).
    static const char* FlagName(long flag);
};

// The test of the check and the selection below: whether the document's trapped flag at a
// location is a value. Settings: "Flag" (key 1), "Location" (key 2).
struct GOVTrappedFlagRule {
    static constexpr const char* kFirstName = "Flag";
    static constexpr const char* kSecondName = "Location";
    static bool Holds(const GODocument& document, long flag, long location);
};
template <class Base>
using GOVTrappedFlagTest = GOVDocumentTest<Base, GOVTrappedFlagRule>;

// Reports the document when its trapped flag at the location has the value. Logs "Trapped".
class GOVCheckTrappedFlag : public GOVTrappedFlagTest<GOVDefaultCheck> {
public:
    GOVCheckTrappedFlag(long flag = 1, long location = 0);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckTrappedFlag)
    void Visit(GODocument& document) override;
};

// Selects the document when its trapped flag at the location has the value.
class GOVSelectByTrappedFlag : public GOVDocumentTestSelect<GOVTrappedFlagRule> {
public:
    GOVSelectByTrappedFlag(long flag = 1, long location = 0);
    GOV_DECLARE_CLONE(GOVSelectByTrappedFlag)
};

// Sets the selected document's trapped flag: the information dictionary's /Trapped and, when
// the document has an XMP packet, its pdf:Trapped, so that both places agree. With
// onlyWhenUnknown a document whose flag is True or False keeps it. With logging on, the
// change is a finding of the fix category logging "OldValue" and "NewValue"; a flag value
// outside 1..3, or an XMP packet that does not parse, is logged as a failure (the
// information dictionary is still set in the latter case).
class GOVChangeTrappedFlag : public GOVFailureLoggingFix<GOVDocumentChange> {
public:
    GOVChangeTrappedFlag(long flag = 3, bool onlyWhenUnknown = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeTrappedFlag)
    void Visit(GODocument& document) override;
    // It writes the information dictionary's /Trapped and pdf:Trapped only.
    bool ChangesNoPageContent() const override { return true; }

private:
    long fFlag;
    bool fOnlyWhenUnknown;
};
