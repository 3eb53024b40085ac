#pragma once
#include <set>
#include <string>

#include "GOVFamilies.h"
#include "GOVUsedInks.h"
#include "GOVInformFilterFormatCompr.h"

// The inventories of a document that reports list: fonts, colours, images, OPI references,
// page boxes, output intents, inks and layers. Each is an inform visitor (no weight), logs
// one finding per thing found, under the value names the reports read, and finds things
// in the pages of the run's scope (forms included, as their content is interpreted).

// One finding per font (per font dictionary, at its first use), category "FontInfo":
// "FontName", "FontType", "IsEmbedded", "IsSubset", "IsOpenTypeEmbedded", "BaseFontType"
// (the embedded program's kind) and "EncodingType".
class GOVInformFonts : public GOVDefaultInform {
public:
    GOVInformFonts();
    GOV_DECLARE_CLONE(GOVInformFonts)
    bool WantsContent() const override { return true; }
    void StartProcessing() override;
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;

private:
    std::set<std::string> fSeen;
};

// One finding per colour space family used for fills and strokes of content objects and
// by images (at its first use), category "ColorInfo": "ColorSpaceName", "Colorants"
// (Separation and DeviceN) and "NumComponents".
class GOVInformColors : public GOVDefaultInform {
public:
    GOVInformColors();
    GOV_DECLARE_CLONE(GOVInformColors)
    bool WantsContent() const override { return true; }
    void StartProcessing() override;
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;

private:
    std::set<std::string> fSeen;
};

// One finding per image drawn (XObject or inline), category "ImageInfo": "ImageType",
// "MainColorSpace" (the family name), "PixelSize" (width and height), "BitsPerChannel",
// "EffectiveResolution" (x and y pixels per inch), "IsImageMask" and "IsInline".
class GOVInformImages : public GOVDefaultInform {
public:
    GOVInformImages();
    GOV_DECLARE_CLONE(GOVInformImages)
    bool WantsContent() const override { return true; }
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;
};

// One finding per image or form XObject with an OPI dictionary, category "OPIInfo":
// "OPIType" (4300519 OPI 1.3, 4300520 OPI 2.0, 4300521 both) and "OPIFileName".
class GOVInformOPI : public GOVDefaultInform {
public:
    GOVInformOPI();
    GOV_DECLARE_CLONE(GOVInformOPI)
    bool WantsContent() const override { return true; }
    void StartProcessing() override;
    void Visit(GOContentObject& object) override;
    void LogConfiguration() override;

private:
    std::set<std::string> fSeen;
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
class GOVInformOutputIntent : public GOVDefaultInform {
public:
    GOVInformOutputIntent();
    GOV_DECLARE_CLONE(GOVInformOutputIntent)
    void RunDocumentEnd(GOVRunScope& scope) override;
    void LogConfiguration() override;
};

// One finding for the document with the inks its content uses, category "InkInfo":
// "InkNames" (process inks Cyan, Magenta, Yellow, Black as far as used, then spot colorants
// in first-use order).
class GOVInformInks : public GOVDefaultInform {
public:
    GOVInformInks();
    GOV_DECLARE_CLONE(GOVInformInks)
    bool WantsContent() const override { return true; }
    void StartProcessing() override;
    void Visit(GOContentObject& object) override;
    void RunDocumentEnd(GOVRunScope& scope) override;
    void LogConfiguration() override;

private:
    GOVUsedInks fInks;
};

// One finding per optional-content group (layer) of the document, category "LayerInfo":
// "LayerName" and "IsOn" (its state in the default configuration).
class GOVInformLayers : public GOVDefaultInform {
public:
    GOVInformLayers();
    GOV_DECLARE_CLONE(GOVInformLayers)
    void RunDocumentEnd(GOVRunScope& scope) override;
    void LogConfiguration() override;
};
