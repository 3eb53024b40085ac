/*
 * Reads, tests and rewrites the six information texts of a document together with the XMP
 * properties that mirror them. One table ties an info type to its information key and its XMP
 * property, and the lookups here go through it. The check and the selection share a condition and
 * a path: the text is fetched for the chosen location, then compared with the list, the selection
 * first translating its own operation numbers. The change starts from a change code, which has to
 * be mapped to an info type before the table can be used, and brings the XMP property and the
 * information entry to the same text.
 */
#include "GOVDocInfoVisitors.h"

#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVXMPSupport.h"
#include "GOVisitorSettings.h"
#include "GStringSupport.h"
#include "GrRecordConfiguration.h"

// GOVDocInfoSupport -------------------------------------------------------------------------

namespace {
// Each information entry with the XMP property that mirrors it, by info type.
struct GOVDocInfoEntry {
    // The lookup key of the row. Values start at 1, which leaves 0 free to mean "no such type" in
    // InfoTypeOfChangeCode.
    long infoType;
    const char* key;
    const char* ns;
    const char* name;
    // Needed only when the property is written; reading finds it by namespace and name.
    const char* prefix;
    // The XMP value shape used for writing. It differs by property because XMP defines dc:title
    // and dc:description as language alternatives and dc:creator as an ordered list, while the
    // others are plain text.
    GOVXMPSupport::Form form;
};
// Returns a pointer into a static table, so callers may keep it without owning it. An unknown info
// type gives null, which each caller has to handle or rule out.
const GOVDocInfoEntry* FindDocInfoEntry(long infoType) {
    static const GOVDocInfoEntry kEntries[] = {
        {GOVDocInfoSupport::kTitle, "Title", GOVXMPSupport::kNsDC, "title", "dc", GOVXMPSupport::kAlternative},
        {GOVDocInfoSupport::kSubject, "Subject", GOVXMPSupport::kNsDC, "description", "dc",
         GOVXMPSupport::kAlternative},
        {GOVDocInfoSupport::kAuthor, "Author", GOVXMPSupport::kNsDC, "creator", "dc", GOVXMPSupport::kSequence},
        {GOVDocInfoSupport::kKeywords, "Keywords", GOVXMPSupport::kNsPDF, "Keywords", "pdf", GOVXMPSupport::kSimple},
        {GOVDocInfoSupport::kProducer, "Producer", GOVXMPSupport::kNsPDF, "Producer", "pdf", GOVXMPSupport::kSimple},
        {GOVDocInfoSupport::kCreator, "Creator", GOVXMPSupport::kNsXMP, "CreatorTool", "xmp", GOVXMPSupport::kSimple},
    };
    for (const GOVDocInfoEntry& entry : kEntries)
        if (entry.infoType == infoType) return &entry;
    return nullptr;
}
}  // namespace

// Gives an empty string rather than null for an unknown type, so the result can be dereferenced or
// made into a GString without a null test.
const char* GOVDocInfoSupport::InfoKey(long infoType) {
    const GOVDocInfoEntry* entry = FindDocInfoEntry(infoType);
    return entry ? entry->key : "";
}

long GOVDocInfoSupport::InfoTypeOfChangeCode(long changeCode) {
    // The position in the array is the change code, so the order must not be altered. For example,
    // code 4 gives kCreator, which is info type 6, and code 5 gives kKeywords, which is info type
    // 4.
    static const long kTypes[] = {kProducer, kTitle, kSubject, kAuthor, kCreator, kKeywords};
    return changeCode >= 0 && changeCode < 6 ? kTypes[changeCode] : 0;
}

void GOVDocInfoSupport::XMPProperty(long infoType, const char*& ns, const char*& name) {
    const GOVDocInfoEntry* entry = FindDocInfoEntry(infoType);
    ns = entry ? entry->ns : nullptr;
    name = entry ? entry->name : nullptr;
}

GString GOVDocInfoSupport::GetText(const GODocument& doc, long infoType, long location) {
    const char* key = InfoKey(infoType);
    // Stops an unknown info type here, before its null namespace and name could reach the XMP
    // lookup below.
    if (!*key) return GString();
    const char *ns = nullptr, *name = nullptr;
    XMPProperty(infoType, ns, name);
    GString text;
    switch (location) {
        case GOMetadataEnums::kMetadataXMP:
            GOVXMPSupport::GetDocumentProperty(doc, ns, name, text);
            return text;
        case GOMetadataEnums::kMetadataInfo:
            return doc.GetInfo(GName(key));
        case GOMetadataEnums::kMetadataDefault:
            text = doc.GetInfo(GName(key));
            // The fallback depends on the text being empty, so an information entry that is
            // present but empty is treated like an absent one.
            if (text.IsEmpty()) GOVXMPSupport::GetDocumentProperty(doc, ns, name, text);
            return text;
        default:
            return GString();
    }
}

