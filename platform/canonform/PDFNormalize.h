#pragma once
#include <string>

#include "CVS_FileSpec.h"
#include "HL_ServerGlue.h"

// Preparation of a normalized PDF into a regular PDF.
class PDFNormalize {
public:
    // Writes a regular copy of a PDF in which the content that the PDF only refers to is
    // embedded:
    // - external images: image streams whose data lies in another file (a stream with /F)
    //   get that file's data, with its /FFilter and /FDecodeParms as their filters;
    // - external graphics: other streams with external data, and reference XObjects (a
    //   form with /Ref naming a page of another PDF), whose content becomes that page,
    //   fitted into the form's bounding box.
    // Referenced files must lie in the source's folder or below it: a document cannot pull
    // in other files of the machine. Errors go to the error reporter; Execute returns false
    // (and writes nothing) when the source cannot be read, a reference cannot be embedded
    // or the copy cannot be written.
    class Prepare {
    public:
        void SetEmbedExternalImages(bool embed) { fEmbedImages = embed; }
        void SetEmbedExternalGraphics(bool embed) { fEmbedGraphics = embed; }
        void SetErrorReporter(HL_TErrorReporter* reporter) { fErrors = reporter; }
        void SetStatusReporter(HL_TStatusReporter* reporter) { fStatus = reporter; }
        bool Execute(const CVS_TFileSpec& source, const CVS_TFileSpec& target);
        // Number of streams and reference XObjects embedded by the last Execute.
        int GetEmbeddedCount() const { return fEmbedded; }

    private:
        void Error(const std::string& text);
        void Status(const std::string& text, int percent);

        bool fEmbedImages = false;
        bool fEmbedGraphics = false;
        HL_TErrorReporter* fErrors = nullptr;
        HL_TStatusReporter* fStatus = nullptr;
        int fEmbedded = 0;
    };
};
