#pragma once
#include <cstdint>
#include <vector>

#include "GADict.h"
#include "GADoc.h"
#include "GBuffer.h"
#include "GName.h"
#include "GString.h"

class GInStream;

// Certificates kept in a certified document, inside the private dictionary
// "QVZL:Sealmark" (see GcwDocumentSessions.h):
//   /Certificates [ <<certificate>> … ]    in the order they were made
//   /ActiveCertificate <id>                the certificate made last
//   certificate (indirect): /ID <bytes> /TypeID <bytes> /TypeVersion <bytes> /Title text
//            /Class int /Validity int (1 usable) /Modified bool /Result int (0 not
//            preflighted, 1 errors, 2 warnings, 3 no problems) /ResultSummary text
//            /Description text /ProfileName text /ProfileFingerprint <bytes>
//            /EditingZones int /Items << /name stream … >>
//
// Every reader is tolerant of what other programs (or damage) left there: an entry of a
// wrong type reads as absent, a certificate without an id is skipped.
class GcwCertificateStore {
public:
    // The certificate dictionaries of the document, in order (empty when not certified).
    static std::vector<GADict> GetCertificates(const GADoc& doc);
    static std::vector<GBuffer> GetCertificateIDs(const GADoc& doc);
    // The certificate with the id; false when there is none.
    static bool FindCertificate(const GADoc& doc, const GBuffer& id, GADict& out);
    // Adds a certificate of the type to a certified document and makes it the active one;
    // false (nothing changed) when the document is not certified.
    static bool CreateCertificate(GADoc& doc, const GBuffer& typeID, const GBuffer& typeVersion, const GString& title,
                                  int32_t certificateClass, GBuffer& outID);
    // The active certificate: the entry /ActiveCertificate names, else the last one.
    static bool GetActiveCertificate(const GADoc& doc, GBuffer& outID);

    // Data items: named streams of a certificate. Writing keeps the filters given.
    static bool HasDataItem(const GADict& certificate, const GName& name);
    static bool GetDataItem(const GADict& certificate, const GName& name, GBuffer& out);
    static void SetDataItem(GADoc& doc, GADict& certificate, const GName& name, const GBuffer& bytes,
                            const std::vector<GName>& filters);
    static void SetDataItemFromStream(GADoc& doc, GADict& certificate, const GName& name, GInStream& in,
                                      const std::vector<GName>& filters);
    static void RemoveDataItem(GADict& certificate, const GName& name);
};
