/*
 * Starts and stops the tool layer by counting: the first Initialize adds the texts and creates a
 * registrar for the engine's actions, and the last Finalize destroys all registrars. In between,
 * AddRegistration appends further ones. The prototypes are built only when GOActionRegistry next
 * runs its pending registrations. One mutex guards the count and the list.
 */
#include "GODoctoolsLayer.h"

#include <memory>
#include <mutex>
#include <vector>

#include "GOActionRegistry.h"
#include "GOVCosmeticGroup.h"
#include "GOVDefaultRemove.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GStringPool.h"

namespace {
std::mutex gLock;
int gStarts = 0;
// Held by pointer because the pending queue stores each registrar's address, which must stay the
// same when this vector grows.
std::vector<std::unique_ptr<GOActionRegistrar>> gRegistrars;

// May run long after Initialize has returned, on whichever thread consults the registry first; the
// registry takes over each prototype.
void RegisterEngineActions() {
    GOActionRegistry::AddVisitor(new GOVSelectOperator(GOVSelectOperator::kNewSelectionOfAll));
    GOActionRegistry::AddVisitor(new GOVSelectOperatorRoll(2, 1));
    GOActionRegistry::AddVisitor(new GOVSelectSave);
    GOActionRegistry::AddVisitor(new GOVSelectRestore);
    GOActionRegistry::AddVisitor(new GOVSelectObjects);
    GOActionRegistry::AddVisitor(new GOVSetLastAdded(false));
    GOActionRegistry::AddVisitor(new GOVSelectLastAdded);
    GOActionRegistry::AddVisitor(new GOVSetReportContext(0L));
    GOActionRegistry::AddVisitor(new GOVResetReportContext);
    GOActionRegistry::AddVisitor(new GOVCosmeticGroup);
    GOActionRegistry::AddVisitor(new GOVDefaultRemove(false));
}

void RegisterStrings() {
    static const GStringPoolEntry kTexts[] = {
        {kGOVStrObjectRemoved, "Object removed"},
        {kGOVStrPageNotRead, "Page content could not be read; the page was not checked completely"},
        {kGOVStrCheckNotDone, "Check could not be done; the document was not checked completely"},
        {kGOVStrObjectNotRead, "Object %Object% could not be read; the document was not checked completely"},
        {kGOVStrFileNotRead, "The file's structure could not be read; the document was not checked completely"},
        {kGOVStrPageTreeRepaired, "Page tree repaired on open: %Details%"},
        {kGOVStrRepairedOnOpen, "Document repaired on open: %Details%"},
        {kGOVStrTitleDefaultRemove, "Remove selected objects"},
    };
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
}  // namespace

bool GODoctoolsLayer::Initialize() {
    std::lock_guard<std::mutex> guard(gLock);
    if (gStarts++ == 0) {
        RegisterStrings();
        gRegistrars.push_back(std::make_unique<GOActionRegistrar>(RegisterEngineActions, nullptr));
    }
    return true;
}

void GODoctoolsLayer::Finalize() {
    std::lock_guard<std::mutex> guard(gLock);
    // Two starts need two stops: going from 2 to 1 returns here, from 1 to 0 goes on. A surplus
    // call finds 0 and leaves the count alone.
    if (gStarts == 0 || --gStarts != 0) return;
    while (!gRegistrars.empty()) gRegistrars.pop_back();  // last registered first
}

bool GODoctoolsLayer::IsInitialized() {
    std::lock_guard<std::mutex> guard(gLock);
    return gStarts > 0;
}

void GODoctoolsLayer::AddRegistration(void (*registration)()) {
    std::lock_guard<std::mutex> guard(gLock);
    // Dropped silently while the layer is stopped; after a full stop, registrations have to be
    // added again.
    if (gStarts > 0 && registration) gRegistrars.push_back(std::make_unique<GOActionRegistrar>(registration, nullptr));
}