// Takes check operations only. Selection operations overlap in number with another meaning (4 is
// "contains none" here but "contains one of" for a selection), so Select translates them before it
// calls this.
bool GOVDocInfoSupport::CheckReports(long operation, const GString& list, const GString& text, bool ignoreCase) {
    const GTextListCondition condition(list, ignoreCase);
    switch (operation) {
        case kContainsAny:
            return condition.ContainsAny(text);
        case kContainsNone:
            return !condition.ContainsAny(text);
        default:
            return false;
    }
}

// GOVInfoConditionVisitor -------------------------------------------------------------------

template <class Base>
const GOVSettingsTable* GOVInfoConditionVisitor<Base>::GetSettingsTable() const {
    // A local static of a template member, so each Base has its own table, built on the first
    // call. The setting numbers are given explicitly and do not follow the order of the rows:
    // IgnoreCase is 4 and stands before Text, which is 3.
    static const GOVSettingsTable table{
        GOVField<&GOVInfoConditionVisitor<Base>::fCondition, &GOVInfoCondition::infoType>(1, "InfoType"),
        GOVField<&GOVInfoConditionVisitor<Base>::fCondition, &GOVInfoCondition::operation>(2, "Operation"),
        GOVField<&GOVInfoConditionVisitor<Base>::fCondition, &GOVInfoCondition::ignoreCase>(4, "IgnoreCase"),
        GOVField<&GOVInfoConditionVisitor<Base>::fCondition, &GOVInfoCondition::text>(3, "Text"),
        GOVField<&GOVInfoConditionVisitor<Base>::fCondition, &GOVInfoCondition::location>(5, "Location"),
        GOVField<&GOVInfoConditionVisitor<Base>::fCondition, &GOVInfoCondition::missing>(6, "Missing"),
    };
    return &table;
}

// GetSettingsTable is defined in this source file and not in the header, so other sources can link
// only against the instantiations made here. A further Base needs its own line.
template class GOVInfoConditionVisitor<GOVDefaultCheck>;
template class GOVInfoConditionVisitor<GOVDefaultSelect>;

// GOVCheckInfoString ------------------------------------------------------------------------

GOVCheckInfoString::GOVCheckInfoString(long infoType, long operation, bool ignoreCase, const GString& text,
                                       long location, bool reportMissing)
    : GOVInfoConditionVisitor(kGOVActionCheckInfoString, kStrTitleCheckInfoString,
                              {infoType, operation, text, ignoreCase, location, reportMissing}) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckInfoString, kStrInfoStringFails, "InfoKey", "Value", "Condition")

void GOVCheckInfoString::Visit(GODocument& document) {
    const GOVInfoCondition& c = fCondition;
    const GString value = GOVDocInfoSupport::GetText(document, c.infoType, c.location);
    // The missing flag only adds reports. With it off, an empty text still goes through the
    // comparison: operation 4 with the list "draft" reports it, since an empty text does not
    // contain "draft".
    const bool reports =
        (c.missing && value.IsEmpty()) || GOVDocInfoSupport::CheckReports(c.operation, c.text, value, c.ignoreCase);
    if (!reports) return;
    GrNamedValues values;
    GrSetNamedValue(values, "InfoKey", GrValue(GString(GOVDocInfoSupport::InfoKey(c.infoType))));
    // For an absent entry this is the empty text, so the finding shows an empty Value.
    GrSetNamedValue(values, "Value", GrValue(value));
    GrSetNamedValue(values, "Condition", GrValue(c.text));
    LogCurrentObject(values);
}

// GOVSelectByDocInfo ------------------------------------------------------------------------

GOVSelectByDocInfo::GOVSelectByDocInfo(long infoType, long operation, const GString& text, bool ignoreCase,
                                       long location, bool selectMissing)
    : GOVInfoConditionVisitor(kGOVActionSelectByDocInfo, kStrTitleSelectByDocInfo,
                              {infoType, operation, text, ignoreCase, location, selectMissing}) {}

bool GOVSelectByDocInfo::Select(GODocument& document) {
    const GOVInfoCondition& c = fCondition;
    // Tested before the text is fetched and before the translation below, because 3 means "all"
    // for a selection but "contains one of" for a check.
    if (c.operation == GOVDocInfoSupport::kAll) return true;
    const GString value = GOVDocInfoSupport::GetText(document, c.infoType, c.location);
    if (c.missing && value.IsEmpty()) return true;
    // A fix whose condition names no text at all ("contains one of" an empty list) is a fix
    // the user wants done: it selects every document, as "contains none of" an empty list
    // does, instead of none, which would leave the fix without effect and without a word.
    if (c.operation == GOVDocInfoSupport::kSelectContainsAny && GTextListCondition(c.text, c.ignoreCase).IsEmpty())
        return true;
    // Selection operations 4 and 5 are check operations 3 and 4.
    const long check = c.operation == GOVDocInfoSupport::kSelectContainsAny    ? long(GOVDocInfoSupport::kContainsAny)
                       : c.operation == GOVDocInfoSupport::kSelectContainsNone ? long(GOVDocInfoSupport::kContainsNone)
                                                                               : 0L;
    // An operation outside 3..5 has become 0, which CheckReports answers with false, so the
    // document is not selected. As an example, operation 5 becomes 4, and with the list "draft,
    // test" the title "Final report" contains neither entry and is selected.
    return GOVDocInfoSupport::CheckReports(check, c.text, value, c.ignoreCase);
}

