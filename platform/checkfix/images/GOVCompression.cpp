#include "GOVCompression.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GADict.h"
#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GAFilter.h"
#include "GAFlateMemo.h"
#include "GAKnownPlainData.h"
#include "GAStream.h"
#include "GAStreamLimits.h"
#include "GException.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVStreamData.h"
#include "GOVStreamEncoding.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

bool HasFlate(const std::vector<GName>& filters) {
    for (const GName& f : filters)
        if (GAFilter::KindFromName(f) == GAFilter::kFlate) return true;
    return false;
}

// Compares the bytes piped through it with those of the candidates, without a copy.
class SharedMatch : public Pipeline {
public:
    explicit SharedMatch(std::vector<std::shared_ptr<const std::string>> candidates)
        : Pipeline("shared match", nullptr), fCandidates(std::move(candidates)) {}
    void write(unsigned char const* data, size_t len) override {
        for (std::shared_ptr<const std::string>& c : fCandidates)
            if (c && (c->size() - fSize < len || (c->data() + fSize != reinterpret_cast<const char*>(data) &&
                                                  std::memcmp(c->data() + fSize, data, len) != 0)))
                c = nullptr;
        fSize += len;
    }
    void finish() override {}
    // The candidate whose bytes are exactly those piped; null: none.
    std::shared_ptr<const std::string> Match() const {
        for (const std::shared_ptr<const std::string>& c : fCandidates)
            if (c && c->size() == fSize) return c;
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<const std::string>> fCandidates;
    size_t fSize = 0;
};

// Whether decoded stream data are an ICC profile (its signature at offset 36 of its header).
bool IsICCProfile(std::string_view data) {
    return data.size() >= 128 && data.substr(36, 4) == "acsp";
}

// The data of a stream without filters when they are bytes shared by the documents of the
// job (GAFlateMemo: an output-intent profile, a whole font program that fixes write): the
// shared bytes themselves, compared without a copy. Null for other streams, and where the
// stream limits would not let the data be read whole (reading them raises then).
std::shared_ptr<const std::string> SharedDataOf(GAStream& stream, const GOVStreamSupport::StreamInfo& info) {
    if (!info.filters.empty()) return nullptr;
    std::vector<std::shared_ptr<const std::string>> shared = GAFlateMemo::GetShared();
    const uint64_t most = GAStreamLimits::Get().maxBytes;
    try {
        // A stated length that no shared bytes have spares reading the data (a length that
        // is wrong only costs the shortcut).
        QPDFObjectHandle handle = stream.GetHandle();
        if (!handle.getDict().getKey("/Filter").isNull()) return nullptr;
        QPDFObjectHandle length = handle.getDict().getKey("/Length");
        const long long stated = length.isInteger() ? length.getIntValue() : -1;
        shared.erase(std::remove_if(shared.begin(), shared.end(),
                                    [&](const std::shared_ptr<const std::string>& s) {
                                        return s->size() > most || (stated >= 0 && s->size() != uint64_t(stated));
                                    }),
                     shared.end());
        if (shared.empty()) return nullptr;
        SharedMatch match(std::move(shared));
        if (!handle.pipeStreamData(&match, nullptr, 0, qpdf_dl_none, true, false)) return nullptr;
        return match.Match();
    } catch (const std::exception&) {
        return nullptr;
    }
}
}  // namespace

// GOVCheckModernCompression -----------------------------------------------------------------

GOVCheckModernCompression::GOVCheckModernCompression(bool reportUncompressed)
    : GOVDefaultCheck(kGOVActionCheckModernCompression, 1, kStrTitleCheckModernCompression),
      fReportUncompressed(reportUncompressed) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckModernCompression, kStrStreamCompression, "Object", "Filters", "Problem")

void GOVCheckModernCompression::Visit(GODocument& document) {
    auto report = [&](int objNum, const GString& filters, const char* problem) {
        GrNamedValues values;
        GrSetNamedValue(values, "Object", GrValue(long(objNum)));
        GrSetNamedValue(values, "Filters", GrValue(filters));
        GrSetNamedValue(values, "Problem", GrValue(GString(problem)));
        LogCurrentObject(values);
    };
    GOVStreamSupport::ForEachStream(
        document.GetGADoc(),
        [&](GAStream&, const GOVStreamSupport::StreamInfo& info) {
            const GString filters = GOVStreamSupport::FilterText(info.filters);
            if (info.outdated)
                report(info.objNum, filters, "outdated compression");
            else if (!info.compressed && fReportUncompressed)
                report(info.objNum, filters, "not compressed");
        },
        [&](int objNum, const GString& reason) { report(objNum, reason, "cannot be read"); }, false);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckModernCompression,
                          GOVField<&GOVCheckModernCompression::fReportUncompressed>(1, "ReportUncompressed"))

// GOVCompressStreams ------------------------------------------------------------------------

GOVCompressStreams::GOVCompressStreams(bool keepASCII, bool encodeASCII, bool keepFlate, bool compressUncompressed)
    : GOVStreamRewriteFix(kGOVActionCompressStreams, kStrTitleCompressStreams, kStrStreamNotRecompressed),
      fOptions{keepASCII, encodeASCII, keepFlate, compressUncompressed} {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCompressStreams, kStrStreamRecompressed, "Object", "OldFilters", "NewFilters")

