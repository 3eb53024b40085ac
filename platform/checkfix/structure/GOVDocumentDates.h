#pragma once
#include "GOVFamilies.h"
#include "GOVDocInfoVisitors.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GODocument;
class GrRecordConfiguration;

// The document's creation and modification dates at the metadata location (GOMetadataEnums):
// "CreationDate" and "ModDate" of the information dictionary (location 2, PDF dates),
// xmp:CreateDate and xmp:ModifyDate of the XMP packet (location 1, ISO 8601 dates), or each
// date from the information dictionary and, where it lacks it, from the XMP packet (0).
// Reports each date that is missing or is no valid PDF date ("D:YYYYMMDD…"), and a
// modification date earlier than the creation date. Logs "DateKey", "Value" and "Problem".
class GOVCheckDocumentDates : public GOVOneSettingVisitor<GOVDefaultCheck, long, kGOVDateLocationSetting> {
public:
    explicit GOVCheckDocumentDates(long location = GOMetadataEnums::kInfoDictionary);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckDocumentDates)
    void Visit(GODocument& document) override;

    // The text of the creation (which 0) or modification date (1) at the location; isXMP
    // tells whether it came from the XMP packet.
    static GString GetDateText(const GODocument& document, int which, long location, bool& isXMP);
};

// Sets the dates of the selected document: the modification date to now, and a creation
// date that is missing or invalid to the old modification date when that is valid, else
// to now. A document with an XMP packet gets the same dates as xmp:CreateDate and
// xmp:ModifyDate, and the modification date as xmp:MetadataDate. Each date written is a
// finding of the fix category (with logging on) that logs "DateKey", "OldValue" and
// "NewValue".
class GOVChangeDocumentDates : public GOVDocumentChange {
public:
    GOVChangeDocumentDates();
    GOV_DECLARE_LOGGING_CLONE(GOVChangeDocumentDates)
    void Visit(GODocument& document) override;
    // It writes the information dictionary's dates and their XMP properties only.
    bool ChangesNoPageContent() const override { return true; }
};
