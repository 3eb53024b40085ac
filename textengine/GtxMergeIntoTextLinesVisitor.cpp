#include "GtxMergeIntoTextLinesVisitor.h"

#include <memory>
#include <vector>

#include "GMathLib.h"
#include "GOActionRegistry.h"
#include "GOPage.h"
#include "GOText.h"
#include "GOVChangeSplitInCharacters.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GStringPool.h"
#include "GtxEditText.h"
#include "GtxPageTableRun.h"
#include "GtxTextInfo.h"
#include "GtxTextRecognizer.h"

namespace {

const GStringPoolEntry kMergeStrings[] = {
    {kGtxStrTitleMergeIntoTextLines, "Merge text into lines"},
    {kGtxStrTextMergedIntoLines, "Text merged into lines"},
};

}  // namespace

GtxMergeIntoTextLinesVisitor::GtxMergeIntoTextLinesVisitor()
    : GOVDefaultChange(kGtxActionMergeIntoTextLines, 1, kGtxStrTitleMergeIntoTextLines, kGOVFixFindings) {
    SetEditingZones(0x6000);
}

GtxMergeIntoTextLinesVisitor::GtxMergeIntoTextLinesVisitor(const GtxMergeIntoTextLinesVisitor& other)
    : GOVDefaultChange(other) {
    SetID(kGtxActionMergeIntoTextLines);
}

GtxMergeIntoTextLinesVisitor::~GtxMergeIntoTextLinesVisitor() = default;

GOActionRegistrar* GtxMergeIntoTextLinesVisitor::MakeRegistrar() {
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kMergeStrings);
    return new GOActionRegistrar([] { GOActionRegistry::AddVisitor(new GtxMergeIntoTextLinesVisitor); }, [] {});
}

void GtxMergeIntoTextLinesVisitor::LogConfiguration() {
    LogContextStringID(kGtxStrTextMergedIntoLines);
}

long GtxMergeIntoTextLinesVisitor::Change(GOTextBase&) {
    LogCurrentObject();
    return kChanged;
}

void GtxMergeIntoTextLinesVisitor::RunPage(GOVRunScope& scope) {
    if (scope.GetPage()) MergePage(scope);
}

void GtxMergeIntoTextLinesVisitor::MergePage(GOVRunScope& scope) {
    GOPage& page = *scope.GetPage();

    // 1. The selected texts of the page.
    GtxTextInfoReport selected(0);
    {
        GOVTable gather;
        gather.Append(std::make_unique<GtxGatherTextItemsVisitor>(1, &selected));
        GtxRunTableOnPage(gather, scope);
    }

    // 2. Their lines, in reading order.
    GtxTextRecognizer recognizer(&selected, 0);
    recognizer.Recognize();
    GtxTextGroupTable groups;
    recognizer.CollectTextGroups(groups);
    if (groups.IsEmpty()) return;

    // The line layout the edit texts take must be there before the first text is split:
    // without it a split line could not be joined again and the page would be left in
    // characters.
    const GMatrix pageMatrix = page.GetPageMatrix();
    { GtxEditText probe(GPoint(0, 0), 0, pageMatrix, 0, GtxEditTextLayoutType(0, 0)); }

    // 3. Each line on its own: split into characters, gathered, joined.
    for (const GtxTextGroupPtr& group : groups) {
        // The line's texts and their keys; a text that is split leaves the page with the run.
        const GTable<GOTextBase*> texts = group->texts;
        std::vector<const GOContentObject*> selection;
        std::vector<uint64_t> keys;
        for (GOTextBase* text : texts) {
            selection.push_back(text->GetContentObject());
            keys.push_back(GOVChangeSplitInCharacters::KeyOf(*text));
        }

        GOVChangeSplitInCharacters::TextToChars characters(5);
        GtxTextInfoReport gathered(0);
        {
            GOVTable table;
            table.Append(std::make_unique<GOVSelectObjects>(selection));
            auto split = std::make_unique<GOVChangeSplitInCharacters>();
            split->SetEnableBBoxLogging(false);
            split->SetTextToCharsMapping(&characters);
            table.Append(std::move(split));
            table.Append(std::make_unique<GtxGatherTextItemsVisitor>(1, &gathered));
            table.Append(std::make_unique<GOVSelectOperator>(GOVSelectOperator::kJoin));
            GtxRunTableOnPage(table, scope);
        }

        // The characters in the order of the line's texts; a text that was not split stands
        // for itself.
        GTable<GOTextBase*> order;
        for (size_t i = 0; i < texts.GetSize(); ++i) {
            if (const GTable<GOTextBase*>* parts = characters.Get(keys[i]))
                for (GOTextBase* part : *parts) order.Add(part);
            else
                order.Add(texts[i]);
        }
        if (gathered.GetItems().IsEmpty()) continue;

        GtxEditText editText(gathered, GMathLib::degrees(group->angle), pageMatrix,
                             GtxEditTextLayoutType(0, group->alignment), &order);
        GTable<GOTextBase*> joined;
        GOVTable join;
        editText.JoinGlyphs(joined, join, false);
        GtxRunTableOnPage(join, scope);
    }
}
