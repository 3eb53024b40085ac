#pragma once
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GADoc.h"

// Object-model code that changes qpdf objects directly marks their document as changed, so
// that savers and the run know the document differs from its file. Objects of a qpdf that
// is no GADoc (scratch parsers, tests' own files) have nobody to tell.
inline void GOMarkChanged(const QPDF* owner) {
    if (owner) GADoc::FromQPDF(owner).SetDirty(true);
}

inline void GOMarkChanged(QPDFObjectHandle object) {
    GOMarkChanged(object.getOwningQPDF());
}
