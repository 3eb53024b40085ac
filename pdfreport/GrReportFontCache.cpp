/*
 * Finds report fonts by name and makes them usable in one target document. Lookup tries its
 * sources in a fixed order and stores a hit under the requested name, so later calls return the
 * same object. GetFont adds the fallback names and, as its last step, may switch the language of
 * the shared string pool, which stays switched until RestoreLanguage is called. LoadFontTemplate
 * has to run before the first successful lookup of a name if the template's font is to win over
 * the other sources.
 */
#include "GrReportFontCache.h"

#include "GEncoding.h"
#include "GException.h"
#include "GOCloneStrategy.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOObjectFactory.h"
#include "GOVActor.h"
#include "GOVDocModelAccess.h"
#include "GOVGatherFontsFromTexts.h"
#include "GOVSelectOperators.h"
#include "GOVTable.h"
#include "GStringPool.h"
#include "GrAlternateFontIterator.h"
#include "GrBase14FontResource.h"
#include "GrReportAltFonts.h"
#include "GrReportDatabase.h"

void GetCurrentLanguageFontName(const GString& language, GString& name) {
    GetReportFontNameForLanguage(language, name);
}

void GetCurrentLanguageFontName(GString& name) {
    GetCurrentLanguageFontName(GString(GStringPool::GetInstance().GetLanguage().Str()), name);
}

GrReportFontCache::GrReportFontCache(GODocument* target) : fTarget(target) {}

// The gathered fonts are let go before the template document they were read from.
GrReportFontCache::~GrReportFontCache() {
    fAlternateFonts.reset();
    fTemplateFonts.clear();
    fMergedFonts.clear();
    fTemplateDocument.reset();
}

void GrReportFontCache::LoadFontTemplate(std::shared_ptr<GODocument> templateDocument, long pageIndex) {
    if (!templateDocument) return;
    GOVGatheredFonts fonts;
    if (pageIndex >= 0 && pageIndex < templateDocument->GetNumPages()) {
        GOVTable table;
        table.Append(std::make_unique<GOVSelectOperator>(GOVSelectOperator::kNewSelectionOfAll));
        table.Append(std::make_unique<GOVGatherFontsFromTexts>(fonts));
        // The gathering logs nothing; the run still wants a database of its own.
        GrReportDatabase database;
        GOVDocModelAccess access(*templateDocument);
        GOVRun run(table, access, GOVScope(GOVScope::kPageRange, GRange(pageIndex, 1)), &database);
        run.Execute();
    }
    // Reached only when the run did not throw, so a failed run leaves the known template fonts and
    // the kept document as they were.
    for (const auto& font : fonts) fTemplateFonts[font->GetFontName(true)] = font;
    fTemplateDocument = std::move(templateDocument);
}

GSharedObject<GOFontResource> GrReportFontCache::FindFont(const GString& name) const {
    const auto it = fMergedFonts.find(name);
    return it == fMergedFonts.end() ? nullptr : it->second;
}

void GrReportFontCache::AddFont(const GString& name, const GSharedObject<GOFontResource>& font) {
    if (font) fMergedFonts[name] = font;
}

// Makes a new copy at each call and does not record it. Lookup passes the copy to AddFont, and
// that is what keeps a name from being cloned twice.
GSharedObject<GOFontResource> GrReportFontCache::CloneTemplateFont(const GString& name) {
    const auto it = fTemplateFonts.find(name);
    if (it == fTemplateFonts.end() || !fTarget) return nullptr;
    GOCloneStrategyMergeRes strategy(fTarget->GetGADoc());
    return it->second->CreateClone(strategy);
}

GrAlternateFontIterator* GrReportFontCache::GetAlternateFontIterator() {
    if (!fAlternateFonts) fAlternateFonts = std::make_unique<GrAlternateFontIterator>(fTarget->GetGADoc());
    return fAlternateFonts.get();
}

// A miss is not remembered, so an unknown name goes through the sources again at the next call. A
// GException from the standard or installed fonts only leads on to the next step; nothing here
// catches one from the alternate fonts.
GSharedObject<GOFontResource> GrReportFontCache::Lookup(const GString& name) {
    if (auto font = FindFont(name)) return font;
    if (auto font = CloneTemplateFont(name)) {
        AddFont(name, font);
        return font;
    }
    const GADoc doc = fTarget->GetGADoc();
    try {
        auto base14 = GOObjectFactory::CreateBase14Font(name, &GWinAnsiEncoding::GetInstance(), doc);
        if (base14) {
            GSharedObject<GOFontResource> font = std::make_shared<GrBase14FontResource>(*base14);
            AddFont(name, font);
            return font;
        }
    } catch (const GException&) {
        // no standard font of that name
    }
    if (auto font = GetAlternateFontIterator()->FindAlternateFont(name)) {
        AddFont(name, font);
        return font;
    }
    try {
        auto font = GOObjectFactory::CreateSystemFont(name, doc, 1, GString(), nullptr, false, 0);
        if (font) {
            AddFont(name, font);
            return font;
        }
    } catch (const GException&) {
        // not installed
    }
    return nullptr;
}

GSharedObject<GOFontResource> GrReportFontCache::GetFont(const GString& name, bool fallback) {
    if (!fTarget) return nullptr;
    GSharedObject<GOFontResource> font = Lookup(name);
    if (font || !fallback) return font;
    // A fallback font is stored under its own name, not under the requested one, so FindFont still
    // gives nothing for the requested name.
    GString languageFont;
    GetCurrentLanguageFontName(languageFont);
    if ((font = Lookup(languageFont))) return font;
    GString alternateName;
    if (GetAlternateFontNameForLanguage(GString(GStringPool::GetInstance().GetLanguage().Str()), alternateName) &&
        (font = Lookup(alternateName)))
        return font;
    // Comes last because the two steps before it need the original language. The result can still
    // be empty when "Helvetica" is not found either.
    SetLanguageToEnglish();
    return Lookup(GString("Helvetica"));
}

void GrReportFontCache::SetLanguageToEnglish() {
    const GBuffer current = GStringPool::GetInstance().GetLanguage();
    // Also protects the saved language: a second call finds "enUS" current and returns before it
    // could overwrite the value that RestoreLanguage needs.
    if (current == GBuffer("enUS")) return;
    fSavedLanguage = current;
    GStringPool::GetInstance().SetLanguage(GBuffer("enUS"));
}

bool GrReportFontCache::RestoreLanguage() {
    if (fSavedLanguage.IsEmpty()) return true;
    GStringPool::GetInstance().SetLanguage(fSavedLanguage);
    fSavedLanguage = GBuffer();
    return false;
}
