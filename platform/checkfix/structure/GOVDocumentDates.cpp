/*
 * Checks and repairs the creation and modification dates of a document, in the information
 * dictionary and in the XMP packet. The two places write dates differently, PDF date strings in
 * one and ISO 8601 in the other, so texts are parsed with the matching reader and compared as
 * dates. The check fetches both dates for its location setting and reports missing, unreadable or
 * reversed ones. The fix settles the information dictionary first and then copies the resulting
 * dates into the packet, so its steps depend on their order.
 */
#include "GOVDocumentDates.h"

#include "GDateTime.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVXMPSupport.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
const GName kCreationDate("CreationDate");
const GName kModDate("ModDate");

// The date of the text; invalid when the text is empty or no PDF date.
GDateTime ParseDate(const GString& text) {
    // A default-constructed date stays invalid unless the text below sets it, which is how callers
    // recognise an empty text.
    GDateTime date;
    if (!text.IsEmpty()) date.SetFromPDFDateTime(GBuffer(text.GetUTF8()));
    return date;
}

// The date of an XMP date text (ISO 8601); invalid when the text is empty or no such date.
GDateTime ParseXMPDate(const GString& text) {
    GDateTime date;
    if (!text.IsEmpty()) date.SetFromISO8601(text);
    return date;
}
}  // namespace

// GOVCheckDocumentDates ---------------------------------------------------------------------

GOVCheckDocumentDates::GOVCheckDocumentDates(long location)
    : GOVOneSettingVisitor(location, kGOVActionCheckDocumentDates, 1, kStrTitleCheckDocumentDates) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckDocumentDates, kStrDocumentDateProblem, "DateKey", "Value", "Problem")

GString GOVCheckDocumentDates::GetDateText(const GODocument& document, int which, long location, bool& isXMP) {
    // Indexed by which, 0 for creation and 1 for modification. The keys array in Visit uses the
    // same order.
    static const char* const kXMPNames[2] = {"CreateDate", "ModifyDate"};
    const GName key = which == 0 ? kCreationDate : kModDate;
    isXMP = false;
    GString text;
    switch (location) {
        case GOMetadataEnums::kMetadataXMP:
            isXMP = true;
            GOVXMPSupport::GetDocumentProperty(document, GOVXMPSupport::kNsXMP, kXMPNames[which], text);
            return text;
        case GOMetadataEnums::kMetadataInfo:
            return document.GetInfo(key);
        case GOMetadataEnums::kMetadataDefault:
            text = document.GetInfo(key);
            if (text.IsEmpty()) {
                // isXMP follows where the text came from, because the caller picks the date parser
                // by it. If the packet has no such property either, it stays false.
                isXMP = GOVXMPSupport::GetDocumentProperty(document, GOVXMPSupport::kNsXMP, kXMPNames[which], text);
            }
            return text;
        default:
            return text;
    }
}

void GOVCheckDocumentDates::Visit(GODocument& document) {
    // Without this test an unknown location would give two empty texts, and both dates would be
    // reported as missing.
    if (fSetting < GOMetadataEnums::kMetadataDefault || fSetting > GOMetadataEnums::kMetadataInfo) return;
    auto report = [&](const GName& key, const GString& value, const char* problem) {
        GrNamedValues values;
        GrSetNamedValue(values, "DateKey", GrValue(GString(key.GetString())));
        GrSetNamedValue(values, "Value", GrValue(value));
        GrSetNamedValue(values, "Problem", GrValue(GString(problem)));
        LogCurrentObject(values);
    };
    GDateTime dates[2];
    const GName keys[2] = {kCreationDate, kModDate};
    GString texts[2];
    for (int i = 0; i < 2; ++i) {
        bool isXMP = false;
        const GString text = texts[i] = GetDateText(document, i, fSetting, isXMP);
        // The choice is made for each date separately, since with the default location one may
        // come from the dictionary and the other from the packet.
        dates[i] = isXMP ? ParseXMPDate(text) : ParseDate(text);
        if (text.IsEmpty())
            report(keys[i], text, "missing");
        else if (!dates[i].IsValid())
            report(keys[i], text, "not a date");
    }
    // Compared only when both are real dates, so a missing or unreadable one is not reported
    // twice. Equal dates pass; a creation in 2021 with a modification in 2020 is reported under
    // ModDate with the modification's text.
    if (dates[0].IsValid() && dates[1].IsValid() && dates[1] < dates[0])
        report(kModDate, texts[1], "earlier than the creation date");
}

