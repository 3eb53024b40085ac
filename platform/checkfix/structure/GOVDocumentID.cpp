/*
 * Reads, checks and creates the two-string /ID array in a PDF's trailer. The check and the change
 * both decide through GetID, so a document that passes the check is left alone by the change. A
 * new identifier is an MD5 digest of random words, the clock and facts about the document; it goes
 * straight into the qpdf trailer, after which the document is marked dirty. The same digest brings
 * identifiers of other lengths to the sixteen bytes that a UUID needs.
 */
#include "GOVDocumentID.h"

#include <sys/random.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include "GAArray.h"
#include "GADoc.h"
#include "GODocument.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVStandardsAuxIDs.h"
#include "GrRecordConfiguration.h"

namespace {
// Each byte gives two lower-case digits, so 0x0A becomes "0a" and sixteen bytes become 32
// characters. The three-character buffer holds the two digits and the closing null.
std::string Hex(const GBuffer& bytes) {
    std::string out;
    char digits[3];
    for (size_t i = 0; i < bytes.GetSize(); ++i) {
        std::snprintf(digits, sizeof(digits), "%02x", unsigned(bytes.GetBytes()[i]));
        out += digits;
    }
    return out;
}

// The MD5 digest of the data, through the PDF library's own digest (which its writer uses
// anyway), so that a new identifier does not load the system's crypto library as well.
GBuffer Digest(const std::string& data) {
    // The order of the calls is fixed: the digest can be read only after MD5_finalize.
    auto md5 = QPDFCryptoProvider::getImpl();
    md5->MD5_init();
    md5->MD5_update(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    md5->MD5_finalize();
    unsigned char digest[16];
    md5->MD5_digest(digest);
    return GBuffer(reinterpret_cast<const char*>(digest), sizeof digest);
}
}  // namespace

// GOVDocumentIDSupport ------------------------------------------------------------------------

bool GOVDocumentIDSupport::GetID(const GODocument& document, GBuffer& permanent, GBuffer& changing) {
    // Both outputs are emptied first and filled only when every test has passed, so a false return
    // leaves no half identifier behind.
    permanent = changing = GBuffer();
    GAArray id;
    if (!document.GetGADoc().GetTrailer().GetArray("ID", id) || id.GetSize() != 2) return false;
    const GAObject first = id.Get(0), second = id.Get(1);
    if (!first.IsString() || !second.IsString()) return false;
    GBuffer a = first.GetStringBytes(), b = second.GetStringBytes();
    if (a.IsEmpty() || b.IsEmpty()) return false;
    permanent = a;
    changing = b;
    return true;
}

GBuffer GOVDocumentIDSupport::NewIDBytes(const GODocument& document) {
    // Four random words from the kernel's generator (std::random_device first asks the
    // processor which sources it has, some tens of microseconds a document).
    uint32_t words[4] = {};
    // GRND_NONBLOCK makes the call fail rather than wait while the kernel's pool is not ready. A
    // failure or a short read falls back to std::random_device, which overwrites all four words.
    if (::getrandom(words, sizeof words, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof words)) {
        std::random_device random;
        for (uint32_t& word : words) word = random();
    }
    std::string seed;
    // The colons keep the parts apart: without them the words 1 and 23 would give the same text as
    // 12 and 3.
    for (const uint32_t word : words) seed += std::to_string(word) + ":";
    seed += std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + ":";
    seed += document.GetPathName().GetNativePath() + ":" + std::to_string(document.GetGADoc().GetObjectCount());
    return Digest(seed);
}

void GOVDocumentIDSupport::SetID(GODocument& document, const GBuffer& permanent, const GBuffer& changing) {
    QPDFObjectHandle id = QPDFObjectHandle::newArray();
    id.appendItem(QPDFObjectHandle::newString(permanent.Str()));
    id.appendItem(QPDFObjectHandle::newString(changing.Str()));
    const GADoc doc = document.GetGADoc();
    doc.GetQPDF().getTrailer().replaceKey("/ID", id);
    // The trailer was edited through qpdf directly, so the change is flagged on the document here.
    doc.SetDirty();
}

// A valid identifier is returned without touching the document. A new one fills both elements with
// the same bytes, as in a file that has had no later revision, and a second call returns what the
// first one wrote.
GBuffer GOVDocumentIDSupport::EnsurePermanentID(GODocument& document) {
    GBuffer permanent, changing;
    if (GetID(document, permanent, changing)) return permanent;
    permanent = NewIDBytes(document);
    SetID(document, permanent, permanent);
    return permanent;
}

GString GOVDocumentIDSupport::AsUUID(const GBuffer& bytes) {
    // Sixteen bytes make 32 digits, which the cuts at 8, 12, 16 and 20 split into 8-4-4-4-12.
    // Shorter text would make substr throw, hence the digest for other lengths.
    const std::string hex = Hex(bytes.GetSize() == 16 ? bytes : Digest(bytes.Str()));
    return GString(("uuid:" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
                    hex.substr(16, 4) + "-" + hex.substr(20, 12))
                       .c_str());
}

// GOVCheckDocumentID --------------------------------------------------------------------------

GOVCheckDocumentID::GOVCheckDocumentID() : GOVDefaultCheck(kGOVActionCheckDocumentID, 1, kStrTitleCheckDocumentID) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckDocumentID, kStrDocumentIDMissing, "Problem")

void GOVCheckDocumentID::Visit(GODocument& document) {
    GBuffer permanent, changing;
    if (GOVDocumentIDSupport::GetID(document, permanent, changing)) return;
    // Tells an /ID that fails the tests from none at all; only the wording of the problem depends
    // on it.
    const bool present = document.GetGADoc().GetTrailer().Has("ID");
    GrNamedValues values;
    GrSetNamedValue(values, "Problem", GrValue(GString(present ? "invalid file identifier" : "no file identifier")));
    LogCurrentObject(values);
}

// GOVChangeDocumentID -------------------------------------------------------------------------

GOVChangeDocumentID::GOVChangeDocumentID()
    : GOVDocumentChange(kGOVActionChangeDocumentID, 1, kStrTitleChangeDocumentID, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeDocumentID, kStrDocumentIDChanged, "OldID", "NewID")

void GOVChangeDocumentID::Visit(GODocument& document) {
    GBuffer permanent, changing;
    // A sound identifier stays: the check reports nothing in it, and the writer gives a saved
    // document a new changing part of its own.
    if (GOVDocumentIDSupport::GetID(document, permanent, changing)) return;
    const std::string old;
    permanent = GOVDocumentIDSupport::NewIDBytes(document);
    // The second call draws new random words and a new time, so the changing part differs from the
    // permanent one.
    GOVDocumentIDSupport::SetID(document, permanent, GOVDocumentIDSupport::NewIDBytes(document));
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "OldID", GrValue(GString(old.c_str())));
    GrSetNamedValue(values, "NewID", GrValue(GString(Hex(permanent).c_str())));
    LogCurrentObject(values);
}
