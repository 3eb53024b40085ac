#pragma once
#include <string>
#include <vector>

#include "GBuffer.h"
#include "GContainers.h"
#include "GOVFamilies.h"
#include "GOVUsedInks.h"

// Checks the number of separations (printing plates) that the selected content objects
// need (GOVUsedInks says which inks colours need) against a relation that must hold, and
// reports when it does not: one finding for the document or, per page, one for each page
// that fails it. The relation is coded 0 <, 1 <=, 2 =, 3 !=, 4 >, 5 >=; "count op number"
// must hold (any other code: no finding).
//
// Settings: spotsOnly leaves the process inks out of the count; processWhenUsed counts
// every ink of DeviceCMYK and DeviceGray whenever they are used (otherwise only inks with a
// value above 0); ignoreCase takes spot names that differ only in case as one separation
// (also against the names); with useNames the separations named in the names table (the
// colorant names' bytes) are left out of the count.
//
// A finding logs "NumSeparations" (the count), "Required" (the relation and number) and
// "InkNames" (the separations counted, comma-separated).
class GOVCheckNumSeparations : public GOVContentCheck {
public:
    enum Relation : long { kLess = 0, kLessOrEqual = 1, kEqual = 2, kNotEqual = 3, kGreater = 4, kGreaterOrEqual = 5 };

    GOVCheckNumSeparations(long relation = kLessOrEqual, long number = 4, bool spotsOnly = false,
                           bool processWhenUsed = true, bool ignoreCase = false, bool useNames = false,
                           const GTable<GBuffer>& names = GTable<GBuffer>(), bool perPage = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckNumSeparations)

    long GetRelation() const { return fRelation; }
    long GetNumber() const { return fNumber; }
    bool GetSpotsOnly() const { return fSpotsOnly; }
    bool GetProcessWhenUsed() const { return fProcessWhenUsed; }
    bool GetIgnoreCase() const { return fIgnoreCase; }
    bool GetUseNames() const { return fUseNames; }
    const std::vector<std::string>& GetNames() const { return fNames; }
    bool GetPerPage() const { return fPerPage; }

    // Whether "count relation number" holds (false for an unknown relation code).
    static bool RelationHolds(long relation, long count, long number);

    void StartProcessing() override;
    void Visit(GOContentObject& object) override;
    void RunPage(GOVRunScope& scope) override;
    void RunDocumentEnd(GOVRunScope& scope) override;

protected:
    // For a check of its own that counts separations the same way (its own action id, title
    // and finding text).
    GOVCheckNumSeparations(long id, long titleStringID, int32_t messageID, long relation, long number, bool spotsOnly,
                           bool processWhenUsed, bool perPage);
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    // Reports the inks noted so far when their count fails the relation.
    void Evaluate();

    long fRelation;
    long fNumber;
    bool fSpotsOnly;
    bool fProcessWhenUsed;
    bool fIgnoreCase;
    bool fUseNames;
    std::vector<std::string> fNames;
    bool fPerPage;
    int32_t fMessageID;
    GOVUsedInks fInks;  // run state
};
