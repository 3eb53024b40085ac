/*
 * Sets up and takes down the text layer behind a start count, so that several users can start it
 * independently as long as each start is matched by a stop. The editing actions are initialized
 * before the registrars of the find-text and merge actions are made, and finalized after the
 * registrars and the layout factory are gone.
 */
#include "GtxTextEditLayer.h"

#include <memory>
#include <vector>

#include "GOActionRegistry.h"
#include "GOVTextEditActions.h"
#include "GStringPool.h"
#include "GtxEditTextLayoutFactory.h"
#include "GtxMergeIntoTextLinesVisitor.h"
#include "GtxSelectFindText.h"

namespace {

int32_t gStartCount = 0;

std::vector<std::unique_ptr<GOActionRegistrar>>& Registrars() {
    static std::vector<std::unique_ptr<GOActionRegistrar>> registrars;
    return registrars;
}

const GStringPoolEntry kGtxStrings[] = {
    {kGtxStrInsertText, "Insert text"},
    {kGtxStrMoveText, "Move text"},
    {kGtxStrStopTextEditing, "Stop text editing"},
};

}  // namespace

bool InitializeTextEditLayer() {
    if (gStartCount++ != 0) return true;
    const bool usable = GOVTextEditActions::Initialize();
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kGtxStrings);
    Registrars().emplace_back(GtxSelectFindText::MakeRegistrar());
    Registrars().emplace_back(GtxMergeIntoTextLinesVisitor::MakeRegistrar());
    return usable;
}

int32_t FinalizeTextEditLayer() {
    --gStartCount;
    if (gStartCount == 0) {
        auto& registrars = Registrars();
        while (!registrars.empty()) registrars.pop_back();
        GtxEditTextLayoutFactory::DeleteEditTextLayoutFactory();
        GOVTextEditActions::Finalize();
    }
    // A stop without a start leaves -1; back at 0, the next start does its work again.
    if (gStartCount < 0) gStartCount = 0;
    return gStartCount;
}

int32_t GetTextEditLayerStartCount() {
    return gStartCount;
}

size_t GetTextEditLayerRegistrarCount() {
    return Registrars().size();
}
