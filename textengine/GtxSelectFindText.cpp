/*
 * Selects text objects by search in two steps. The page test runs GtxFindTool over the page, keeps
 * the content objects of the matches and answers false; the text test then only looks its own
 * object up in that set. The set therefore has to be filled by the page test before a text of the
 * page is tested, and EndSelect empties it again, as it holds plain pointers into the page.
 */
#include "GtxSelectFindText.h"

#include <memory>

#include "GOActionRegistry.h"
#include "GOPage.h"
#include "GOText.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GStringPool.h"
#include "GtxFindTool.h"

namespace {

const GStringPoolEntry kFindTextStrings[] = {
    {GtxSelectFindText::kTitleStringID, "Find text"},
    {GtxSelectFindText::kDescriptionStringID, "Selects the text objects that hold \"%1\""},
};

}  // namespace

GtxSelectFindText::GtxSelectFindText(const GString& textToFind, bool caseSensitive)
    : GOVDefaultSelect(kActionID, 1, kTitleStringID, kDescriptionStringID),
      fTextToFind(textToFind),
      fCaseSensitive(caseSensitive) {
    SetEditingZones(0x6000);
    SetAllowedGrouping(3);
}

// Copies the two settings only: fFound and fFoundSet start empty, because matches belong to a
// selection in progress.
GtxSelectFindText::GtxSelectFindText(const GtxSelectFindText& other)
    : GOVDefaultSelect(other), fTextToFind(other.fTextToFind), fCaseSensitive(other.fCaseSensitive) {}

const GOVSettingsTable* GtxSelectFindText::GetSettingsTable() const {
    static const GOVSettingsTable table{
        GOVField<&GtxSelectFindText::fTextToFind>(1, "TextToFind"),
        GOVField<&GtxSelectFindText::fCaseSensitive>(2, "CaseSensitive"),
    };
    return &table;
}

void GtxSelectFindText::GetDescription(GString& description) const {
    GOVDefaultSelect::GetDescription(description);
    description.SubstituteParams(fTextToFind);
}

bool GtxSelectFindText::Select(GOPage& page) {
    fFound.Clear();
    fFoundSet.clear();
    // The page is the run's: the tool only borrows it for this call.
    std::shared_ptr<GOPage> borrowed(std::shared_ptr<GOPage>(), &page);
    GtxFindTool tool;
    // The pointer shares ownership with nothing, so the page is not deleted when the tool lets go
    // of it.
    tool.SetPage(borrowed);
    // The matches must be the objects the run tests next, so the tool reads the run's content.
    if (GOVRunScope* scope = GetRunScope()) tool.SetPageContent(scope->GetObjects().GetPageContent());
    tool.SetSinglePage(true);
    tool.SetFindString(fTextToFind);
    tool.SetCaseSensitive(fCaseSensitive);
    while (tool.FindNext()) tool.CollectMatchObjects(fFound);
    // An object with two matches stands twice in fFound but once in the set.
    fFoundSet.insert(fFound.begin(), fFound.end());
    return false;
}

bool GtxSelectFindText::Select(GOTextBase& text) {
    // Before a page test, or after EndSelect, the set is empty and the answer is false.
    return fFoundSet.count(text.GetContentObject()) != 0;
}

void GtxSelectFindText::EndSelect(GOPage&) {
    fFound.Clear();
    fFoundSet.clear();
}

GOActionRegistrar* GtxSelectFindText::MakeRegistrar() {
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kFindTextStrings);
    return new GOActionRegistrar([] { GOActionRegistry::AddVisitor(new GtxSelectFindText(GString(), false)); }, [] {});
}
