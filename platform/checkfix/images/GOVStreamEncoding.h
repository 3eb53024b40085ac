#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GOVFamilies.h"
#include "GOVFixFailures.h"
#include "GAObject.h"
#include "GString.h"

class GADoc;
class GAStream;
class GODocument;
class GrRecordConfiguration;

// How the document's streams are stored: their data format (binary or ASCII) and their
// compression. Streams the file writer makes itself (cross-reference and object streams)
// and metadata streams (kept readable as XMP asks) take no part; compressed object streams
// count as binary data.
class GOVStreamSupport {
public:
    // How one stream is stored.
    struct StreamInfo {
        int objNum = 0;
        std::vector<GName> filters;   // in decoding order
        bool asciiEncoded = false;    // the first filter is ASCII85Decode or ASCIIHexDecode
        bool binary = false;          // the stored bytes hold 8-bit or control characters
        bool outdated = false;        // compressed with LZW or RunLength
        bool compressed = false;      // any filter besides the ASCII ones
        bool recompressible = false;  // every filter is one the library can write anew
    };

    // Calls visit for every stream that counts, in object order. A stream whose dictionary
    // or data cannot be read goes to failed instead (with the reason), and the rest go on.
    // Without readData the stored bytes are not read (StreamInfo::binary stays false).
    static void ForEachStream(const GADoc& doc, const std::function<void(GAStream&, const StreamInfo&)>& visit,
                              const std::function<void(int objNum, const GString& reason)>& failed,
                              bool readData = true);
    static StreamInfo Describe(const GAStream& stream, bool readData);
    // "/ASCII85Decode /FlateDecode" ("none" without filters).
    static GString FilterText(const std::vector<GName>& filters);
    // How many object streams hold objects of the document (0 when the next save writes
    // none, see GADoc::SetObjectStreamsOnSave).
    static long CountObjectStreams(const GADoc& doc);
    // Stores already encoded bytes with the filters and their parameters (parameters may be
    // fewer than filters; an empty filter list stores the bytes without filters).
    static void StoreEncoded(GAStream& stream, const std::string& bytes, const std::vector<GName>& filters,
                             const std::vector<GAObject>& parms);
    // The same with bytes the caller shares: the stream holds them without a copy.
    static void StoreEncoded(GAStream& stream, std::shared_ptr<const std::string> bytes,
                             const std::vector<GName>& filters, const std::vector<GAObject>& parms);
    // Has the file writer store the stream's bytes as they are (without decoding and
    // compressing them anew on save).
    static void KeepEncodingOnWrite(GAStream& stream);
    // Undoes an ASCII85Decode or ASCIIHexDecode layer; false when the data are damaged.
    static bool DecodeASCIILayer(const GName& filter, const std::string& in, std::string& out);
};

// Data formats of GOVCheckDocDataFormat and GOVSelectByDocDataFormat. A document is binary
// when one of its streams holds binary bytes, objects sit in compressed object streams, or
// it is encrypted (its stored data are ciphertext); ASCII otherwise.
namespace GOVDocDataFormatValues {
enum DocDataFormat : long { kBinary = 1, kASCII = 2 };
}

// What the data-format check and selection share: the format asked for (setting 1), and the
// whole-document run (they read every stream: the pages before them must be finished).
template <class Base>
class GOVDocDataFormatVisitor : public Base {
public:
    using DocDataFormat = GOVDocDataFormatValues::DocDataFormat;
    GOVisitorBase::RunKind GetRunKind() const override { return GOVisitorBase::kWholeDocument; }

protected:
    GOVDocDataFormatVisitor(long id, long title, DocDataFormat format) : Base(id, 1, title), fFormat(format) {}

    long fFormat;
};

// Reports the document when its data format is not the one given (formats other than 1
// and 2 report nothing). The finding logs "DataFormat" (the document's), "RequiredFormat"
// and "Streams" (how many streams are stored the other way).
class GOVCheckDocDataFormat : public GOVDocDataFormatVisitor<GOVDefaultCheck> {
public:
    explicit GOVCheckDocDataFormat(DocDataFormat format = GOVDocDataFormatValues::kBinary);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckDocDataFormat)
    void Visit(GODocument& document) override;

    // The document's format and how many streams are binary and ASCII-encoded.
    static DocDataFormat GetFormat(const GODocument& document, long* binaryStreams = nullptr,
                                   long* asciiStreams = nullptr);
};

// Selects the document when its data format is the one given.
class GOVSelectByDocDataFormat : public GOVDocDataFormatVisitor<GOVDefaultSelect> {
public:
    explicit GOVSelectByDocDataFormat(DocDataFormat format = GOVDocDataFormatValues::kBinary);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectByDocDataFormat)
    bool Select(GODocument& document) override;
};

// A fix that rewrites the document's streams one by one (it reads every stream: the pages
// before it must be finished). A stream it cannot rewrite is a failure (the fix's failure
// message) logging "Object", the stream's object number (0 for the document as a whole),
// and "Reason".
class GOVStreamRewriteFix : public GOVFailureLoggingFix<GOVWholeDocumentChange> {
protected:
    GOVStreamRewriteFix(long id, long title, int32_t failureID)
        : GOVFailureLoggingFix(id, 1, title, kGOVFixFindings), fFailureID(failureID) {}
    void Fail(int objNum, const GString& reason);

private:
    int32_t fFailureID;
};

// Re-encodes the selected document. 111 (to ASCII): every stream that is not ASCII-encoded
// gets an ASCII85 layer (streams without compression are compressed with Flate first, so
// that the save leaves them ASCII) and the document is saved without object streams.
// An encrypted document cannot be made ASCII (its stored data stay ciphertext): that is
// logged as a failure and nothing changes. 112 (to binary): ASCII layers are undone, and streams left without
// compression are compressed with Flate. A stream that cannot be re-encoded (damaged data) is logged as a failure and
// left as it is. With logging on, the change logs "Encoding" and "Streams".
// Reads every stream: the pages before it must be finished.
class GOVChangeDocumentEncoding : public GOVStreamRewriteFix {
public:
    enum Encoding : long { kToASCII = 111, kToBinary = 112 };
    explicit GOVChangeDocumentEncoding(long encoding = kToBinary);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeDocumentEncoding)
    void Visit(GODocument& document) override;

private:
    long fEncoding;
};
