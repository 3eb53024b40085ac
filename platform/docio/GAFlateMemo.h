#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GBuffer.h"

// Flate data of bytes that every document of a job gets again (the ICC profile an output
// intent fix writes): compressing a large profile anew for each document costs more than
// the rest of a small document's run. The compressed form of such bytes is kept in a
// folder, one file per content (named by a hash of the bytes, their size, the zlib version
// and the compression level), together with the bytes themselves and a check value of the
// compressed form. It is served again only when it holds exactly those bytes, its check value
// fits and the file is this user's and writable by nobody else (no other user can plant a
// compressed form). Bytes not marked as shared are never kept, so documents' own data never
// reach the folder; without a folder nothing is kept. Failures to read or write the folder
// only cost the compression.
namespace GAFlateMemo {
// The folder of the kept files (created when first written); empty: keep nothing.
void SetFolder(const std::string& folder);
const std::string& GetFolder();
// Marks bytes as shared by the documents of a job (the last few marked are remembered).
void Share(const GBuffer& data);
// The same for bytes handed over (kept without a copy).
void Share(GBuffer&& data);
// The same for bytes the caller holds shared: they are remembered without a copy.
void Share(std::shared_ptr<const std::string> data);
// The bytes marked as shared and still remembered, the most recently marked last.
std::vector<std::shared_ptr<const std::string>> GetShared();
// The Flate data of the bytes: the kept ones when shared bytes have them, else `compress`'s
// (kept for the next time when the bytes are shared). `level` is the zlib level `compress` uses.
GBuffer Encoded(std::string_view data, int level, const std::function<GBuffer()>& compress);
// What a kept file holds for the bytes and their Flate data.
std::string KeptForm(std::string_view data, std::string_view encoded);
}  // namespace GAFlateMemo
