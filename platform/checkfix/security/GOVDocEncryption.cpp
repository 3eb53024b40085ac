#include "GOVDocEncryption.h"

#include <utility>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>

#include <sys/stat.h>

#include "GException.h"
#include "GODocument.h"
#include "GOVDocumentLevelIDs.h"
#include "GLookupTable.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

// The names of the encryption methods in findings.
const std::pair<long, const char*> kMethodNames[] = {
    {0, "none"},
    {GOVCheckDocEncryption::kRC4_40, "RC4 40-bit"},
    {GOVCheckDocEncryption::kRC4_128, "RC4 128-bit"},
    {GOVCheckDocEncryption::kAES_128, "AES 128-bit"},
    {GOVCheckDocEncryption::kAES_256, "AES 256-bit"},
};

const char* MethodName(long methodKind) {
    return GLookup(kMethodNames, methodKind, "other security handler");
}

// The revision of the standard security handler (0 without encryption).
long Revision(const GODocument& document) {
    GADoc doc = document.GetGADoc();
    if (!doc.IsEncrypted()) return 0;
    int r = 0, p = 0;
    try {
        doc.GetQPDF().isEncrypted(r, p);
    } catch (...) {
        GRethrowAsGException();
    }
    return r;
}
}  // namespace

GOVCheckDocEncryption::GOVCheckDocEncryption(long kind, const GBuffer& password, bool anyEncryption)
    : GOVDefaultCheck(kGOVActionCheckDocEncryption, 1, kStrTitleCheckDocEncryption),
      fKind(kind),
      fPassword(password),
      fAnyEncryption(anyEncryption) {}

long GOVCheckDocEncryption::GetMethodKind(const GODocument& document) {
    GADoc doc = document.GetGADoc();
    if (!doc.IsEncrypted()) return 0;
    QPDF& q = doc.GetQPDF();
    try {
        int r = 0, p = 0, v = 0;
        QPDF::encryption_method_e stream = QPDF::e_none, string = QPDF::e_none, file = QPDF::e_none;
        if (!q.isEncrypted(r, p, v, stream, string, file)) return 0;
        // Handlers before version 4 know RC4 only, with the key length of /Length (40 bits
        // when absent); from version 4 on the crypt filters name the method, and strings and
        // streams use the same one in every file the standard handler writes.
        if (v < 4) {
            long bits = 40;
            QPDFObjectHandle length = q.getTrailer().getKey("/Encrypt").getKey("/Length");
            if (length.isInteger()) bits = long(length.getIntValue());
            return bits <= 40 ? kRC4_40 : kRC4_128;
        }
        switch (stream) {
            case QPDF::e_aesv3:
                return kAES_256;
            case QPDF::e_aes:
                return kAES_128;
            case QPDF::e_rc4:
                return kRC4_128;  // crypt filters of version 4 use 128-bit keys
            default:
                return -1;
        }
    } catch (...) {
        GRethrowAsGException();
    }
}

bool GOVCheckDocEncryption::OpensWith(const GODocument& document, const GBuffer& password) {
    GADoc doc = document.GetGADoc();
    if (!doc.IsEncrypted()) return true;
    // The open document may have been opened with another password (the owner's): try the
    // file itself with this one.
    const std::string path = doc.GetPathName().GetNativePath();
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        QPDF trial;
        trial.setSuppressWarnings(true);
        try {
            trial.processFile(path.c_str(), password.Str().c_str());
            return true;
        } catch (const QPDFExc& e) {
            if (e.getErrorCode() == qpdf_e_password) return false;
        } catch (...) {
        }
    }
    // No file to try (or it no longer reads): the document was opened with the empty password
    // exactly when that password is its user password.
    try {
        return password.IsEmpty() && doc.GetQPDF().userPasswordMatched();
    } catch (...) {
        GRethrowAsGException();
    }
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckDocEncryption, kStrDocEncryption, "Encryption", "Revision")

void GOVCheckDocEncryption::Visit(GODocument& document) {
    const long method = GetMethodKind(document);
    bool reports = false;
    switch (fKind) {
        case kPassword:
            reports = fAnyEncryption ? method != 0 : !OpensWith(document, fPassword);
            break;
        case kRC4_40:
        case kRC4_128:
        case kAES_128:
        case kAES_256:
            reports = method == fKind;
            break;
        default:
            return;
    }
    if (!reports) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Encryption", GrValue(GString(MethodName(method))));
    GrSetNamedValue(values, "Revision", GrValue(Revision(document)));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckDocEncryption, GOVField<&GOVCheckDocEncryption::fKind>(1, "Kind"),
                          GOVField<&GOVCheckDocEncryption::fPassword>(2, "Password"),
                          GOVField<&GOVCheckDocEncryption::fAnyEncryption>(3, "AnyEncryption"))
