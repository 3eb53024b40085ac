#pragma once
#include <cstdint>

#include "GOVFamilies.h"

class GOElement;

// Overprint of paths and text: checks, selections and changes of the fill and stroke
// overprint settings (/op, /OP and /OPM of the graphic state parameter dictionaries).

// Object kinds that the overprint check looks at (OldObjectTypes, a mask): 2048 paths,
// 16384 texts.
enum GOVOverprintObjectTypes : long { kGOVOverprintPaths = 2048, kGOVOverprintTexts = 16384 };

// Whether the element is of a kind of the mask.
bool GOVOverprintObjectTypeMatches(const GOElement& element, long objectTypes);

// Reports selected paths or texts whose overprint setting is wrong for its purpose.
// Purpose 666: white objects must knock out, so an object that overprints is reported
// (kStrWhiteOverprints); 667: black objects must overprint, so one that does not is reported
// (kStrBlackKnocksOut). Overprint type 0 looks at the stroke, 1 at the fill; an object that
// does not paint that way is not reported. Each finding logs "Paint" ("fill" or "stroke").
class GOVCheckOverprint : public GOVContentCheck {
public:
    enum Purpose : long { kWhiteKnockout = 666, kBlackOverprint = 667 };
    enum OverprintTypes : long { kStroke = 0, kFill = 1 };

    GOVCheckOverprint(long purpose = kWhiteKnockout, long overprintType = kFill, long objectTypes = kGOVOverprintPaths);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckOverprint)

    long GetPurpose() const { return fPurpose; }
    long GetOverprintType() const { return fOverprintType; }
    void Visit(GOContentObject& object) override;

private:
    long fPurpose, fOverprintType, fObjectTypes;
};

// What a change or selection asks of one overprint setting (OverPrintRequest): 0 off, 1 on,
// 2 on with overprint mode 1 (zero CMYK components leave the plates below), 999 as it is.
enum GOVOverprintRequest : long { kOverprintOff = 0, kOverprintOn = 1, kOverprintOnMode1 = 2, kOverprintAsIs = 999 };

// A change of the overprint of paths and texts (not text clips), object by object: Apply
// changes one object's graphic state and answers whether it changed; a changed path marks the
// page changed. ChangesPaths and ChangesTexts say which of the two kinds the change takes.
// Each changed object is a finding (category "Fix") of the change's finding message.
class GOVOverprintElementChange : public GOVDefaultChange {
public:
    using GOVDefaultChange::Visit;
    void LogConfiguration() override { NewLoggingConfiguration(fFindingID); }
    void Visit(GOPath& path) override;
    long Change(GOTextBase& text) override;

protected:
    GOVOverprintElementChange(long id, long title, int32_t findingID)
        : GOVDefaultChange(id, 1, title, kGOVFixFindings), fFindingID(findingID) {}
    virtual bool ChangesPaths() const { return true; }
    virtual bool ChangesTexts() const { return true; }
    virtual bool Apply(GOElement& element) = 0;

private:
    int32_t fFindingID;
};

// Sets the fill and stroke overprint of the selected objects as requested. Purpose 0 changes
// paths, 1 (white text) and 2 (black text) change texts. Each changed object is a finding
// (category "Fix").
class GOVChangeOverprint : public GOVOverprintElementChange {
public:
    enum Purpose : long { kLineArt = 0, kWhiteText = 1, kBlackText = 2 };

    GOVChangeOverprint(long fillRequest = kOverprintAsIs, long strokeRequest = kOverprintAsIs, long purpose = kLineArt);
    GOV_DECLARE_SETTINGS_VISITOR(GOVChangeOverprint)

protected:
    bool ChangesPaths() const override { return fPurpose == kLineArt; }
    bool ChangesTexts() const override { return fPurpose != kLineArt; }
    bool Apply(GOElement& element) override;

private:
    long fFill, fStroke, fPurpose;
};

// Selects the paths and texts whose fill and stroke overprint settings are as given: 0 off,
// 1 or 2 on, 999 either.
class GOVSelectByOverprint : public GOVContentSelect {
public:
    GOVSelectByOverprint(long fill = kOverprintAsIs, long stroke = kOverprintAsIs);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectByOverprint)

    bool Select(GOContentObject& object) override;

private:
    long fFill, fStroke;
};

// Makes the overprint of the selected objects reach every separation: a DeviceGray fill
// (with `fill`) or stroke (with `stroke`) colour becomes the DeviceCMYK colour that prints
// the same black on the Black plate alone (0, 0, 0, 1 - grey), so that with overprint mode 1
// the other process plates keep what lies below; overprint mode 1 is set where overprint is
// on. Each changed object is a finding (category "Fix").
class GOVChangeOptOnAllSeps : public GOVOverprintElementChange {
public:
    GOVChangeOptOnAllSeps(bool fill = true, bool stroke = false);
    GOV_DECLARE_SETTINGS_VISITOR(GOVChangeOptOnAllSeps)

protected:
    bool Apply(GOElement& element) override;

private:
    bool fFill, fStroke;
};
