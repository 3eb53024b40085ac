#pragma once
#include <vector>

#include "GOMetadataEnums.h"
#include "GOVStandardCheck.h"
#include "GString.h"
#include "GOVFamilyDeclarations.h"
#include "GOVSettingVisitor.h"

class GODocument;
class GrRecordConfiguration;

// Whether the document information dictionary and the document's XMP packet say the same.
// The pairs: Title and dc:title, Author and dc:creator (its first entry), Subject and
// dc:description, Keywords and pdf:Keywords, Creator and xmp:CreatorTool, Producer and
// pdf:Producer, CreationDate and xmp:CreateDate, ModDate and xmp:ModifyDate (dates agree when
// they name the same instant), Trapped and pdf:Trapped.
//
// The condition (constructor arguments of the check and the selection):
//   reportMissing: an entry that has no counterpart at the other place is a difference too,
//     in the direction the location gives: 1 (XMP) every information entry needs its XMP
//     property, 2 (information dictionary) every XMP property needs its entry, 0 both ways;
//   location: that direction (GOMetadataEnums::MetadataLocation);
//   ignoreDates: the two dates are not compared;
//   compareTrapped: Trapped and pdf:Trapped are a pair too (ISO 19005-1 6.7.3 lists the
//     other eight only, so PDF/A-1 leaves them out; PDF/X compares them).
// Two values that are both present are always compared. A packet that does not parse is
// left to the well-formedness check: it gives no differences.
class GOVMetadataConsistencySupport {
public:
    struct Difference {
        const char* infoKey = "";   // "Title"
        const char* property = "";  // "dc:title"
        GString infoValue;
        GString xmpValue;
        bool infoPresent = false;
        bool xmpPresent = false;
    };
    static std::vector<Difference> Find(const GODocument& document, bool reportMissing, long location,
                                        bool ignoreDates, bool compareTrapped = true);
};

// The condition shared by the check and the selection, kept as the visitors' settings:
// "ReportMissing" (key 1), "Location" (key 2), "IgnoreDates" (key 3), "CompareTrapped" (key 4).
template <class Base>
class GOVMetadataConsistencyTest : public Base {
public:
    using MetadataLocation = GOMetadataEnums::MetadataLocation;

protected:
    GOVMetadataConsistencyTest(long id, long titleID, bool reportMissing, long location, bool ignoreDates,
                               bool compareTrapped);
    const GOVSettingsTable* GetSettingsTable() const override;
    std::vector<GOVMetadataConsistencySupport::Difference> FindDifferences(const GODocument& document) const {
        return GOVMetadataConsistencySupport::Find(document, fReportMissing, fLocation, fIgnoreDates,
                                                   fCompareTrapped);
    }

    bool fReportMissing;
    long fLocation;
    bool fIgnoreDates;
    bool fCompareTrapped;
};

// Reports each pair that differs: a value at both places that differs (first message), an
// entry without its counterpart (second message). Logs "InfoKey", "Property", "InfoValue"
// and "XMPValue".
class GOVCheckMetadataConsistent : public GOVMetadataConsistencyTest<GOVStandardCheck> {
public:
    GOVCheckMetadataConsistent(bool reportMissing = false, long location = GOMetadataEnums::kMetadataDefault,
                               bool ignoreDates = false, bool compareTrapped = true);
    GOV_DECLARE_LOGGING_CLONE(GOVCheckMetadataConsistent)
    void Visit(GODocument& document) override;
};

// Selects the document when the check above would report it.
class GOVSelectMetadataConsistent : public GOVMetadataConsistencyTest<GOVStandardSelect> {
public:
    GOVSelectMetadataConsistent(bool reportMissing = false, long location = GOMetadataEnums::kMetadataDefault,
                                bool ignoreDates = false, bool compareTrapped = true);
    GOV_DECLARE_CLONE(GOVSelectMetadataConsistent)
    bool Select(GODocument& document) override;
};

// Makes the information dictionary and the XMP packet agree: a value present at one place
// only is copied to the other, and where both differ the information dictionary's wins
// (xmpWins false) or the XMP packet's (true). Dates are converted between the PDF and the
// ISO 8601 forms. A document without a packet gets one. Each entry changed is a finding of
// the fix category (with logging on) logging "InfoKey", "Place" ("XMP" or "Info"),
// "OldValue" and "NewValue"; a packet that does not parse, or a date that cannot be
// converted, is logged as a failure.
class GOVChangeMetadataConsistent : public GOVOneSettingVisitor<GOVStandardFix, bool, kGOVXMPWinsSetting> {
public:
    explicit GOVChangeMetadataConsistent(bool xmpWins = false);
    GOV_DECLARE_LOGGING_CLONE(GOVChangeMetadataConsistent)
    void Visit(GODocument& document) override;
    // It writes the information dictionary and the document's XMP packet only.
    bool ChangesNoPageContent() const override { return true; }
};
