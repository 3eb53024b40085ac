// The find-text selection of action lists: selects the text objects of a page that hold an
// occurrence of a string, optionally ignoring case. An occurrence may run over several text
// objects of one line; every one of them is selected.
#pragma once

#include <unordered_set>

#include "GContainers.h"
#include "GOVFamilies.h"
#include "GString.h"

class GOActionRegistrar;
class GOContentObject;

class GtxSelectFindText : public GOVDefaultSelect {
public:
    enum : long { kActionID = 4767, kTitleStringID = 473860, kDescriptionStringID = 473861 };

    explicit GtxSelectFindText(const GString& textToFind = GString(), bool caseSensitive = false);
    GtxSelectFindText(const GtxSelectFindText& other);
    GOV_DECLARE_CLONE(GtxSelectFindText)

    long GetVersion() const override { return 1; }
    void GetDescription(GString& description) const override;
    bool WantsContent() const override { return true; }

    // Finds the matches of the page; the page itself is never selected.
    bool Select(GOPage& page) override;
    bool Select(GOTextBase& text) override;
    void EndSelect(GOPage& page) override;

    const GString& GetTextToFind() const { return fTextToFind; }
    bool IsCaseSensitive() const { return fCaseSensitive; }

    // The registration of the action's prototype (and of its texts) for the text engine layer.
    static GOActionRegistrar* MakeRegistrar();

protected:
    const GOVSettingsTable* GetSettingsTable() const override;

private:
    GString fTextToFind;
    bool fCaseSensitive;
    // The content objects of the page's matches (an object may appear more than once), and
    // the same as a set for the object tests.
    GTable<GOContentObject*> fFound;
    std::unordered_set<const GOContentObject*> fFoundSet;
};
