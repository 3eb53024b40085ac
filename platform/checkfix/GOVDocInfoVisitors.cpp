/*
 * Checks, selects by and changes the text entries of a document's information dictionary. The
 * check and the selection share one path: GetText fetches the entry, an empty value may count as
 * missing, and CheckReports compares the rest with a list of texts. The change uses its own
 * numbering of the entries, translates it to the shared info types, and writes only when the value
 * would differ. Each visitor keeps its settings as fields that are mirrored in named attributes
 * and in numbered keys of the stored settings, so a new setting must be added to all of these
 * places.
 */
#include "GOVDocInfoVisitors.h"

#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVisitorSettings.h"
#include "GStringSupport.h"
#include "GrRecordConfiguration.h"

namespace {
// The attribute names are shared by the three visitors. InitializeAttributes and UpdateSelf have
// to use the same name for a field, or an edited value would not get back to it. Missing serves
// three fields: fReportMissing, fSelectMissing and fOnlyWhenMissing.
const GName kAttrInfoType("InfoType");
const GName kAttrOperation("Operation");
const GName kAttrText("Text");
const GName kAttrIgnoreCase("IgnoreCase");
const GName kAttrLocation("Location");
const GName kAttrMissing("Missing");
const GName kAttrChangeCode("ChangeCode");
const GName kAttrValue("Value");

// The settings the check and the selection share, in the order they are stored.
struct InfoCondition {
    long infoType;
    long operation;
    GString text;
    bool ignoreCase;
    long location;
    bool missing;
};

// Keys 1 to 6 are the stored form of both the check and the selection. LoadCondition must read the
// same keys with the same types, and renumbering them would make settings stored earlier load into
// the wrong fields.
void SaveCondition(GOVisitorSettings& s, const InfoCondition& c)
{
    s.GetDict().PutInteger(1, c.infoType);
    s.GetDict().PutInteger(2, c.operation);
    s.GetDict().PutText(3, c.text);
    s.GetDict().PutBoolean(4, c.ignoreCase);
    s.GetDict().PutInteger(5, c.location);
    s.GetDict().PutBoolean(6, c.missing);
}

// Callers fill c with the visitor's current values first, so a field that its getter does not
// write keeps the value it had.
void LoadCondition(const GOVisitorSettings& s, InfoCondition& c)
{
    s.GetDict().GetInteger(1, c.infoType);
    s.GetDict().GetInteger(2, c.operation);
    s.GetDict().GetText(3, c.text);
    s.GetDict().GetBoolean(4, c.ignoreCase);
    s.GetDict().GetInteger(5, c.location);
    s.GetDict().GetBoolean(6, c.missing);
}
}  // namespace

// GOVDocInfoSupport -------------------------------------------------------------------------

const char* GOVDocInfoSupport::InfoKey(long infoType)
{
    switch (infoType) {
    case kTitle: return "Title";
    case kSubject: return "Subject";
    case kAuthor: return "Author";
    case kKeywords: return "Keywords";
    case kProducer: return "Producer";
    case kCreator: return "Creator";
    default: return "";
    }
}

long GOVDocInfoSupport::InfoTypeOfChangeCode(long changeCode)
{
    // The position in this table is the change code, which is a different numbering from the info
    // types: code 0 is the producer, code 4 the creator. Reordering the rows would make stored
    // changes write another entry.
    static const long kTypes[] = {kProducer, kTitle, kSubject, kAuthor, kCreator, kKeywords};
    // The range is tested before the table is read, so codes such as -1 or 6 give 0.
    // GOVChangeDocumentInfo::Visit takes 0 to mean that no entry belongs to the code, hence no
    // info type in the table may have that number.
    return changeCode >= 0 && changeCode < 6 ? kTypes[changeCode] : 0;
}

GString GOVDocInfoSupport::GetText(const GODocument& doc, long infoType, long location)
{
    const char* key = InfoKey(infoType);
    // An empty key or a location other than the info dictionary ends in an empty text, which the
    // callers cannot tell from an entry that is missing.
    if (!*key || location != GOMetadataEnums::kInfoDictionary) return GString();
    return doc.GetInfo(GName(key));
}

bool GOVDocInfoSupport::CheckReports(long operation, const GString& list, const GString& text, bool ignoreCase)
{
    // The list and the case rule go into the condition, and the entry's text is then tested
    // against it. The two operations are exact opposites, so for the same input one of them
    // reports and the other does not; an unknown operation never reports.
    const GTextListCondition condition(list, ignoreCase);
    switch (operation) {
    case kContainsAny: return condition.ContainsAny(text);
    case kContainsNone: return !condition.ContainsAny(text);
    default: return false;
    }
}

// GOVCheckInfoString ------------------------------------------------------------------------

