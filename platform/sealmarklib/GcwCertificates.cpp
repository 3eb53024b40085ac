/*
 * Stores certificates and their data streams in a document's private dictionary. Lookups go
 * through GetCertificates, which drops unusable entries, so the id list, the search by id and the
 * choice of the active certificate agree on which certificates exist. CreateCertificate needs the
 * private data to be there already, and takes an id that FindCertificate does not know. The data
 * item methods work on a certificate dictionary obtained from these lookups and keep their streams
 * under its /Items.
 */
#include "GcwCertificates.h"

#include <random>

#include "GAArray.h"
#include "GAFilter.h"
#include "GAStream.h"
#include "GStream.h"
#include "GcwDocumentSessions.h"

namespace {
constexpr const char* kCertificatesKey = "Certificates";
constexpr const char* kActiveKey = "ActiveCertificate";
constexpr const char* kItemsKey = "Items";

// Keeps the order of the names; an empty list, or one with no usable name, gives no filters.
GAFilterTable FiltersFromNames(const std::vector<GName>& names) {
    GAFilterTable filters;
    for (const GName& name : names) {
        switch (GAFilter::KindFromName(name)) {
            case GAFilter::kFlate:
                filters.push_back(GAFlateFilter());
                break;
            case GAFilter::kASCII85:
                filters.push_back(GAASCII85Filter());
                break;
            case GAFilter::kASCIIHex:
                filters.push_back(GAASCIIHexFilter());
                break;
            default:
                break;  // filters that cannot encode general data are left out
        }
    }
    return filters;
}

// A certificate id: 16 hex digits, unique within the document.
GBuffer NewCertificateID(const GADoc& doc) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char* kHex = "0123456789abcdef";
    for (;;) {
        uint64_t value = random();
        std::string id;
        // The lowest hex digit comes first: the value 0x1A gives "a1" followed by 14 zeros.
        for (int i = 0; i < 16; ++i) id += kHex[(value >> (i * 4)) & 0xF];
        GADict existing;
        // An id already in the document leads to another draw.
        if (!GcwCertificateStore::FindCertificate(doc, GBuffer(id), existing)) return GBuffer(id);
    }
}

GADict ItemsOf(GADoc& doc, GADict& certificate, bool create) {
    GADict items;
    // An /Items entry that is not a dictionary counts as missing, and is replaced when create is
    // set.
    if (certificate.GetDict(kItemsKey, items) || !create) return items;
    items = GADict(doc);
    certificate.Put(kItemsKey, items);
    // Read back so that the caller adds its entries to the dictionary as the certificate holds it.
    certificate.GetDict(kItemsKey, items);
    return items;
}
}  // namespace

std::vector<GADict> GcwCertificateStore::GetCertificates(const GADoc& doc) {
    std::vector<GADict> result;
    GADict data;
    GAArray list;
    if (!GcwDocumentData::GetData(doc, data) || !data.GetArray(kCertificatesKey, list)) return result;
    for (size_t i = 0; i < list.GetSize(); ++i) {
        GADict certificate;
        GBuffer id;
        // Skipping shifts positions: if the second of three entries is damaged, the third is
        // returned at index 1, so an index here is not one into /Certificates.
        if (list.GetDict(i, certificate) && certificate.GetStringBytes("ID", id) && !id.IsEmpty())
            result.push_back(certificate);
    }
    return result;
}

std::vector<GBuffer> GcwCertificateStore::GetCertificateIDs(const GADoc& doc) {
    std::vector<GBuffer> ids;
    for (const GADict& certificate : GetCertificates(doc)) {
        GBuffer id;
        // Needs no check, since GetCertificates returns only certificates with a non-empty id. The
        // ids therefore match its result index by index.
        certificate.GetStringBytes("ID", id);
        ids.push_back(id);
    }
    return ids;
}

