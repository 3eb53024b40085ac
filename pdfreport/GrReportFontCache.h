#pragma once
#include <map>
#include <memory>

#include "GBuffer.h"
#include "GNonCopyable.h"
#include "GSharedObject.h"
#include "GString.h"

class GODocument;
class GOFontResource;
class GrAlternateFontIterator;

// The fonts of a report, by name, for one target document. A font is looked for among the
// fonts handed out before, the fonts of a font-template page, the standard 14 fonts (not
// embedded, WinAnsiEncoding, measured with an installed clone: GrBase14FontResource), the
// alternate CJK fonts and the installed fonts; each is made or copied into the target at
// most once per name. With fallback, a name nothing knows gives the report font of the
// current language, then the language's alternate font, and finally "Helvetica" with the
// string pool's language switched to English (RestoreLanguage switches it back).
class GrReportFontCache : GNonCopyable {
public:
    // The target document is not owned and must outlive the cache.
    explicit GrReportFontCache(GODocument* target);
    // Does not restore the language.
    ~GrReportFontCache();

    // Gathers the fonts that the texts of the page (0-based) use, by name (a later font of
    // the same name replaces an earlier one), and keeps the document (shared with its other
    // holders, if any). A page index outside the document gives no fonts; reading errors of
    // the object model pass to the caller.
    void LoadFontTemplate(std::shared_ptr<GODocument> templateDocument, long pageIndex);
    // The font of that name usable in the target document; empty when none was found.
    GSharedObject<GOFontResource> GetFont(const GString& name, bool fallback);

    // The cache's iterator over the alternate fonts (made on first use over the target).
    GrAlternateFontIterator* GetAlternateFontIterator();
    // A font handed out before under the name, or empty.
    GSharedObject<GOFontResource> FindFont(const GString& name) const;
    void AddFont(const GString& name, const GSharedObject<GOFontResource>& font);
    // The template font of the name copied into the target, or empty.
    GSharedObject<GOFontResource> CloneTemplateFont(const GString& name);
    size_t GetTemplateFontCount() const { return fTemplateFonts.size(); }

    // Makes "enUS" the string pool's language, keeping the one it replaces.
    void SetLanguageToEnglish();
    // Makes the kept language current again; false when one was restored, true when none was kept.
    bool RestoreLanguage();

private:
    GSharedObject<GOFontResource> Lookup(const GString& name);

    GODocument* fTarget;
    GBuffer fSavedLanguage;
    std::shared_ptr<GODocument> fTemplateDocument;
    std::map<GString, GSharedObject<GOFontResource>> fTemplateFonts;
    std::map<GString, GSharedObject<GOFontResource>> fMergedFonts;
    std::unique_ptr<GrAlternateFontIterator> fAlternateFonts;
};

// The report font name of the string pool's current language (GetReportFontNameForLanguage).
void GetCurrentLanguageFontName(GString& name);
void GetCurrentLanguageFontName(const GString& language, GString& name);
