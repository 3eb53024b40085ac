#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "GNonCopyable.h"
#include "GrPDFReportKinds.h"
#include "GPathName.h"
#include "GString.h"
#include "GrPDFReportLayoutSettings.h"

class GODocument;
class GOPage;
class GOElement;
class GOFontResource;
class GOCloneStrategy;
class GrLimitedReportDatabase;
class GrReportFontCache;
class GtxFontIterator;

// One loaded report layout, ready for drawing: its settings, the icon forms of its icon
// template document, the page every report page starts from and the fonts of its texts.
// Template documents named by relative paths are looked up in the layout file's folder;
// a document named by several template paths is opened once.
class GrPDFReportLayout : public GrPDFReportKinds, GNonCopyable {
public:
    // Loads the layout file (the built-in layout when no file exists at path). A damaged icon
    // template document raises the object model's error; a missing or damaged page or font
    // template leaves a blank A4 page template or no template fonts.
    explicit GrPDFReportLayout(const GPathName& path);
    ~GrPDFReportLayout();

    const GPathName& GetPath() const { return fPath; }
    GrPDFReportLayoutSettings* GetSettings() const { return fSettings.get(); }
    void ApplyItemLimits(GrLimitedReportDatabase& limits) const;

    // A new copy of the icon for the document of the clone strategy; null for kinds outside
    // 0..11 and missing icons.
    std::unique_ptr<GOElement> GetIconForm(int32_t kind, GOCloneStrategy& strategy) const;
    bool HasIconForm(int32_t kind) const;
    // The font of a text kind for the document of the clone strategy; empty for other kinds.
    std::shared_ptr<GOFontResource> GetFontResource(int32_t kind, GOCloneStrategy& strategy) const;
    // A font by name from the layout's font cache, with its fallbacks (the language's report
    // font, the language's alternate font, then "Helvetica" in English); empty when none.
    std::shared_ptr<GOFontResource> GetFontResourceByName(const GString& name);
    // A new iterator over the alternate fonts of the font cache.
    std::unique_ptr<GtxFontIterator> GetAlternateFontIterator() const;
    // Switches the string pool back to the language the font cache replaced with English for
    // its last fallback (false); true when it replaced none.
    bool RestoreLanguage();
    GrReportFontCache& GetFontCache() const { return *fFontCache; }

    // Inserts a new first page into the target whose entries are copies of the template's.
    void ApplyPageTemplate(GODocument& target, GOCloneStrategy& strategy) const;
    const std::shared_ptr<GOPage>& GetTemplatePage() const { return fTemplatePage; }
    int32_t GetTemplatePageIndex() const { return fTemplatePageIndex; }
    // The template documents (null when not opened); the same object when paths are equal.
    const std::shared_ptr<GODocument>& GetIconDocument() const { return fIconDocument; }
    const std::shared_ptr<GODocument>& GetPageDocument() const { return fPageDocument; }
    const std::shared_ptr<GODocument>& GetFontDocument() const { return fFontDocument; }
    size_t GetTemplateFontCount() const;

    // A template path as used: relative paths are taken in the layout file's folder.
    GPathName ResolvePath(const GPathName& path) const;

private:
    void LoadIcons();
    void LoadPageTemplate();
    void LoadFonts();

    GPathName fPath;
    // Documents are shared between the fields that use them, so that a file named by
    // several template paths is closed once, after the last icon or page made from it.
    std::shared_ptr<GODocument> fIconDocument;
    std::shared_ptr<GODocument> fPageDocument;
    std::shared_ptr<GODocument> fFontDocument;
    // The fonts of the font template page and every font looked up, made in the object
    // model's scratch document; the text fonts below come from it.
    std::unique_ptr<GrReportFontCache> fFontCache;
    std::shared_ptr<GOPage> fTemplatePage;
    int32_t fTemplatePageIndex = 0;
    std::unique_ptr<GOElement> fIconForms[kNumIcons];
    std::shared_ptr<GOFontResource> fFonts[kNumFonts];
    std::unique_ptr<GrPDFReportLayoutSettings> fSettings;
};

// The process-wide layout cache (used from the thread that writes reports). It holds at
// most 10 layouts: before an eleventh is added, the first in path order is released.
GrPDFReportLayout* GetReportLayout(const GPathName& path);
// Releases every cached layout (writable layout files gain their missing defaults).
void ClearReportLayoutCache();
// Releases one layout when the cache is full.
void EvictReportLayout();
size_t GetReportLayoutCacheSize();
