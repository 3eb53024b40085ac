#pragma once
#include <cstdint>
#include <memory>

#include "GBuffer.h"
#include "GContainers.h"
#include "GNonCopyable.h"
#include "GString.h"

// One entry found in the directory.
struct GNDirectoryEntry {
    GBuffer dn;
    GBuffer commonName;
    GBuffer accountName;  // "name@domain" or "DOMAIN\name"
    GBuffer mail;
    int32_t type = 2;  // 0 user, 1 group, 2 neither

    bool operator==(const GNDirectoryEntry& o) const {
        return dn == o.dn && commonName == o.commonName && accountName == o.accountName && mail == o.mail &&
               type == o.type;
    }
};

enum GNDirectoryEntryType : int32_t { kGNDirectoryUser = 0, kGNDirectoryGroup = 1, kGNDirectoryOther = 2 };

// The flags of BuildDirectoryFilter.
enum GNDirectoryFilterFlags : int32_t {
    kGNFilterGroups = 1,       // entries of the class "group"
    kGNFilterPersons = 2,      // entries of the class "person"
    kGNFilterCommonName = 4,   // match the common name
    kGNFilterAccountName = 8,  // match the account name
    kGNFilterMail = 16,        // match the mail address
    kGNFilterExact = 32,       // the whole value instead of a part of it
};

// The directory's failures (texts of the network message table; %1 code, %2 reason).
enum GNDirectoryErrors : int32_t {
    kGNErrLdapSearch = 10111180,
    kGNErrDirectoryServerName = 10111182,
    kGNErrDirectoryServerPort = 10111183,
    kGNErrDirectoryDN = 10111184,
    kGNErrDirectoryPassword = 10111185,
    kGNErrDirectoryBind = 10111186,
};

// The operations of a directory connection. Failures raise GNException with one of the ids
// above, the result code and a readable reason.
class GNLdapConnectionImp : GNonCopyable {
public:
    virtual ~GNLdapConnectionImp() = default;
    // Binds with the configured credentials, searches the whole subtree below the base DN
    // and unbinds; the entries in the order the server sent them.
    virtual void Search(GTable<GNDirectoryEntry>& entries, const GString& filter) = 0;
    // Binds with the given credentials (an empty one takes the configured one); nothing
    // happens while connected.
    virtual void Bind(const GBuffer& user, const GBuffer& password) = 0;
    virtual bool Unbind() = 0;
    virtual bool IsConnected() = 0;
    virtual bool Interrupt() = 0;
    // Stores the settings; an empty base DN is read at once from the server's root entry.
    virtual void Configure(const GBuffer& server, int32_t port, int32_t protocolVersion, const GBuffer& user,
                           const GBuffer& password, const GBuffer& baseDN, bool useDomainPrefix) = 0;
    // A bind that carries a password is refused over a connection without TLS unless
    // allowed here.
    virtual void AllowPlainBind(bool allow) = 0;
    // A PEM file of the certificates trusted for the server's certificate (empty: the
    // system's).
    virtual void SetTrustedCertificates(const GBuffer& caFile) = 0;
};

// The directory client of the system: forwards every operation to its implementation.
class GNLdapConnection : GNonCopyable {
public:
    // Asks the network factory for the implementation; no factory or no implementation
    // raises GNException 10111173.
    GNLdapConnection();
    explicit GNLdapConnection(GNLdapConnectionImp* imp) : fImp(imp) {}
    virtual ~GNLdapConnection() = default;

    void Search(GTable<GNDirectoryEntry>& entries, const GString& filter) { fImp->Search(entries, filter); }
    void Bind(const GBuffer& user, const GBuffer& password) { fImp->Bind(user, password); }
    bool Unbind() { return fImp->Unbind(); }
    bool IsConnected() { return fImp->IsConnected(); }
    bool Interrupt() { return fImp->Interrupt(); }
    void Configure(const GBuffer& server, int32_t port, int32_t protocolVersion, const GBuffer& user,
                   const GBuffer& password, const GBuffer& baseDN, bool useDomainPrefix) {
        fImp->Configure(server, port, protocolVersion, user, password, baseDN, useDomainPrefix);
    }
    void AllowPlainBind(bool allow) { fImp->AllowPlainBind(allow); }
    void SetTrustedCertificates(const GBuffer& caFile) { fImp->SetTrustedCertificates(caFile); }
    GNLdapConnectionImp* GetImp() { return fImp.get(); }

private:
    std::unique_ptr<GNLdapConnectionImp> fImp;
};

// Search filters. Every text put into a filter is escaped first ("*", "(", ")", "\" and NUL
// as \2a, \28, \29, \5c and \00), so that no input can change the filter's structure.
GString EscapeFilterValue(const GString& value);
GString CombineFiltersOr(const GString& a, const GString& b);
GString CombineFiltersAnd(const GString& a, const GString& b);
// Entries of the classes chosen by the flags whose chosen attributes hold the text (or equal
// it with kGNFilterExact); empty when the flags choose nothing.
GString BuildDirectoryFilter(int32_t flags, const GString& text);
GString BuildGroupsOfMemberFilter(const GString& memberDN);
// Nested membership follows groups within groups (the directory's transitive matching rule).
GString BuildMembersOfGroupFilter(const GString& groupDN, bool nested);

// Names taken from a DN.
GBuffer GetCommonNameFromDN(const GBuffer& dn);
GBuffer GetAccountNameFromDN(const GBuffer& dn, const GBuffer& account, const GBuffer& domainPrefix);
GString GetEntryTypeName(int32_t type);
// A failed logon's text made readable: a text holding "AcceptSecurityContext" becomes
// "Cannot connect to Active Directory server. " and the reason of its sub-code.
GBuffer TranslateBindError(const GBuffer& text);
// The reason of the first logon sub-code ("525", "52e", ...) found in the text; empty when
// none is there.
GBuffer GetLogonSubCodeReason(const GBuffer& text);
