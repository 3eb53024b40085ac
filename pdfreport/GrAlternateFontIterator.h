#pragma once
#include <memory>
#include <vector>

#include "GADoc.h"
#include "GSharedObject.h"
#include "GString.h"
#include "GtxFontIterator.h"

class GOFontResource;

// The fallback fonts of report text: first the iterator's own fonts (AddOwnFont), then the
// process's alternate CJK fonts (GrPDFReportAltFontHolder, loaded on first demand). An
// alternate font is copied into the iterator's document on first use; the copies are
// shared by the iterator and its clones, so each is copied once per document. Without the
// report layer running there are no alternate fonts.
class GrAlternateFontIterator : public GtxFontIterator {
public:
    explicit GrAlternateFontIterator(const GADoc& document);
    ~GrAlternateFontIterator() override;

    // Same document and position; shares the copies of the alternate fonts; the own fonts
    // are copied into a table of the clone's own.
    std::unique_ptr<GtxFontIterator> Clone() const override;
    bool Next() override;
    bool IsValid() const override;
    // The font at the position; raises GException (kGErrBadArgument) off a font.
    GSharedObject<GOFontResource> GetFontResource() override;
    // The encoding of the own font at the position, or of the alternate font itself (no
    // copy is made); raises GException (kGErrBadArgument) off a font.
    const GEncoding* GetEncoding() override;
    void Reset() override { fPosition = -1; }

    void AddOwnFont(const GSharedObject<GOFontResource>& font);
    // For an alternate font name (IsAlternateFontName): the first alternate font whose name,
    // or the name it was asked for, equals the name, copied into the document; else empty.
    GSharedObject<GOFontResource> FindAlternateFont(const GString& name);
    // The font of an index (own fonts first), copying an alternate font on first use; empty
    // for an index outside the fonts.
    GSharedObject<GOFontResource> GetFontAt(long index);

    long GetPosition() const { return fPosition; }
    const GADoc& GetDocument() const { return fDocument; }

private:
    using FontTable = std::vector<GSharedObject<GOFontResource>>;
    GrAlternateFontIterator(const GrAlternateFontIterator& other);
    long CountOwn() const { return long(fOwnFonts->size()); }
    long CountAll() const;
    GSharedObject<GOFontResource> CopyAlternate(size_t index);

    GADoc fDocument;
    std::shared_ptr<FontTable> fClonedFonts;
    std::shared_ptr<FontTable> fOwnFonts;
    long fPosition = -1;
};
