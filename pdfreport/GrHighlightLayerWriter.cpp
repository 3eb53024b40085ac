/*
 * Creates the optional-content layers of the report and ties the highlight annotations to them.
 * WriteItemLayers first makes a layer for each item, then walks the pages and has the annotation
 * builder supply an annotation for each pair of page and item, whose /OC entry names the layer.
 * The catalog entries are looked up again on each use and made when missing, while the radio
 * group, the empty layer and the item layers are kept as members. WriteItemLayers does not make
 * the empty layer; it comes into being when GetEmptyLayer is first called.
 */
#include "GrHighlightLayerWriter.h"

#include "GODocument.h"
#include "GProgress.h"
#include "GrAnnotatedReportItems.h"
#include "GrAnnotatedReportKeys.h"
#include "GrHighlightAnnotationBuilder.h"
#include "GrReportItem.h"

namespace AK = GrAnnotatedKeys;

namespace {
// These two overloads let the GetOrMake template pick the typed getter from its entry type.
bool GrLayerGetEntry(GADict& dict, const char* key, GAArray& array) {
    return dict.GetArray(key, array);
}
bool GrLayerGetEntry(GADict& dict, const char* key, GADict& entry) {
    return dict.GetDict(key, entry);
}
}  // namespace

GrHighlightLayerWriter::GrHighlightLayerWriter(GODocument* document, GrHighlightAnnotationBuilder* builder)
    : fDocument(document), fBuilder(builder) {}

GString GrHighlightLayerWriter::GetItemLayerName(int32_t number) {
    return GString(std::string(AK::kLayerPrefix) + std::to_string(number));
}

// The entry of a dictionary under the key, made indirect and put in when it is missing.
template <class T>
T GrHighlightLayerWriter::GetOrMake(GADict& dict, const char* key) {
    T entry;
    if (!GrLayerGetEntry(dict, key, entry)) {
        // The new entry is indirect, so the dictionary refers to the same object that the caller
        // goes on to fill.
        entry = T(fDocument->GetGADoc(), GAPersistentObject::kIndirect);
        dict.Put(key, entry);
    }
    return entry;
}

GAArray GrHighlightLayerWriter::GetOrMakeArray(GADict& dict, const char* key) {
    return GetOrMake<GAArray>(dict, key);
}

GADict GrHighlightLayerWriter::GetOCProperties() {
    GADict catalog = fDocument->GetGADoc().GetCatalog();
    return GetOrMake<GADict>(catalog, AK::kOCProperties);
}

GAArray GrHighlightLayerWriter::GetLayerList() {
    GADict properties = GetOCProperties();
    return GetOrMakeArray(properties, AK::kOCGs);
}

GADict GrHighlightLayerWriter::GetDefaultConfiguration() {
    GADict properties = GetOCProperties();
    return GetOrMake<GADict>(properties, "D");
}

GAArray GrHighlightLayerWriter::GetOnList() {
    GADict configuration = GetDefaultConfiguration();
    return GetOrMakeArray(configuration, AK::kON);
}

GAArray GrHighlightLayerWriter::GetOffList() {
    GADict configuration = GetDefaultConfiguration();
    return GetOrMakeArray(configuration, AK::kOFF);
}

GAArray GrHighlightLayerWriter::GetRadioGroup() {
    // The group is new and stands beside any the document has. It must be kept: a fresh group for
    // each layer would leave no layers to switch each other off.
    if (!fRadioGroup.IsValid()) {
        GADict configuration = GetDefaultConfiguration();
        GAArray groups = GetOrMakeArray(configuration, AK::kRBGroups);
        fRadioGroup = GAArray(fDocument->GetGADoc(), GAPersistentObject::kIndirect);
        groups.Append(fRadioGroup);
    }
    return fRadioGroup;
}

GADict GrHighlightLayerWriter::CreateLayer(const GString& name, bool on) {
    GADict layer(fDocument->GetGADoc(), GAPersistentObject::kIndirect);
    layer.PutName("Type", AK::kOCG);
    layer.PutText("Name", name);
    // A layer has to be listed in /OCGs to count as one, in the on or off list for its initial
    // state, and in the radio group. It is indirect because all these lists must refer to one
    // object.
    GetLayerList().Append(layer);
    (on ? GetOnList() : GetOffList()).Append(layer);
    GetRadioGroup().Append(layer);
    return layer;
}

GADict GrHighlightLayerWriter::GetEmptyLayer() {
    if (!fEmptyLayer.IsValid()) {
        fEmptyLayer = CreateLayer(GString(AK::kEmptyLayer), true);
        GADict clear = fBuilder->CreateClearAnnotation();
        clear.Put(AK::kOC, fEmptyLayer);
    }
    return fEmptyLayer;
}

GADict GrHighlightLayerWriter::GetItemLayer(const GrReportItem* item) const {
    auto found = fItemLayers.find(item);
    return found == fItemLayers.end() ? GADict() : found->second;
}

void GrHighlightLayerWriter::WriteItemLayers() {
    const std::vector<GrReportItem*>& items = fBuilder->GetReportItems()->GetItems();
    int32_t number = 0;
    // Each call makes a new set of layers, so this should run once per document.
    for (const GrReportItem* item : items) fItemLayers[item] = CreateLayer(GetItemLayerName(number++), false);
    const long pageCount = fDocument->GetPageCount();
    // Pages form the outer loop to suit the builder's one-page cache: three items absent from ten
    // pages share 10 annotations, where the opposite nesting would make 30.
    for (long page = 0; page < pageCount; ++page) {
        GProgress pageProgress(1.0 / double(pageCount));
        for (const GrReportItem* item : items) AttachItemLayer(fItemLayers[item], item, int32_t(page));
        pageProgress.End();
    }
}

void GrHighlightLayerWriter::AttachItemLayer(const GADict& layer, const GrReportItem* item, int32_t pageIndex) {
    const GRange pages = item->GetInstances().GetActualPages();
    // The item's pages count from 1 and the index from 0, hence the added 1.
    if (pages.IsInRange(int64_t(pageIndex) + 1)) {
        GADict annotation = fBuilder->CreateItemAnnotation(pageIndex, item);
        annotation.Put(AK::kOC, layer);
        return;
    }
    // Pages without the item are dimmed whole while its layer is on.
    GADict annotation = fBuilder->GetNoItemAnnotation(pageIndex);
    GADict membership;
    // An annotation has one /OC entry but may serve several items, so it points to a membership
    // listing their layers. The first absent item makes it and later ones extend it. With no
    // policy given, it is visible when any listed layer is on.
    if (!annotation.GetDict(AK::kOC, membership)) {
        membership = GADict(fDocument->GetGADoc(), GAPersistentObject::kIndirect);
        membership.PutName("Type", AK::kOCMD);
        annotation.Put(AK::kOC, membership);
    }
    // The membership's list of layers is kept in the dictionary itself: viewers that
    // honour memberships on annotations do not all follow a reference there.
    GAArray layers;
    if (!membership.GetArray(AK::kOCGs, layers)) {
        membership.Put(AK::kOCGs, GAArray(fDocument->GetGADoc()));
        // The array is read back so that Append reaches the one held by the membership, not the
        // temporary just put in.
        membership.GetArray(AK::kOCGs, layers);
    }
    layers.Append(layer);
}
