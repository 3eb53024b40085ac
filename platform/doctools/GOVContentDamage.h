#pragma once
#include <memory>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

class GOContentInterpreter;
class GOVDocumentAccess;

// What the reading of a page's content (with its forms, glyph procedures and appearances) had
// to repair or could not read, as the page stands now ("" for a clean reading): the reading
// the run's access kept from an earlier pass, where it was read from what the page is read
// from now, else a reading of its own with the interpreter (made on first use). Raises what
// the reading raises.
std::string GOVPageContentDamage(GOVDocumentAccess* run, long pageIndex, QPDFObjectHandle page,
                                 std::unique_ptr<GOContentInterpreter>& interpreter);
