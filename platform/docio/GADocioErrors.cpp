/*
 * Holds the English texts of the layer's error ids, counts the starts of the layer and turns
 * exceptions being handled into the layer's own errors. The texts reach the string pool from a
 * static registrar and again whenever Initialize raises the count from zero. Count and texts are
 * independent: Finalize lowers the count and takes no text away.
 */
#include "GADocioErrors.h"

#include <atomic>
#include <new>
#include <stdexcept>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

namespace {
// The place numbers follow the order of the parameter vector given with the id, so a text and the
// code raising it must agree on that order.
const GStringPoolEntry kDocioStrings[] = {
    {kGAErrOpen, "The PDF file \"%1\" cannot be opened: %2"},
    {kGAErrPassword, "The PDF file \"%1\" is encrypted and the password is missing or wrong."},
    {kGAErrNotPDF, "The file \"%1\" is not a PDF file: %2"},
    {kGAErrDamaged, "The PDF file \"%1\" is damaged and cannot be repaired: %2"},
    {kGAErrSave, "The PDF file \"%1\" cannot be saved: %2"},
    {kGAErrSaveOverInput, "The PDF file \"%1\" is the document's own input file and is not overwritten."},
    {kGAErrNoDocument, "The PDF document is not open."},
    {kGAErrTypeMismatch, "A PDF object of type %1 was expected, but the object is of type %2."},
    {kGAErrIndex, "The index %1 is outside the PDF array of %2 elements."},
    {kGAErrStreamData, "The data of the PDF stream %1 cannot be read: %2"},
    {kGAErrStreamTooLarge, "The decoded data of the PDF stream %1 exceed the limit of %2 bytes."},
    {kGAErrFilter, "The PDF filter %1 failed: %2"},
    {kGAErrObject, "Invalid PDF object: %1"},
    {kGAErrForeignObject, "The PDF object cannot be copied between documents: %1"},
    {kGAErrImageDecode, "The %1 image data cannot be decoded: %2"},
    {kGAErrUnsupported, "Not supported by the PDF layer: %1"},
    {kGAErrPDFLibrary, "PDF error: %1"},
    {kGAErrOpenLimit, "The PDF file \"%1\" cannot be read within the limits (%2)."},
    {kGAErrOpenCrash, "The PDF file \"%1\" makes the PDF reader fail (%2); it is not opened."},
};

void RegisterStrings() {
    GStringPoolSupport::AddEnglishTexts("UTF-8", kDocioStrings);
}

// The texts are there before the layer starts, so that errors raised by objects made
// before Initialize (statics, tests) still read well.
const GStringPoolRegistrar gDocioStrings("UTF-8", kDocioStrings);

std::atomic<int> gInitCount{0};
}  // namespace

// The count before the increment decides, so a start after a complete stop registers the texts
// again.
void GADocioLayer::Initialize() {
    if (gInitCount++ == 0) RegisterStrings();
}

// A stop without a start leaves the count at 0 instead of making it negative.
void GADocioLayer::Finalize() {
    if (gInitCount > 0) --gInitCount;
}

bool GADocioLayer::IsInitialized() {
    return gInitCount > 0;
}

// The bare throw raises the handled exception again to sort it by type; with none being handled,
// it would end in std::terminate.
void GADocioRethrow(int32_t id, std::vector<GString> params) {
    try {
        throw;
    } catch (const QPDFExc& e) {
        // A wrong password names the file instead of the reader's text.
        if (e.getErrorCode() == qpdf_e_password && id == kGAErrPDFLibrary) {
            // Only under the default id, so an id chosen by the caller is kept. With no parameters
            // given, the file name becomes %1.
            params.push_back(GString(e.getFilename()));
            throw GException(kGAErrPassword, params);
        }
        GRethrowWithParams(id, std::move(params), "unknown error");
    } catch (...) {
        GRethrowWithParams(id, std::move(params), "unknown error");
    }
}
