#pragma once
#include <memory>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

// What streams' data, as a fix has just stored them Flate-compressed, decode to: a reader
// of the same stream later in the job (a font program read again after the compression
// fix) gets those bytes without inflating the stored ones. A stream is served only while it
// is the stream told of (the same document and object), its only filter is still Flate
// without parameters, and its stored bytes are still exactly those told of (compared byte
// for byte); data stored anew, another filter or parameters make it read as before.
namespace GAKnownPlainData {
// Tells what `stream`'s data, stored just now as `raw` (Flate alone, no parameters, made
// from `plain`), decode to. A stream stored otherwise is left unknown.
void Know(QPDFObjectHandle stream, std::shared_ptr<const std::string> raw, std::shared_ptr<const std::string> plain);
// The decoded data of the stream when they are known (see above); null otherwise.
std::shared_ptr<const std::string> Find(QPDFObjectHandle stream);
// Forgets all that is known.
void Clear();
}  // namespace GAKnownPlainData
