/*
 * Presents two font lists as one sequence: the own fonts take the first indexes and the holder's
 * alternate fonts follow. Everything that reads by position splits it at CountOwn(), so adding an
 * own font moves each alternate font up by one. CopyAlternate works on holder indexes instead, so
 * its cached copies stay right. The position starts at -1, so Next comes before the first read.
 */
#include "GrAlternateFontIterator.h"

#include "GException.h"
#include "GOCloneStrategy.h"
#include "GOFontResource.h"
#include "GrReportAltFonts.h"

namespace {
// The holder's fonts (none when the report layer is not running).
const std::vector<GrAlternateFont>& GrIteratorAltFonts() {
    // A static, because the function returns a reference that must outlive the call.
    static const std::vector<GrAlternateFont> none;
    GrPDFReportAltFontHolder* holder = GrPDFReportAltFontHolder::GetInstance();
    return holder ? holder->GetFonts() : none;
}
}  // namespace

GrAlternateFontIterator::GrAlternateFontIterator(const GADoc& document)
    : fDocument(document), fOwnFonts(std::make_shared<FontTable>()) {}

// Shares the table of copies only if it already exists; a clone taken earlier makes its own on
// first use.
GrAlternateFontIterator::GrAlternateFontIterator(const GrAlternateFontIterator& other)
    : fDocument(other.fDocument),
      fClonedFonts(other.fClonedFonts),
      fOwnFonts(std::make_shared<FontTable>(*other.fOwnFonts)),
      fPosition(other.fPosition) {}

GrAlternateFontIterator::~GrAlternateFontIterator() = default;

std::unique_ptr<GtxFontIterator> GrAlternateFontIterator::Clone() const {
    return std::unique_ptr<GtxFontIterator>(new GrAlternateFontIterator(*this));
}

long GrAlternateFontIterator::CountAll() const {
    return CountOwn() + long(GrIteratorAltFonts().size());
}

// Stops at the count, so further calls stay false: with one own and two alternate fonts, positions
// 0, 1 and 2 give true, then 3 gives false.
bool GrAlternateFontIterator::Next() {
    const long count = CountAll();
    if (fPosition < count) ++fPosition;
    return fPosition < count;
}

bool GrAlternateFontIterator::IsValid() const {
    // Own fonts are answered without asking the holder, whose fonts load on demand.
    if (fPosition < CountOwn()) return true;
    return fPosition < CountAll();
}

GSharedObject<GOFontResource> GrAlternateFontIterator::GetFontResource() {
    GSharedObject<GOFontResource> font = GetFontAt(fPosition);
    if (!font) throw GException(kGErrBadArgument, GString("the font iterator stands on no font"));
    return font;
}

const GEncoding* GrAlternateFontIterator::GetEncoding() {
    if (fPosition >= 0 && fPosition < CountOwn()) return &(*fOwnFonts)[size_t(fPosition)]->GetEncoding();
    const std::vector<GrAlternateFont>& alternates = GrIteratorAltFonts();
    const long k = fPosition - CountOwn();
    if (fPosition < 0 || k >= long(alternates.size()))
        throw GException(kGErrBadArgument, GString("the font iterator stands on no font"));
    return &alternates[size_t(k)].font->GetEncoding();
}

void GrAlternateFontIterator::AddOwnFont(const GSharedObject<GOFontResource>& font) {
    if (font) fOwnFonts->push_back(font);
}

GSharedObject<GOFontResource> GrAlternateFontIterator::GetFontAt(long index) {
    if (index < 0) return nullptr;
    if (index < CountOwn()) return (*fOwnFonts)[size_t(index)];
    // With two own fonts, index 3 is alternate font 1.
    const long k = index - CountOwn();
    if (k >= long(GrIteratorAltFonts().size())) return nullptr;
    return CopyAlternate(size_t(k));
}

GSharedObject<GOFontResource> GrAlternateFontIterator::CopyAlternate(size_t k) {
    const std::vector<GrAlternateFont>& alternates = GrIteratorAltFonts();
    // Slots start empty, so a font is copied only when it is asked for.
    if (!fClonedFonts) fClonedFonts = std::make_shared<FontTable>(alternates.size());
    // The holder may have loaded more fonts since the table was made (after an unload).
    if (fClonedFonts->size() < alternates.size()) fClonedFonts->resize(alternates.size());
    GSharedObject<GOFontResource>& slot = (*fClonedFonts)[k];
    if (!slot) {
        const GSharedObject<GOFontResource>& font = alternates[k].font;
        // A font that already belongs to this document is used as it is; others are cloned into
        // it.
        if (font->GetGAObject().GetDoc() == fDocument) {
            slot = font;
        } else {
            GOCloneStrategyMergeRes strategy(fDocument);
            slot = font->CreateClone(strategy);
        }
    }
    return slot;
}

GSharedObject<GOFontResource> GrAlternateFontIterator::FindAlternateFont(const GString& name) {
    // Testing the name first keeps ordinary names from loading the alternate fonts.
    if (!IsAlternateFontName(name)) return nullptr;
    const std::vector<GrAlternateFont>& alternates = GrIteratorAltFonts();
    for (size_t k = 0; k < alternates.size(); ++k)
        if (alternates[k].font->GetFontName(true) == name || alternates[k].lookupName == name) return CopyAlternate(k);
    return nullptr;
}