// GOVChangeDocumentInfo ---------------------------------------------------------------------

GOVChangeDocumentInfo::GOVChangeDocumentInfo(long changeCode, bool onlyWhenMissing, const GString& value)
    : GOVFailureLoggingFix(kGOVActionChangeDocumentInfo, 1, kStrTitleChangeDocumentInfo, kGOVFixFindings),
      fChangeCode(changeCode),
      fOnlyWhenMissing(onlyWhenMissing),
      fValue(value) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeDocumentInfo, kStrDocumentInfoChanged, "InfoKey", "OldValue", "NewValue")

void GOVChangeDocumentInfo::Visit(GODocument& document) {
    const long infoType = GOVDocInfoSupport::InfoTypeOfChangeCode(fChangeCode);
    GrNamedValues values;
    // The code itself is logged, since there is no information key to name.
    if (infoType == 0) {
        GrSetNamedValue(values, "ChangeCode", GrValue(fChangeCode));
        GOVLogFixFailure(*this, fFailure, kStrDocumentInfoNotChanged, values);
        return;
    }
    const GName key(GOVDocInfoSupport::InfoKey(infoType));
    const GString old = document.GetInfo(key);
    // Only the information dictionary decides here. A text that exists in the XMP packet alone
    // does not stop the change.
    if (fOnlyWhenMissing && !old.IsEmpty()) return;
    // Where the document has an XMP packet, its counterpart of the entry gets the same text,
    // so that the two places still agree after the change (a packet that does not parse is
    // left to the metadata checks).
    const GOVDocInfoEntry* entry = FindDocInfoEntry(infoType);
    const GBuffer packet = document.GetXMPMetadata();
    // Parsing the packet up front separates "no usable packet", where only the dictionary is
    // changed, from a write that fails later, which is logged as a failure.
    const bool hasPacket = entry && !packet.IsEmpty() && GOVXMPTree(packet, GOVXMPTree::kReadOnly).IsValid();
    GString xmpOld;
    const bool hasXMP = hasPacket && GOVXMPSupport::GetProperty(packet, entry->ns, entry->name, xmpOld, true);
    // Without a usable packet there is nothing to disagree with. An empty new text agrees only
    // with an absent property, since it stands for removal; any other text needs a property that
    // exists and is equal to it.
    const bool xmpAgrees = !hasPacket || (fValue.IsEmpty() ? !hasXMP : hasXMP && xmpOld == fValue);
    // Both places already hold the wanted state, so nothing is written or logged, and running the
    // fix a second time adds no finding.
    if (old == fValue && xmpAgrees) return;
    // Disagreement implies a usable packet and therefore a table row, so entry cannot be null in
    // this block.
    if (!xmpAgrees) {
        const bool written =
            fValue.IsEmpty()
                ? GOVXMPSupport::RemoveDocumentProperty(document, entry->ns, entry->name)
                : GOVXMPSupport::SetDocumentProperty(document, entry->ns, entry->prefix, entry->name, fValue, entry->form);
        // Returning here, before SetInfo, keeps the information entry at its old text when the
        // packet could not be written. Moving the dictionary write above this block would let the
        // two places drift apart.
        if (!written) {
            GrSetNamedValue(values, "InfoKey", GrValue(GString(key.GetString())));
            GrSetNamedValue(values, "Problem", GrValue("the XMP packet cannot be written"));
            GOVLogFixFailure(*this, fFailure, kStrDocumentInfoNotChanged, values);
            return;
        }
    }
    // Skipped when only the XMP property had to change. The finding below is still logged then,
    // with OldValue and NewValue both showing the dictionary's text.
    if (old != fValue) document.SetInfo(key, fValue);
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrSetNamedValue(values, "InfoKey", GrValue(GString(key.GetString())));
    GrSetNamedValue(values, "OldValue", GrValue(old));
    GrSetNamedValue(values, "NewValue", GrValue(fValue));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeDocumentInfo, GOVField<&GOVChangeDocumentInfo::fChangeCode>(1, "ChangeCode"),
                          GOVField<&GOVChangeDocumentInfo::fOnlyWhenMissing>(2, "Missing"),
                          GOVField<&GOVChangeDocumentInfo::fValue>(3, "Value"))
