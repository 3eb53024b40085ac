#pragma once
#include "GOVFamilies.h"
#include "GOVDocInfoVisitors.h"

class GODocument;
class GrRecordConfiguration;

// The document's creation and modification dates ("CreationDate" and "ModDate" of the
// document information at the metadata location; location 0, the information dictionary,
// is the only one).

// Reports each date that is missing or is no valid PDF date ("D:YYYYMMDD…"), and a
// modification date earlier than the creation date. Logs "DateKey", "Value" and "Problem".
class GOVCheckDocumentDates : public GOVDefaultCheck {
public:
    explicit GOVCheckDocumentDates(long location = GOMetadataEnums::kInfoDictionary);
    GOV_DECLARE_CLONE(GOVCheckDocumentDates)
    void Visit(GODocument& document) override;
    void LogConfiguration() override;

protected:
    const GOVSettingsTable* GetSettingsTable() const override;

private:
    long fLocation;
};

// Sets the dates of the selected document: the modification date to now, and a creation
// date that is missing or invalid to the old modification date when that is valid, else
// to now. Each date written is a finding of the fix category (with logging on) that logs
// "DateKey", "OldValue" and "NewValue".
class GOVChangeDocumentDates : public GOVDefaultChange {
public:
    GOVChangeDocumentDates();
    GOV_DECLARE_CLONE(GOVChangeDocumentDates)
    bool WantsContent() const override { return false; }
    void Visit(GODocument& document) override;
    void LogConfiguration() override;
};
