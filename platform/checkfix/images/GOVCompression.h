#pragma once
#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GOVStreamEncoding.h"

class GODocument;
class GrRecordConfiguration;

// Compression of the document's streams and objects (see GOVStreamSupport for the streams
// that count).

// Reports each stream compressed in an outdated way (LZW or RunLength); with
// reportUncompressed also each stream without any compression (no filter, or only an ASCII
// one). Logs "Object", "Filters" and "Problem".
class GOVCheckModernCompression : public GOVDefaultCheck {
public:
    explicit GOVCheckModernCompression(bool reportUncompressed = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckModernCompression)
    // Reads every stream: the pages before it must be finished.
    RunKind GetRunKind() const override { return kWholeDocument; }
    void Visit(GODocument& document) override;

private:
    bool fReportUncompressed;
};

// Recompresses the selected document's streams with Flate:
// - streams compressed in an outdated way (LZW, RunLength), always;
// - Flate streams, unless keepFlate, when compressing them anew makes them smaller;
// - streams without compression, with compressUncompressed.
// An ASCII layer the stream had is kept with keepASCII and dropped without; with
// encodeASCII every stream written gets an ASCII85 layer. Streams whose filters include
// one the library cannot write anew (DCT, JPX, CCITT, JBIG2) are left alone; an outdated
// one of them, or damaged data, is logged as a failure. With logging on, each stream
// written logs "Object", "OldFilters" and "NewFilters".
// Reads every stream: the pages before it must be finished.
class GOVCompressStreams : public GOVStreamRewriteFix {
public:
    GOVCompressStreams(bool keepASCII = true, bool encodeASCII = false, bool keepFlate = true,
                       bool compressUncompressed = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCompressStreams)
    void Visit(GODocument& document) override;
    // It stores streams anew with the data they decode to.
    bool ChangesOnlyStreamEncodings() const override { return true; }

private:
    // The options as the constructor names them.
    struct Options {
        bool keepASCII, encodeASCII, keepFlate, compressUncompressed;
    };
    Options fOptions;
};

// Reports a document whose objects sit in compressed object streams; with reportMissing
// instead one without them. Logs "ObjectStreams" (how many).
class GOVCheckComprObjStreams : public GOVDefaultCheck {
public:
    explicit GOVCheckComprObjStreams(bool reportMissing = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckComprObjStreams)
    void Visit(GODocument& document) override;

private:
    bool fReportMissing;
};

// Has the selected document saved without compressed object streams: every object is
// written on its own (with a classic cross-reference table). With logging on, logs
// "ObjectStreams" (how many were there).
class GOVRemoveComprObjStreams : public GOVDefaultRemoveBase {
public:
    GOVRemoveComprObjStreams();
    GOV_DECLARE_CLONE(GOVRemoveComprObjStreams)
    void Visit(GODocument& document) override;
    void LogConfiguration() override;
};