void GOVCompressStreams::Visit(GODocument& document) {
    GOVStreamSupport::ForEachStream(
        document.GetGADoc(),
        [&](GAStream& stream, const GOVStreamSupport::StreamInfo& info) {
            const bool flate = HasFlate(info.filters);
            const bool wanted =
                info.outdated || (flate && !fOptions.keepFlate) || (!info.compressed && fOptions.compressUncompressed);
            if (!wanted) return;
            if (!info.recompressible) {
                if (info.outdated) Fail(info.objNum, GString("the stream has filters that cannot be written anew"));
                return;
            }
            try {
                // Shared bytes (a profile or font program a fix wrote) are read where they are.
                const std::shared_ptr<const std::string> shared = SharedDataOf(stream, info);
                GBuffer data = shared ? GBuffer() : stream.GetDecodedData(GAStream::kDecodeSpecialized);
                const GADict dict = stream.GetDict();
                GBuffer encoded = shared ? GAFlateEncode(*shared) : GAFlateFilter().Encode(data, dict);
                std::vector<GName> filters{GName("FlateDecode")};
                if (fOptions.encodeASCII || (fOptions.keepASCII && info.asciiEncoded)) {
                    encoded = GAASCII85Filter().Encode(encoded, dict);
                    filters.insert(filters.begin(), GName("ASCII85Decode"));
                }
                // Flate data compressed anew in the same form are kept only when they got smaller.
                const bool sameForm = flate && filters.size() == info.filters.size();
                if (!info.outdated && sameForm && encoded.GetSize() >= stream.GetRawData().GetSize()) return;
                auto stored = std::make_shared<const std::string>(std::move(encoded.Str()));
                GOVStreamSupport::StoreEncoded(stream, stored, filters, {});
                // What the stored Flate data decode to is known: a check after the fix that reads
                // the stream by its content (an output intent's profile) need not inflate them.
                // Only Flate alone: bytes that also went through the ASCII layer do not Flate-decode.
                // A font program read again after the fix (shared bytes are whole programs a fix
                // embedded) gets them as well.
                if (shared && filters.size() == 1) {
                    GOVDecodedStreams::KnowFlateContent(stream.GetHandle(), stored, shared);
                    GAKnownPlainData::Know(stream.GetHandle(), stored, shared);
                } else if (filters.size() == 1 && IsICCProfile(data.View())) {
                    // So does a profile of the document's own (one a colour fix wrote): the
                    // profile checks read it by its content.
                    GOVDecodedStreams::KnowFlateContent(stream.GetHandle(), stored,
                                                        std::make_shared<const std::string>(std::move(data.Str())));
                }
                GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
                GrNamedValues values;
                GrSetNamedValue(values, "Object", GrValue(long(info.objNum)));
                GrSetNamedValue(values, "OldFilters", GrValue(GOVStreamSupport::FilterText(info.filters)));
                GrSetNamedValue(values, "NewFilters", GrValue(GOVStreamSupport::FilterText(filters)));
                LogCurrentObject(values);
            } catch (const GException& e) {
                Fail(info.objNum, e.GetDescription());
            }
        },
        [&](int objNum, const GString& reason) { Fail(objNum, reason); }, false);
}

GOV_DEFINE_SETTINGS_TABLE(
    GOVCompressStreams,
    GOVField<&GOVCompressStreams::fOptions, &GOVCompressStreams::Options::keepASCII>(1, "KeepASCII"),
    GOVField<&GOVCompressStreams::fOptions, &GOVCompressStreams::Options::encodeASCII>(2, "EncodeASCII"),
    GOVField<&GOVCompressStreams::fOptions, &GOVCompressStreams::Options::keepFlate>(3, "KeepFlate"),
    GOVField<&GOVCompressStreams::fOptions, &GOVCompressStreams::Options::compressUncompressed>(4,
                                                                                                "CompressUncompressed"))

// GOVCheckComprObjStreams -------------------------------------------------------------------

GOVCheckComprObjStreams::GOVCheckComprObjStreams(bool reportMissing)
    : GOVDefaultCheck(kGOVActionCheckComprObjStreams, 1, kStrTitleCheckComprObjStreams),
      fReportMissing(reportMissing) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckComprObjStreams, kStrComprObjStreams, "ObjectStreams")

void GOVCheckComprObjStreams::Visit(GODocument& document) {
    const long count = GOVStreamSupport::CountObjectStreams(document.GetGADoc());
    if ((count > 0) == fReportMissing) return;
    GrNamedValues values;
    GrSetNamedValue(values, "ObjectStreams", GrValue(count));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckComprObjStreams,
                          GOVField<&GOVCheckComprObjStreams::fReportMissing>(1, "ReportMissing"))

// GOVRemoveComprObjStreams ------------------------------------------------------------------

GOVRemoveComprObjStreams::GOVRemoveComprObjStreams()
    : GOVDefaultRemoveBase(kGOVActionRemoveComprObjStreams, 1, kStrTitleRemoveComprObjStreams, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVRemoveComprObjStreams, kStrComprObjStreamsRemoved, "ObjectStreams")

void GOVRemoveComprObjStreams::Visit(GODocument& document) {
    GADoc doc = document.GetGADoc();
    const long count = GOVStreamSupport::CountObjectStreams(doc);
    if (count == 0) return;
    doc.SetObjectStreamsOnSave(GADocSaveParams::kObjectStreamsDisable);
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "ObjectStreams", GrValue(count));
    LogCurrentObject(values);
}