// GOVChangeDocumentDates --------------------------------------------------------------------

GOVChangeDocumentDates::GOVChangeDocumentDates()
    : GOVDocumentChange(kGOVActionChangeDocumentDates, 1, kStrTitleChangeDocumentDates, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeDocumentDates, kStrDocumentDateChanged, "DateKey", "OldValue", "NewValue")

void GOVChangeDocumentDates::Visit(GODocument& document) {
    // Taken once, so that a creation and a modification date both set in this run are identical
    // and cannot come out reversed.
    const GString now(GDateTime(true).GetAsPDFDateTime().Str());
    auto set = [&](const GName& key, const GString& value) {
        const GString old = document.GetInfo(key);
        // An equal text is neither written nor logged, so findings stand for real changes only.
        if (old == value) return;
        document.SetInfo(key, value);
        GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
        GrNamedValues values;
        GrSetNamedValue(values, "DateKey", GrValue(GString(key.GetString())));
        GrSetNamedValue(values, "OldValue", GrValue(old));
        GrSetNamedValue(values, "NewValue", GrValue(value));
        LogCurrentObject(values);
    };
    // Whether the run changed the document before this fix: then it was modified now.
    const bool changed = document.GetGADoc().IsDirty();
    // Kept from before the writes below, because it serves both as a substitute creation date and
    // as the value judged afterwards.
    const GString oldModified = document.GetInfo(kModDate);
    // A missing or unreadable creation date takes over a valid modification date, as the document
    // existed by then; the present time is the last resort.
    if (!ParseDate(document.GetInfo(kCreationDate)).IsValid())
        set(kCreationDate, ParseDate(oldModified).IsValid() ? oldModified : now);
    // An unchanged document keeps a modification date that is a date and not before the
    // creation: a run that changes nothing leaves nothing changed.
    const GDateTime created = ParseDate(document.GetInfo(kCreationDate));
    // Parsed from the saved text, while created was read again after a possible repair. If the
    // creation date was copied from a modification date of 2019, the two are equal and the
    // modification date is not renewed on that account.
    const GDateTime previous = ParseDate(oldModified);
    // Any one reason is enough. For example, creation 2020 with modification 2019 in an unchanged
    // document renews the modification date. The changed flag was read before the creation date
    // was written, so that repair does not count as an earlier change.
    if (changed || !previous.IsValid() || (created.IsValid() && previous < created)) set(kModDate, now);

    // A document with an XMP packet keeps the same dates there (xmp:CreateDate,
    // xmp:ModifyDate), and the packet's own date (xmp:MetadataDate) is the modification.
    if (document.GetXMPMetadata().IsEmpty()) return;
    auto setXMP = [&](const char* name, const GDateTime& date) {
        if (!date.IsValid()) return;
        const GString value = date.GetAsISO8601();
        GString old;
        GOVXMPSupport::GetDocumentProperty(document, GOVXMPSupport::kNsXMP, name, old);
        // Compares parsed dates and not texts, so a packet that writes the same date in another
        // ISO 8601 notation is left alone.
        if (ParseXMPDate(old).IsValid() && ParseXMPDate(old) == date) return;
        if (!GOVXMPSupport::SetDocumentProperty(document, GOVXMPSupport::kNsXMP, "xmp", name, value,
                                                GOVXMPSupport::kSimple))
            return;  // a packet that does not parse is the well-formedness check's finding
        GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
        GrNamedValues values;
        GrSetNamedValue(values, "DateKey", GrValue(GString((std::string("xmp:") + name).c_str())));
        GrSetNamedValue(values, "OldValue", GrValue(old));
        GrSetNamedValue(values, "NewValue", GrValue(value));
        LogCurrentObject(values);
    };
    // Read back from the dictionary after the writes above, so the packet receives what the
    // dictionary now holds and not the values found at the start.
    const GDateTime modified = ParseDate(document.GetInfo(kModDate));
    setXMP("CreateDate", ParseDate(document.GetInfo(kCreationDate)));
    setXMP("ModifyDate", modified);
    setXMP("MetadataDate", modified);
}