GOVCheckInfoString::GOVCheckInfoString(long infoType, long operation, bool ignoreCase, const GString& text, long location,
                                       bool reportMissing)
    : GOVDefaultCheck(kGOVActionCheckInfoString, 1, kStrTitleCheckInfoString),
      fInfoType(infoType),
      fOperation(operation),
      fIgnoreCase(ignoreCase),
      fText(text),
      fLocation(location),
      fReportMissing(reportMissing)
{
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckInfoString::LogConfiguration()
{
    // The configuration may be null, so it is tested before use. The variable names have to be the
    // same as those Visit sets for a finding.
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrInfoStringFails)) {
        c->AddVariableName("InfoKey");
        c->AddVariableName("Value");
        c->AddVariableName("Condition");
    }
}

void GOVCheckInfoString::Visit(GODocument& document)
{
    const GString value = GOVDocInfoSupport::GetText(document, fInfoType, fLocation);
    // A missing entry is reported whatever the operation is. With fReportMissing off, an empty
    // value is not passed over but still goes through the list test.
    const bool reports = (fReportMissing && value.IsEmpty()) ||
                         GOVDocInfoSupport::CheckReports(fOperation, fText, value, fIgnoreCase);
    if (!reports) return;
    GrNamedValues values;
    GrSetNamedValue(values, "InfoKey", GrValue(GString(GOVDocInfoSupport::InfoKey(fInfoType))));
    // This is empty when the finding is about a missing entry.
    GrSetNamedValue(values, "Value", GrValue(value));
    GrSetNamedValue(values, "Condition", GrValue(fText));
    LogCurrentObject(values);
}

void GOVCheckInfoString::InitializeAttributes()
{
    AddAttribute(kAttrInfoType, GValue(fInfoType));
    AddAttribute(kAttrOperation, GValue(fOperation));
    AddAttribute(kAttrIgnoreCase, GValue(fIgnoreCase));
    AddAttribute(kAttrText, GValue(fText));
    AddAttribute(kAttrLocation, GValue(fLocation));
    AddAttribute(kAttrMissing, GValue(fReportMissing));
}

void GOVCheckInfoString::UpdateSelf()
{
    // Runs in the opposite direction to InitializeAttributes: the attributes overwrite the fields
    // that Visit works with.
    fInfoType = long(GetAttribute(kAttrInfoType).GetLong());
    fOperation = long(GetAttribute(kAttrOperation).GetLong());
    fIgnoreCase = GetAttribute(kAttrIgnoreCase).GetBool();
    fText = GetAttribute(kAttrText).GetString();
    fLocation = long(GetAttribute(kAttrLocation).GetLong());
    fReportMissing = GetAttribute(kAttrMissing).GetBool();
}

void GOVCheckInfoString::SaveSelf(GOVisitorSettings& s) const
{
    // The braces fill InfoCondition by position, so the text comes before the case flag here,
    // unlike in this class's constructor.
    SaveCondition(s, {fInfoType, fOperation, fText, fIgnoreCase, fLocation, fReportMissing});
}

void GOVCheckInfoString::LoadSelf(const GOVisitorSettings& s)
{
    // Starting from the current fields keeps them for keys that yield nothing.
    InfoCondition c{fInfoType, fOperation, fText, fIgnoreCase, fLocation, fReportMissing};
    LoadCondition(s, c);
    fInfoType = c.infoType;
    fOperation = c.operation;
    fText = c.text;
    fIgnoreCase = c.ignoreCase;
    fLocation = c.location;
    fReportMissing = c.missing;
}

// GOVSelectByDocInfo ------------------------------------------------------------------------

GOVSelectByDocInfo::GOVSelectByDocInfo(long infoType, long operation, const GString& text, bool ignoreCase, long location,
                                       bool selectMissing)
    : GOVDefaultSelect(kGOVActionSelectByDocInfo, 1, kStrTitleSelectByDocInfo),
      fInfoType(infoType),
      fOperation(operation),
      fText(text),
      fIgnoreCase(ignoreCase),
      fLocation(location),
      fSelectMissing(selectMissing)
{
}

bool GOVSelectByDocInfo::Select(GODocument& document)
{
    // This operation selects every document, so the entry is not even read and the text, location
    // and missing settings have no effect.
    if (fOperation == GOVDocInfoSupport::kAll) return true;
    const GString value = GOVDocInfoSupport::GetText(document, fInfoType, fLocation);
    if (fSelectMissing && value.IsEmpty()) return true;
    // Selection operations 4 and 5 are check operations 3 and 4.
    const long check = fOperation == GOVDocInfoSupport::kSelectContainsAny    ? long(GOVDocInfoSupport::kContainsAny)
                       : fOperation == GOVDocInfoSupport::kSelectContainsNone ? long(GOVDocInfoSupport::kContainsNone)
                                                                              : 0L;
    // An operation that is neither of the two list tests has become 0, for which CheckReports
    // answers false, so the document is not selected.
    return GOVDocInfoSupport::CheckReports(check, fText, value, fIgnoreCase);
}

