#pragma once
#include <map>
#include <string>

#include <qpdf/QPDFObjGen.hh>

class QPDF;

// Reads a file just written for a document back before it replaces its target: the file
// must open (with the password the document was read with, or the new user password) and
// every stream that decodes in the document must decode in the file as well. A save whose
// output reads worse than its input raises kGAErrSave (%1 the target) instead of leaving
// a damaged file behind.
//
// written maps the document's objects to their numbers in the file (an object missing
// from the map kept its number).
void GACheckSavedFile(QPDF& document, const std::string& file, const std::string& password,
                      const std::map<QPDFObjGen, QPDFObjGen>& written, const std::string& targetName);
