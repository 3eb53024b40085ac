#pragma once
#include <algorithm>
#include <set>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GOVFamilies.h"
#include "GOVUsedInks.h"
#include "GOVInformFilterFormatCompr.h"

class GOColorSpaceResource;

// The inventories of a document that reports list: fonts, colours, images, OPI references,
// page boxes, output intents, inks and layers. Each is an inform visitor (no weight), logs
// one finding per thing found, under the value names the reports read, and finds things
// in the pages of the run's scope (forms included, as their content is interpreted).

// The common part of the inventory informs: no weight, one report category, and one finding
// text whose value names the constructor lists. Informs that list each thing once note the
// keys of the things seen in the run (FirstSeen); the list starts empty with each run.
class GOVInventoryInform : public GOVDefaultInform {
public:
    bool WantsContent() const override { return fWantsContent; }
    void StartProcessing() override;
    void StopProcessing() override;
    void LogConfiguration() override;

protected:
    // wantsContent: the inform visits the content objects of the pages.
    GOVInventoryInform(long id, int32_t titleID, int32_t category, int32_t messageID, bool wantsContent,
                       std::initializer_list<const char*> valueNames);
    // Whether the key is new in this run (it is noted as seen).
    bool FirstSeen(const std::string& key) { return fSeen.insert(key).second; }
    // Resources (fonts, colour spaces) whose key this run has seen, told apart by address
    // before their key is made: most objects use one of a few. MetBefore answers whether the
    // resource was kept; Keep keeps it (the first 16), held so that no other resource takes
    // its address. Only resources whose key never changes are kept.
    bool MetBefore(const void* resource) const {
        return std::any_of(fKnown.begin(), fKnown.end(), [&](const auto& known) { return known.get() == resource; });
    }
    void Keep(std::shared_ptr<const void> resource) {
        if (fKnown.size() < 16) fKnown.push_back(std::move(resource));
    }
    // The run's document when the selection holds it, made the current object of the
    // findings; null otherwise (no document, an invalid one, or one not selected).
    GODocument* SelectedDocument(GOVRunScope& scope);

private:
    int32_t fMessageID;
    bool fWantsContent;
    std::vector<const char*> fValueNames;
    std::set<std::string> fSeen;
    std::vector<std::shared_ptr<const void>> fKnown;
};

// One finding per font (per font dictionary, at its first use), category "FontInfo":
// "FontName", "FontType", "IsEmbedded", "IsSubset", "IsOpenTypeEmbedded", "BaseFontType"
// (the embedded program's kind) and "EncodingType".
class GOVInformFonts : public GOVInventoryInform {
public:
    GOVInformFonts();
    GOV_DECLARE_CLONE(GOVInformFonts)
    void Visit(GOContentObject& object) override;
};

// One finding per colour space family used for fills and strokes of content objects and
// by images (at its first use), category "ColorInfo": "ColorSpaceName", "Colorants"
// (Separation and DeviceN) and "NumComponents".
class GOVInformColors : public GOVInventoryInform {
public:
    GOVInformColors();
    GOV_DECLARE_CLONE(GOVInformColors)
    void Visit(GOContentObject& object) override;
};

// One finding per image drawn (XObject or inline), category "ImageInfo": "ImageType",
// "MainColorSpace" (the family name), "PixelSize" (width and height), "BitsPerChannel",
// "EffectiveResolution" (x and y pixels per inch), "IsImageMask" and "IsInline". A document
// in scope without any image gets one document finding without values instead, with the
// message "Document doesn't use any images".
class GOVInformImages : public GOVInventoryInform {
public:
    GOVInformImages();
    GOV_DECLARE_CLONE(GOVInformImages)
    void StartProcessing() override;
    void LogConfiguration() override;
    void RunDocumentEnd(GOVRunScope& scope) override;
    void Visit(GOContentObject& object) override;

private:
    long fImages = 0;
};

// One finding per image or form XObject with an OPI dictionary, category "OPIInfo":
// "OPIType" (4300519 OPI 1.3, 4300520 OPI 2.0, 4300521 both) and "OPIFileName".
class GOVInformOPI : public GOVInventoryInform {
public:
    GOVInformOPI();
    GOV_DECLARE_CLONE(GOVInformOPI)
    void Visit(GOContentObject& object) override;
};

// The page boxes of every page in scope (as GOVInformPages), as the page-box inventory.
class GOVInformPageBoxes : public GOVInformPages {
public:
    GOVInformPageBoxes();
    GOV_DECLARE_CLONE(GOVInformPageBoxes)
};

// One finding per output intent of the document, category "OutputIntentInfo": "Subtype",
// "OutputConditionIdentifier", "OutputCondition", "RegistryName", "Info" and
// "HasDestOutputProfile".
class GOVInformOutputIntent : public GOVInventoryInform {
public:
    GOVInformOutputIntent();
    GOV_DECLARE_CLONE(GOVInformOutputIntent)
    void RunDocumentEnd(GOVRunScope& scope) override;
};

// One finding for the document with the inks its content uses, category "InkInfo":
// "InkNames" (process inks Cyan, Magenta, Yellow, Black as far as used, then spot colorants
// in first-use order).
class GOVInformInks : public GOVInventoryInform {
public:
    GOVInformInks();
    GOV_DECLARE_CLONE(GOVInformInks)
    void StartProcessing() override;
    void Visit(GOContentObject& object) override;
    void RunDocumentEnd(GOVRunScope& scope) override;

private:
    GOVUsedInks fInks;
};

// One finding per optional-content group (layer) of the document, category "LayerInfo":
// "LayerName" and "IsOn" (its state in the default configuration).
class GOVInformLayers : public GOVInventoryInform {
public:
    GOVInformLayers();
    GOV_DECLARE_CLONE(GOVInformLayers)
    void RunDocumentEnd(GOVRunScope& scope) override;
};
