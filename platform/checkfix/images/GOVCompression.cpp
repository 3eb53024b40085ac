#include "GOVCompression.h"

#include "GADict.h"
#include "GADoc.h"
#include "GADocSaveParams.h"
#include "GAStream.h"
#include "GException.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVStreamEncoding.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

bool HasFlate(const std::vector<GName>& filters) {
    for (const GName& f : filters)
        if (GAFilter::KindFromName(f) == GAFilter::kFlate) return true;
    return false;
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
                const GBuffer data = stream.GetDecodedData(GAStream::kDecodeSpecialized);
                const GADict dict = stream.GetDict();
                GBuffer encoded = GAFlateFilter().Encode(data, dict);
                std::vector<GName> filters{GName("FlateDecode")};
                if (fOptions.encodeASCII || (fOptions.keepASCII && info.asciiEncoded)) {
                    encoded = GAASCII85Filter().Encode(encoded, dict);
                    filters.insert(filters.begin(), GName("ASCII85Decode"));
                }
                // Flate data compressed anew in the same form are kept only when they got smaller.
                const bool sameForm = flate && filters.size() == info.filters.size();
                if (!info.outdated && sameForm && encoded.GetSize() >= stream.GetRawData().GetSize()) return;
                GOVStreamSupport::StoreEncoded(stream, encoded.Str(), filters, {});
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
