#include "GOVActionsLayer.h"

#include <memory>
#include <mutex>

#include "GOActionRegistry.h"
#include "GODoctoolsLayer.h"
#include "GOVCheckfixStrings.h"
#include "GOVFontVisitors.h"
#include "GOVImageVisitors.h"
#include "GOVInformFilterFormatCompr.h"
#include "GStringPool.h"

namespace {
std::mutex gLock;
int gStarts = 0;
std::unique_ptr<GOActionRegistrar> gRegistrar;

void RegisterActions() {
    GOActionRegistry::AddVisitor(new GOVInformPages);
    GOActionRegistry::AddVisitor(new GOVInformFilterFormatCompr);
    GOActionRegistry::AddVisitor(new GOVSelectFontEmbedded(false));
    GOActionRegistry::AddVisitor(new GOVCheckFontEmbedded(true, false));
    GOActionRegistry::AddVisitor(new GOVSelectImageType(GOVSelectImageType::kColor));
    GOActionRegistry::AddVisitor(new GOVCheckImageResolution);
}
}  // namespace

void GOVRegisterCheckfixStrings() {
    static const GStringPoolEntry kTexts[] = {
        {kStrFontNotEmbedded, "Font not embedded"},
        {kStrFontEmbedded, "Font embedded"},
        {kStrImageResolution, "Image resolution out of range"},
        {kStrPageInfo, "Page information"},
        {kStrFilterFormatCompr, "Filters, data format and compression"},
        {kStrTitleInformPages, "Inform about pages"},
        {kStrTitleInformFilters, "Inform about filters, data format and compression"},
        {kStrTitleSelectFontEmbedded, "Select text by font embedding"},
        {kStrTitleCheckFontEmbedded, "Check font embedding"},
        {kStrTitleSelectImageType, "Select images by type"},
        {kStrTitleCheckImageResolution, "Check image resolution"},
    };
    GStringPoolSupport::AddStringPoolData("enUS", "WinAnsiEncoding", kTexts, sizeof(kTexts) / sizeof(kTexts[0]));
}

bool GOVActionsLayer::Initialize() {
    std::lock_guard<std::mutex> guard(gLock);
    if (gStarts++ == 0) {
        GODoctoolsLayer::Initialize();
        GOVRegisterCheckfixStrings();
        gRegistrar = std::make_unique<GOActionRegistrar>(RegisterActions, nullptr);
    }
    return true;
}

void GOVActionsLayer::Finalize() {
    std::lock_guard<std::mutex> guard(gLock);
    if (gStarts == 0 || --gStarts != 0)
        return;
    gRegistrar.reset();
    GODoctoolsLayer::Finalize();
}
