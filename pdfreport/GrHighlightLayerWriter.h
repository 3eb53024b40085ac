#pragma once
#include <cstdint>
#include <map>

#include "GAArray.h"
#include "GADict.h"
#include "GNonCopyable.h"
#include "GString.h"

class GODocument;
class GrHighlightAnnotationBuilder;
class GrReportItem;

// The optional-content layers of an annotated report: one layer per report item, to
// which the item's highlight annotations belong, and an empty layer that shows no
// highlight. All of them form one radio-button group, so that turning one on turns the
// others off; only the empty layer is on when the report opens. The layers go into the
// catalog's /OCProperties beside any the document has.
class GrHighlightLayerWriter : GNonCopyable {
public:
    GrHighlightLayerWriter(GODocument* document, GrHighlightAnnotationBuilder* builder);

    // Makes the item layers and attaches them to the highlight annotations, page by page.
    void WriteItemLayers();
    // The item's layer (made by WriteItemLayers; an invalid dictionary before).
    GADict GetItemLayer(const GrReportItem* item) const;
    // The empty layer, made on first use (initially on) together with the clear
    // annotation of the first page, which belongs to it.
    GADict GetEmptyLayer();

    // The name of an item layer: the prefix and a number that differs between the items.
    static GString GetItemLayerName(int32_t number);

private:
    GADict CreateLayer(const GString& name, bool on);
    void AttachItemLayer(const GADict& layer, const GrReportItem* item, int32_t pageIndex);
    GADict GetOCProperties();
    GAArray GetLayerList();
    GADict GetDefaultConfiguration();
    GAArray GetOnList();
    GAArray GetOffList();
    GAArray GetRadioGroup();
    // The array under the key, made (indirect) when missing or no array.
    template <class T>
    T GetOrMake(GADict& dict, const char* key);
    GAArray GetOrMakeArray(GADict& dict, const char* key);

    GODocument* fDocument;
    GrHighlightAnnotationBuilder* fBuilder;
    std::map<const GrReportItem*, GADict> fItemLayers;
    GAArray fRadioGroup;
    GADict fEmptyLayer;
};