void GOVSelectByDocInfo::InitializeAttributes()
{
    AddAttribute(kAttrInfoType, GValue(fInfoType));
    AddAttribute(kAttrOperation, GValue(fOperation));
    AddAttribute(kAttrText, GValue(fText));
    AddAttribute(kAttrIgnoreCase, GValue(fIgnoreCase));
    AddAttribute(kAttrLocation, GValue(fLocation));
    AddAttribute(kAttrMissing, GValue(fSelectMissing));
}

void GOVSelectByDocInfo::UpdateSelf()
{
    fInfoType = long(GetAttribute(kAttrInfoType).GetLong());
    fOperation = long(GetAttribute(kAttrOperation).GetLong());
    fText = GetAttribute(kAttrText).GetString();
    fIgnoreCase = GetAttribute(kAttrIgnoreCase).GetBool();
    fLocation = long(GetAttribute(kAttrLocation).GetLong());
    fSelectMissing = GetAttribute(kAttrMissing).GetBool();
}

void GOVSelectByDocInfo::SaveSelf(GOVisitorSettings& s) const
{
    SaveCondition(s, {fInfoType, fOperation, fText, fIgnoreCase, fLocation, fSelectMissing});
}

void GOVSelectByDocInfo::LoadSelf(const GOVisitorSettings& s)
{
    InfoCondition c{fInfoType, fOperation, fText, fIgnoreCase, fLocation, fSelectMissing};
    LoadCondition(s, c);
    fInfoType = c.infoType;
    fOperation = c.operation;
    fText = c.text;
    fIgnoreCase = c.ignoreCase;
    fLocation = c.location;
    fSelectMissing = c.missing;
}

// GOVChangeDocumentInfo ---------------------------------------------------------------------

GOVChangeDocumentInfo::GOVChangeDocumentInfo(long changeCode, bool onlyWhenMissing, const GString& value)
    : GOVDefaultChange(kGOVActionChangeDocumentInfo, 1, kStrTitleChangeDocumentInfo),
      fChangeCode(changeCode),
      fOnlyWhenMissing(onlyWhenMissing),
      fValue(value)
{
    SetReportCategory(GrReportCategory::eFix);
    SetWarningLevel(GrWarningLevel::eNone);
}

void GOVChangeDocumentInfo::LogConfiguration()
{
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrDocumentInfoChanged)) {
        c->AddVariableName("InfoKey");
        c->AddVariableName("OldValue");
        c->AddVariableName("NewValue");
    }
}

void GOVChangeDocumentInfo::Visit(GODocument& document)
{
    const long infoType = GOVDocInfoSupport::InfoTypeOfChangeCode(fChangeCode);
    GrNamedValues values;
    // A change code outside the table is logged as a failed fix with the code itself, and the
    // document stays untouched.
    if (infoType == 0) {
        GrSetNamedValue(values, "ChangeCode", GrValue(fChangeCode));
        GOVLogFixFailure(*this, fFailure, kStrDocumentInfoNotChanged, values);
        return;
    }
    const GName key(GOVDocInfoSupport::InfoKey(infoType));
    // The old text has to be read before SetInfo, since both the decision below and the OldValue
    // of the report need it.
    const GString old = document.GetInfo(key);
    // Nothing is written or logged when the entry already has the value, so a second run reports
    // no change. With fOnlyWhenMissing set, an old text "A" also survives a new value "B"; without
    // it, "B" replaces "A".
    if (old == fValue || (fOnlyWhenMissing && !old.IsEmpty())) return;
    document.SetInfo(key, fValue);
    // An info entry has no place on a page, so both rectangles are default ones.
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrSetNamedValue(values, "InfoKey", GrValue(GString(key.GetString())));
    GrSetNamedValue(values, "OldValue", GrValue(old));
    GrSetNamedValue(values, "NewValue", GrValue(fValue));
    LogCurrentObject(values);
}

void GOVChangeDocumentInfo::InitializeAttributes()
{
    AddAttribute(kAttrChangeCode, GValue(fChangeCode));
    AddAttribute(kAttrMissing, GValue(fOnlyWhenMissing));
    AddAttribute(kAttrValue, GValue(fValue));
}

void GOVChangeDocumentInfo::UpdateSelf()
{
    fChangeCode = long(GetAttribute(kAttrChangeCode).GetLong());
    fOnlyWhenMissing = GetAttribute(kAttrMissing).GetBool();
    fValue = GetAttribute(kAttrValue).GetString();
}

void GOVChangeDocumentInfo::SaveSelf(GOVisitorSettings& s) const
{
    // These keys belong to this visitor alone: key 2 is a flag here, while SaveCondition uses it
    // for the operation.
    s.GetDict().PutInteger(1, fChangeCode);
    s.GetDict().PutBoolean(2, fOnlyWhenMissing);
    s.GetDict().PutText(3, fValue);
}

void GOVChangeDocumentInfo::LoadSelf(const GOVisitorSettings& s)
{
    // The fields themselves are passed to the getters, so there is no intermediate copy as in the
    // other two visitors.
    s.GetDict().GetInteger(1, fChangeCode);
    s.GetDict().GetBoolean(2, fOnlyWhenMissing);
    s.GetDict().GetText(3, fValue);
}
