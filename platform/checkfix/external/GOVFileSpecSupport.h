#pragma once
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

// A file specification of the document (a dictionary or a string) and where it is used.
struct GOVFileSpecUse {
    QPDFObjectHandle spec;
    // The object number of the file specification, or of the object holding it when it is direct.
    long long object = 0;
    // Named by the /Ref dictionary of a reference XObject.
    bool inReferenceXObject = false;
    // Named by any other position, or found only by its /Type /Filespec.
    bool elsewhere = false;
};

// Every file specification of the document, each once: the values of the positions that
// take one (/F of remote, embedded, launch, import, submit and thread actions, /FS of file
// attachments, /F of movies, /F of a reference XObject's /Ref, the entries of /AF arrays and
// the values of the embedded-files name tree) and every dictionary of /Type /Filespec. The
// /F of a stream dictionary (external stream data) is not a file specification here.
// Damaged objects are left out.
std::vector<GOVFileSpecUse> GOVCollectFileSpecs(QPDF& qpdf);

// Whether a file specification dictionary embeds its file (an /EF dictionary with a stream).
bool GOVFileSpecEmbeds(QPDFObjectHandle spec);

// The file a file specification names (/UF, /F, /Unix, /Mac, /DOS, or the string itself, as
// UTF-8); "" when it names none.
std::string GOVFileSpecName(QPDFObjectHandle spec);
