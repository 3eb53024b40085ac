#include "GlxErrorSupport.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace {
void SilentGenericError(void*, const char*, ...) {}
void SilentStructuredError(void*, const xmlError*) {}
}  // namespace

GString GlxErrorSupport::GetLastError() {
    const xmlError* error = xmlGetLastError();
    if (!error || !error->message) return GString();
    GString text(error->message);
    return text.Trim();
}

void GlxErrorSupport::ResetLastError() {
    xmlResetLastError();
}

GlxNoStdErr::GlxNoStdErr() {
    // libxml2 keeps both handlers per thread; remember them and install silent ones.
    fPreviousContext = xmlGenericErrorContext;
    fPreviousHandler = reinterpret_cast<void*>(xmlGenericError);
    fPreviousStructuredContext = xmlStructuredErrorContext;
    fPreviousStructuredHandler = reinterpret_cast<void*>(xmlStructuredError);
    xmlSetGenericErrorFunc(nullptr, SilentGenericError);
    xmlSetStructuredErrorFunc(nullptr, reinterpret_cast<xmlStructuredErrorFunc>(SilentStructuredError));
}

GlxNoStdErr::~GlxNoStdErr() {
    xmlSetGenericErrorFunc(fPreviousContext, reinterpret_cast<xmlGenericErrorFunc>(fPreviousHandler));
    xmlSetStructuredErrorFunc(fPreviousStructuredContext,
                              reinterpret_cast<xmlStructuredErrorFunc>(fPreviousStructuredHandler));
}
