#pragma once
#include <string>
#include <string_view>
#include <vector>

class QPDF;

// The archive rules on a document's signatures, its identifiers and its catalog that the PDF/A
// file-structure check judges besides the file's syntax. Each function returns its breaches;
// the caller gives them their rule (GOVFileStructureRule).
namespace GOVSignatureRules {

struct Breach {
    long long object = 0;   // the object the breach is in (0: the file as a whole)
    long long offset = -1;  // where in the file, -1 where no offset applies
    std::string detail;
};

// The signers a /Contents value of a signature names: the SignerInfo entries of a DER (or BER)
// encoded PKCS#7 / CMS signed-data object, read by the system's crypto library. -1 when the
// value is no such object. Padding after the object (zero bytes) is allowed. Throws
// GException when the crypto library cannot be loaded.
int CountSigners(std::string_view contents);

// ISO 19005-2 6.4.3: the /ByteRange of every signature (the /V of a signature field and the
// catalog's /Perms /DocMDP) covers the file up to the end of the revision the signature was
// made in, leaving out only its /Contents string. bytes are the file's; empty when the job
// writes the file anew, where no signature's byte range can cover what the save writes.
std::vector<Breach> ByteRangeBreaches(QPDF& qpdf, std::string_view bytes, bool writtenAnew);

// ISO 19005-2 6.4.3: the /Contents of every signature is a PKCS#7 signed-data object with a
// single signer.
std::vector<Breach> SignerBreaches(QPDF& qpdf);

// ISO 19005-2 6.1.12: with /DocMDP in the catalog's /Perms, no signature reference dictionary
// holds /DigestLocation, /DigestMethod or /DigestValue.
std::vector<Breach> DocMDPDigestBreaches(QPDF& qpdf);

// ISO 19005-1 6.1.3: in a linearized file whose first-page trailer and last trailer both hold
// /ID, the two are the same. bytes are the file's.
std::vector<Breach> LinearizedIDBreaches(QPDF& qpdf, std::string_view bytes);

}  // namespace GOVSignatureRules
