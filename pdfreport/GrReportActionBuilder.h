#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "GADict.h"
#include "GBuffer.h"
#include "GNonCopyable.h"
#include "GString.h"

class GODocument;
class GrHighlightLayerWriter;
class GrReportItem;

// The actions of an annotated report's bookmarks, made in the report copy and cached: a
// jump to a page followed by turning on an item's layer (shared by the bookmarks of one
// item on one page), turning on the empty layer (stop highlighting), and web links.
class GrReportActionBuilder : GNonCopyable {
public:
    GrReportActionBuilder(GODocument* document, GrHighlightLayerWriter* layers);
    ~GrReportActionBuilder();

    // Jumps to the page and shows the item's highlight. Asking for another page than the
    // last one empties the jump cache.
    GADict GetItemAction(const GrReportItem* item, int32_t pageIndex);
    // Shows the empty layer (made once).
    GADict GetStopHighlightingAction();
    GADict CreateURIAction(const GBuffer& uri);
    // A web link to the help page of the item's action, or the null object.
    GAObject CreateHelpAction(const GrReportItem* item);

private:
    GADict CreateAction(const char* kind);
    GADict CreateGoToPageAction(int32_t pageIndex);
    GADict GetShowLayerAction(const GrReportItem* item);
    GADict CreateSetLayerOnAction(const GADict& layer);
    const GString& GetHelpURLTemplate();

    GODocument* fDocument;
    GrHighlightLayerWriter* fLayers;
    std::map<const GrReportItem*, GADict> fLayerActions;
    GADict fStopAction;
    std::map<const GrReportItem*, GADict> fJumpActions;
    int32_t fCachedPage = -1;
    GBuffer fProductCode;
    std::unique_ptr<GString> fHelpTemplate;
};
