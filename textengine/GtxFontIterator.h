// Candidate fonts for writing text that the text's own font cannot encode.
#pragma once

#include <memory>

#include "GADoc.h"
#include "GContainers.h"
#include "GSharedObject.h"

class GEncoding;
class GOFontResource;

// The error of asking an iterator without candidates for a font.
enum GtxFontIteratorErrors : int32_t { kGtxErrNoCandidateFont = 2450 };

// A stream of candidate fonts. The position starts before the first candidate; Next moves on
// and says whether it stands on a candidate; Reset goes back to the start.
class GtxFontIterator {
public:
    virtual ~GtxFontIterator() = default;
    // A new iterator of the same class and state (null when none could be made).
    virtual std::unique_ptr<GtxFontIterator> Clone() const = 0;
    virtual bool Next() = 0;
    // True while the position is before the end of the candidates.
    virtual bool IsValid() const = 0;
    // The candidate, usable in the target document.
    virtual GSharedObject<GOFontResource> GetFontResource() = 0;
    // The candidate's encoding; by default the encoding of GetFontResource's font.
    virtual const GEncoding* GetEncoding();
    virtual void Reset() = 0;
};

// No candidates: text is written in its own font only.
class GtxEmptyFontIterator : public GtxFontIterator {
public:
    std::unique_ptr<GtxFontIterator> Clone() const override;
    bool Next() override { return false; }
    bool IsValid() const override { return false; }
    // Raises GException kGtxErrNoCandidateFont.
    GSharedObject<GOFontResource> GetFontResource() override;
    void Reset() override {}
};

// The fonts of a table, in order. A font of another document is copied into the target
// document on first use; the copies are kept in a cache that the iterator shares with its
// clones, so each font is copied once.
class GtxTableFontIterator : public GtxFontIterator {
public:
    using FontTable = GTable<GSharedObject<GOFontResource>>;

    GtxTableFontIterator(const FontTable& fonts, const GADoc& target);
    std::unique_ptr<GtxFontIterator> Clone() const override;
    bool Next() override;
    bool IsValid() const override { return fIndex < long(fFonts->GetCount()); }
    // Only on a candidate (after Next answered true); raises GException kGErrBadArgument elsewhere.
    GSharedObject<GOFontResource> GetFontResource() override;
    // The encoding of the table's font itself (nothing is copied).
    const GEncoding* GetEncoding() override;
    void Reset() override { fIndex = -1; }
    long GetIndex() const { return fIndex; }

private:
    GtxTableFontIterator(const GtxTableFontIterator& other) = default;
    const GSharedObject<GOFontResource>& Current() const;

    std::shared_ptr<const FontTable> fFonts;
    GADoc fTarget;
    std::shared_ptr<FontTable> fCache;
    long fIndex = -1;
};