bool GcwCertificateStore::FindCertificate(const GADoc& doc, const GBuffer& id, GADict& out) {
    for (const GADict& certificate : GetCertificates(doc)) {
        GBuffer own;
        certificate.GetStringBytes("ID", own);
        // If two certificates share an id, the first one is found; out is written only on a match.
        if (own == id) {
            out = certificate;
            return true;
        }
    }
    return false;
}

bool GcwCertificateStore::CreateCertificate(GADoc& doc, const GBuffer& typeID, const GBuffer& typeVersion,
                                            const GString& title, int32_t certificateClass, GBuffer& outID) {
    GADict data;
    // Checked before anything is written, so a failure leaves the document unchanged.
    if (!GcwDocumentData::GetData(doc, data)) return false;
    GAArray list;
    // Also true when the entry is there but is no array; a new array then takes its place.
    if (!data.GetArray(kCertificatesKey, list)) {
        data.Put(kCertificatesKey, GAArray(doc));
        data.GetArray(kCertificatesKey, list);
    }
    const GBuffer id = NewCertificateID(doc);
    GADict certificate(doc, GADict::kIndirect);
    certificate.PutStringBytes("ID", id);
    certificate.PutStringBytes("TypeID", typeID);
    certificate.PutStringBytes("TypeVersion", typeVersion);
    certificate.PutText("Title", title);
    certificate.PutInteger("Class", certificateClass);
    // A new certificate starts as usable, unmodified and not yet preflighted.
    certificate.PutInteger("Validity", 1);
    certificate.PutBoolean("Modified", false);
    certificate.PutInteger("Result", 0);
    certificate.Put(kItemsKey, GADict(doc));
    list.Append(certificate);
    data.PutStringBytes(kActiveKey, id);
    outID = id;
    return true;
}

bool GcwCertificateStore::GetActiveCertificate(const GADoc& doc, GBuffer& outID) {
    std::vector<GBuffer> ids = GetCertificateIDs(doc);
    if (ids.empty()) return false;
    GADict data;
    GBuffer active;
    if (GcwDocumentData::GetData(doc, data) && data.GetStringBytes(kActiveKey, active)) {
        // The stored id counts only if a listed certificate has it. With certificates A and B and
        // a stored id C, the result is B, the last one.
        for (const GBuffer& id : ids)
            if (id == active) {
                outID = id;
                return true;
            }
    }
    outID = ids.back();
    return true;
}

bool GcwCertificateStore::HasDataItem(const GADict& certificate, const GName& name) {
    GADict items;
    GAStream stream;
    // An entry of this name that is not a stream counts as absent, although RemoveDataItem would
    // still remove it.
    return certificate.GetDict(kItemsKey, items) && items.GetStream(name, stream);
}

bool GcwCertificateStore::GetDataItem(const GADict& certificate, const GName& name, GBuffer& out) {
    GADict items;
    GAStream stream;
    // On failure out keeps its former content.
    if (!certificate.GetDict(kItemsKey, items) || !items.GetStream(name, stream)) return false;
    out = stream.GetDecodedData(GAStream::kDecodeGeneralized);
    return true;
}

void GcwCertificateStore::SetDataItem(GADoc& doc, GADict& certificate, const GName& name, const GBuffer& bytes,
                                      const std::vector<GName>& filters) {
    // Creates /Items when needed, so a certificate without one can still take data.
    GADict items = ItemsOf(doc, certificate, true);
    items.Put(name, GAStream(doc, bytes, FiltersFromNames(filters)));
}

void GcwCertificateStore::SetDataItemFromStream(GADoc& doc, GADict& certificate, const GName& name, GInStream& in,
                                                const std::vector<GName>& filters) {
    // The input is read into memory as a whole before it is stored.
    SetDataItem(doc, certificate, name, in.ReadAll(), filters);
}

void GcwCertificateStore::RemoveDataItem(GADict& certificate, const GName& name) {
    GADict items;
    // A missing /Items or name is no error; nothing happens then.
    if (certificate.GetDict(kItemsKey, items) && items.Has(name)) items.Remove(name);
}
