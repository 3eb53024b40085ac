// What a fix tells of the Flate data it has just stored (GAKnownPlainData): the stream is
// served the told bytes only while it still holds exactly the data told of under Flate
// alone, and whatever is served is what a decode of the stream gives; a stream whose data,
// filter or parameters changed afterwards, or another document's stream of the same number,
// is read as before.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "CompressibleBytes.h"
#include "DeflateData.h"
#include "GAKnownPlainData.h"

namespace known_plain_data {

// Bytes that compress somewhat, different per seed.
std::string Bytes(size_t size, unsigned seed) { return CompressibleBytes(size, seed, 7, 16); }

// A document with one indirect stream holding `raw` under the filter (and parameters).
struct Doc {
    QPDF pdf;
    QPDFObjectHandle stream;
    Doc(const std::string& raw, const char* filter, const char* parms = nullptr) {
        pdf.emptyPDF();
        stream = pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, raw));
        stream.replaceStreamData(raw, QPDFObjectHandle::parse(filter),
                                 parms ? QPDFObjectHandle::parse(parms) : QPDFObjectHandle::newNull());
    }
};

// The stream's data decoded by the library.
std::string Decoded(QPDFObjectHandle stream) {
    try {
        const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
        return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    } catch (const std::exception& e) {
        return std::string("<fails> ") + e.what();
    }
}

struct Case {
    const char* name;
    const char* filter;  // the filter the data are stored under when told
    // What happens to the stream after the telling (null: nothing).
    std::function<void(Doc&)> after;
    bool served;  // the told bytes are given
};

TEST(KnownPlainData, ServesTheToldBytesOnlyWhileTheStreamHoldsTheToldData) {
    const std::string plain = Bytes(60000, 1), other = Bytes(60000, 2);
    const std::string raw = Deflate(plain);
    const std::vector<Case> cases = {
        {"unchanged", "/FlateDecode", nullptr, true},
        {"Flate in an array", "[/FlateDecode]", nullptr, true},
        {"the same data stored again", "/FlateDecode",
         [&](Doc& d) {
             d.stream.replaceStreamData(raw, QPDFObjectHandle::parse("/FlateDecode"), QPDFObjectHandle::newNull());
         },
         true},
        {"other data stored", "/FlateDecode",
         [&](Doc& d) {
             d.stream.replaceStreamData(Deflate(other), QPDFObjectHandle::parse("/FlateDecode"),
                                        QPDFObjectHandle::newNull());
         },
         false},
        {"the same bytes compressed otherwise", "/FlateDecode",
         [&](Doc& d) {
             d.stream.replaceStreamData(Deflate(plain, 1), QPDFObjectHandle::parse("/FlateDecode"),
                                        QPDFObjectHandle::newNull());
         },
         false},
        {"the plain bytes stored without a filter", "/FlateDecode",
         [&](Doc& d) { d.stream.replaceStreamData(plain, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull()); },
         false},
        {"parameters added", "/FlateDecode",
         [&](Doc& d) { d.stream.getDict().replaceKey("/DecodeParms", QPDFObjectHandle::parse("<< /Predictor 1 >>")); },
         false},
        {"a second filter named", "/FlateDecode",
         [&](Doc& d) {
             d.stream.getDict().replaceKey("/Filter", QPDFObjectHandle::parse("[/FlateDecode /FlateDecode]"));
         },
         false},
        {"forgotten", "/FlateDecode", [&](Doc&) { GAKnownPlainData::Clear(); }, false},
        {"stored under another filter", "/ASCIIHexDecode", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GAKnownPlainData::Clear();
        Doc doc(raw, c.filter);
        GAKnownPlainData::Know(doc.stream, std::make_shared<const std::string>(raw),
                               std::make_shared<const std::string>(plain));
        if (c.after) c.after(doc);
        const std::shared_ptr<const std::string> found = GAKnownPlainData::Find(doc.stream);
        EXPECT_EQ(bool(found), c.served);
        // What is served is what a decode gives.
        if (found) {
            EXPECT_EQ(*found, Decoded(doc.stream));
        }
    }
    GAKnownPlainData::Clear();
}

// Another document whose stream has the same number and the same stored bytes is not the
// stream told of; the stream told of stays served.
TEST(KnownPlainData, AnotherDocumentsStreamOfTheSameNumberIsNotServed) {
    GAKnownPlainData::Clear();
    const std::string plain = Bytes(30000, 3);
    const std::string raw = Deflate(plain);
    Doc told(raw, "/FlateDecode");
    GAKnownPlainData::Know(told.stream, std::make_shared<const std::string>(raw),
                           std::make_shared<const std::string>(plain));
    Doc other(Deflate(Bytes(30000, 4)), "/FlateDecode");
    ASSERT_EQ(other.stream.getObjGen(), told.stream.getObjGen());
    EXPECT_FALSE(GAKnownPlainData::Find(other.stream));
    const std::shared_ptr<const std::string> found = GAKnownPlainData::Find(told.stream);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, plain);
    GAKnownPlainData::Clear();
}

}  // namespace known_plain_data
