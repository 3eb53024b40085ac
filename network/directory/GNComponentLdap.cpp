/*
 * Searches an LDAP directory through the network component library and turns the answers into
 * directory entries. Helper functions build search filters and take names out of distinguished
 * names. GNComponentDepLdap wraps the component: while a search runs, its sink receives events,
 * records failures and collects entries or the naming context. GNComponentLdapConnectionImp keeps
 * the settings, replaces the wrapper for each search or after a failure, and raises GNException
 * from what the wrapper recorded. The order is Configure, then Search, which binds and unbinds by
 * itself.
 */
#include "GNComponentLdap.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <new>

#include "GNException.h"
#include "GNNetworkLayer.h"

namespace {
namespace TARVEX_UNITY_ID {
// Changes ASCII letters only and keeps the length, so an offset found in the result also fits the
// original text, and UTF-8 bytes stay as they are.
std::string LowerAscii(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// The name of an attribute decoded as UTF-8 and lower-cased.
GString LowerName(const GBuffer& name) {
    GString text(name.Str());
    text.ToLower();
    return text;
}

struct LogonSubCode {
    const char* code;
    const char* reason;
};
// Logon failure sub-codes of a bind refused with code 49, in the order they are tested.
const LogonSubCode kLogonSubCodes[] = {
    {"525", "User not found"},
    {"52e", "Invalid user credentials"},
    {"530", "Not permitted to logon at this time"},
    {"531", "Not permitted to logon at this workstation"},
    {"532", "Password expired"},
    {"533", "Account disabled"},
    {"701", "Account expired"},
    {"773", "User must reset password"},
    {"775", "User account locked"},
};

GString WithParams(const GString& messageTemplate, const GString& first, const GString& second) {
    // Works on a copy because SubstituteParams changes the text it is called on.
    GString text = messageTemplate;
    text.SubstituteParams(first, second);
    return text;
}
}  // namespace TARVEX_UNITY_ID
}  // namespace
using namespace TARVEX_UNITY_ID;

// ---- filters and names ----

GString EscapeFilterValue(const GString& value) {
    // The characters a filter value escapes, with their escapes.
    static const struct {
        char16_t ch;
        const char16_t* escape;
    } kEscapes[] = {{u'*', u"\\2a"}, {u'(', u"\\28"}, {u')', u"\\29"}, {u'\\', u"\\5c"}, {u'\0', u"\\00"}};
    GString out;
    for (char16_t ch : value.GetUnicode()) {
        // Each character is looked up once, so a backslash written by one escape is not escaped
        // again: a*(b) becomes a\2a\28b\29.
        const auto* row =
            std::find_if(std::begin(kEscapes), std::end(kEscapes), [ch](const auto& r) { return r.ch == ch; });
        if (row != std::end(kEscapes))
            out.Append(row->escape);
        else
            out.Append(ch);
    }
    return out;
}

GString CombineFiltersOr(const GString& a, const GString& b) {
    // An empty side drops out without brackets, so callers can start from an empty filter and add
    // to it: (cn=x) and (mail=x) become (|(cn=x)(mail=x)).
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return WithParams(u"(|%1%2)", a, b);
}

GString CombineFiltersAnd(const GString& a, const GString& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return WithParams(u"(&%1%2)", a, b);
}

GString BuildDirectoryFilter(int32_t flags, const GString& text) {
    // Escaping comes before the stars are added below; the other way round, the wildcards would be
    // escaped too.
    GString value = EscapeFilterValue(text);
    // A contains match; of an empty text it is a presence match ("**" is no valid filter).
    if (!(flags & kGNFilterExact)) value = value.IsEmpty() ? GString(u"*") : GString(u"*") + value + GString(u"*");
    GString classPart;
    if (flags & kGNFilterPersons) classPart = u"(objectClass=person)";
    if (flags & kGNFilterGroups) classPart = CombineFiltersOr(classPart, u"(objectClass=group)");
    GString attributePart;
    // Adds one attribute test as a further alternative, so a match on one of the chosen attributes
    // is enough.
    auto match = [&](const char16_t* pattern) {
        GString part = pattern;
        part.SubstituteParams(value);
        attributePart = CombineFiltersOr(attributePart, part);
    };
    if (flags & kGNFilterCommonName) match(u"(cn=%1)");
    if (flags & kGNFilterAccountName) match(u"(samaccountname=%1)");
    if (flags & kGNFilterMail) match(u"(mail=%1)");
    // Persons, common name and mail with the text ann give
    // (&(objectClass=person)(|(cn=*ann*)(mail=*ann*))). Without class and attribute flags the
    // filter is empty.
    return CombineFiltersAnd(classPart, attributePart);
}

GString BuildGroupsOfMemberFilter(const GString& memberDN) {
    GString filter = u"(&(member=%1)(objectClass=group))";
    // The backslashes in a DN need filter escaping as well: Doe\, Ann is sent as Doe\5c, Ann.
    return filter.SubstituteParams(EscapeFilterValue(memberDN));
}

GString BuildMembersOfGroupFilter(const GString& groupDN, bool nested) {
    // The number in the nested form is Active Directory's matching rule that follows a chain of
    // memberships, so members of groups inside the group are found too. The plain form finds
    // direct members.
    GString filter = nested ? u"(&(memberOf:1.2.840.113556.1.4.1941:=%1)(objectClass=person))"
                            : u"(&(memberOf=%1)(objectClass=person))";
    return filter.SubstituteParams(EscapeFilterValue(groupDN));
}

GBuffer GetCommonNameFromDN(const GBuffer& dn) {
    // The prefix is tested without regard to case. A DN that starts with another attribute, or
    // holds no comma at all, gives an empty name.
    if (LowerAscii(dn.Str()).compare(0, 3, "cn=") != 0) return GBuffer();
    std::string text = dn.Str();
    size_t comma = text.find(',');
    if (comma == std::string::npos) return GBuffer();
    // An escaped comma belongs to the name: its backslash goes and the next comma ends it.
    while (comma != std::string::npos && comma > 0 && text[comma - 1] == '\\') {
        // After the erase, `comma` is the index just past the unescaped comma, so the search goes
        // on behind it. For cn=Doe\, Ann,ou=Staff the comma at 7 moves to 6 and the next one is
        // found at 11, which gives Doe, Ann.
        text.erase(comma - 1, 1);
        comma = text.find(',', comma);
    }
    std::string name = comma == std::string::npos ? text.substr(3) : text.substr(3, comma - 3);
    // The remaining escapes: a backslash and two hex digits stand for that byte (as servers
    // write a DN), a backslash before any other character for the character.
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            out.push_back(name[i]);
        } else if (i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
            // An accented letter in UTF-8 takes two such escapes: \C3\A9 gives the two bytes of é.
            out.push_back(static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16)));
            // Steps over the digits: this reaches the second one and the loop's own increment
            // passes it.
            i += 2;
        } else if (i + 1 < name.size()) {
            out.push_back(name[++i]);
        }
    }
    return GBuffer(out);
}

GBuffer GetAccountNameFromDN(const GBuffer& dn, const GBuffer& account, const GBuffer& domainPrefix) {
    // Searches run on the lower-cased copy, while values are cut from the original DN at the same
    // offsets, so they keep their case.
    std::string lower = LowerAscii(dn.Str());
    if (lower.find("dc=") == std::string::npos) return GBuffer();
    // With a prefix the result is the form CORP\ann, and the domain parts of the DN are not used.
    if (!domainPrefix.IsEmpty()) return domainPrefix + GBuffer("\\") + account;
    std::string domain;
    for (size_t at = lower.find("dc="); at != std::string::npos; at = lower.find("dc=", at + 3)) {
        // Only a component that begins with "dc=" counts, not a value that holds it.
        size_t before = at;
        while (before > 0 && lower[before - 1] == ' ') --before;
        // In ou=adc=x the match follows the letter a, so it is skipped. In ou=Staff, dc=example
        // the space is passed over first and the comma accepts it.
        if (before > 0 && lower[before - 1] != ',') continue;
        size_t start = at + 3;
        size_t end = dn.Str().find(',', start);
        std::string value = dn.Str().substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!domain.empty()) domain += ".";
        domain += value;
    }
    return account + GBuffer("@") + GBuffer(domain);
}

GString GetEntryTypeName(int32_t type) {
    switch (type) {
        case kGNDirectoryUser:
            return u"User";
        case kGNDirectoryGroup:
            return u"Group";
        default:
            return u"Unknown";
    }
}

GBuffer GetLogonSubCodeReason(const GBuffer& text) {
    // The first table row whose code occurs anywhere in the text wins; a text holding 52e gives
    // Invalid user credentials.
    for (const LogonSubCode& sub : kLogonSubCodes)
        if (text.Str().find(sub.code) != std::string::npos) return GBuffer(sub.reason);
    return GBuffer();
}

GBuffer TranslateBindError(const GBuffer& text) {
    // Without this marker the text is returned unchanged, so digits such as 525 in some other
    // message are not taken for a sub-code.
    if (text.Str().find("AcceptSecurityContext") == std::string::npos) return text;
    GBuffer reason = GetLogonSubCodeReason(text);
    if (reason.IsEmpty()) return text;
    return GBuffer("Cannot connect to Active Directory server. ") + reason;
}

// ---- the component wrapper ----

GNComponentDepLdap::GNComponentDepLdap() : fComponent(kGNCompLDAP, &GNComponentDepLdap::Sink, this) {}

GNComponentDepLdap::~GNComponentDepLdap() = default;

int GNComponentDepLdap::Set(int property, const GBuffer& text) {
    return fComponent.SetBytes(property, text.Str().c_str(), static_cast<int>(text.GetSize()));
}

int GNComponentDepLdap::SetInt(int property, int value) {
    return fComponent.SetInt(property, value);
}

int GNComponentDepLdap::Do(int method, const std::string& param) {
    return fComponent.DoTexts(method, {param});
}

int GNComponentDepLdap::Do(int method) {
    return fComponent.DoTexts(method, {});
}

GBuffer GNComponentDepLdap::GetText(int property, int index) {
    return fComponent.GetBytes(property, index);
}

int GNComponentDepLdap::GetInt(int property) {
    return fComponent.GetInt(property);
}

std::string GNComponentDepLdap::GetLastError() {
    return fComponent.GetLastError();
}

int GNComponentDepLdap::GetLastErrorCode() {
    return fComponent.GetLastErrorCode();
}

// The component calls this with the owner pointer given at construction. Unknown events, like
// those without a record, are answered with 0.
int GNComponentDepLdap::Sink(void* owner, int eventId, void* record) {
    auto* self = static_cast<GNComponentDepLdap*>(owner);
    if (!self || !record) return 0;
    switch (eventId) {
        case kNetCompLdapResult:
        // Both events carry the same record, so the end of a search is recorded just like any
        // other result.
        case kNetCompLdapSearchComplete: {
            auto* r = static_cast<const NetCompLdapResult*>(record);
            return self->OnResult(r->resultCode, r->description);
        }
        case kNetCompLdapError: {
            auto* r = static_cast<const NetCompLdapError*>(record);
            return self->OnError(r->errorCode, r->description);
        }
        case kNetCompLdapSearchResult: {
            auto* r = static_cast<const NetCompLdapSearchResult*>(record);
            return self->OnSearchResult(GBuffer(r->dn ? r->dn : ""));
        }
        default:
            return 0;
    }
}

int GNComponentDepLdap::OnResult(int code, const char* description) {
    // A success does not wipe out an earlier failure, so a failure reported in the middle of an
    // operation is still there when CheckResult looks. ClearLastResult starts afresh.
    if (code == 0) return 0;
    fLastResultCode = code;
    fLastResultDescription = GBuffer(description ? description : "");
    return 0;
}

int GNComponentDepLdap::OnError(int code, const char* description) {
    fLastResultCode = code;
    fLastResultDescription = GBuffer(description ? description : "");
    return 0;
}

int GNComponentDepLdap::OnSearchResult(const GBuffer& dn) {
    // The search mode must be set before the search begins, since it decides here what becomes of
    // each entry found.
    if (fSearchMode == kFindNamingContext)
        FindNamingContext();
    else
        AddEntry(dn);
    return 0;
}

void GNComponentDepLdap::FindNamingContext() {
    // Attributes are read from the component during the event, as they belong to the entry being
    // reported.
    int count = GetInt(kLdapPropAttrCount);
    for (int i = 0; i < count; ++i) {
        if (LowerName(GetText(kLdapPropAttrType, i)) == GString(u"defaultnamingcontext")) {
            fNamingContext = GetText(kLdapPropAttrValue, i);
            return;
        }
    }
}

void GNComponentDepLdap::AddEntry(const GBuffer& dn) {
    GNDirectoryEntry entry;
    entry.dn = dn;
    // Stays empty for a DN that does not begin with cn=; the entry is added all the same.
    entry.commonName = GetCommonNameFromDN(dn);
    entry.type = kGNDirectoryOther;
    int i = 0;
    // Attributes form one flat list in which the further values of an attribute have an empty
    // name: objectClass, then two unnamed rows, is one attribute with three values.
    while (i < GetInt(kLdapPropAttrCount)) {
        GString name = LowerName(GetText(kLdapPropAttrType, i));
        if (name == GString(u"objectclass")) {
            // The class values: this one and the unnamed ones after it.
            int j = i;
            do {
                GString value(GetText(kLdapPropAttrValue, j).Str());
                value.ToLower();
                // The first recognised value settles the type: with top, person, user it is
                // person, the second. Without a recognised one the type stays kGNDirectoryOther.
                if (value == GString(u"user") || value == GString(u"person")) {
                    entry.type = kGNDirectoryUser;
                    break;
                }
                if (value == GString(u"group")) {
                    entry.type = kGNDirectoryGroup;
                    break;
                }
                ++j;
            } while (j < GetInt(kLdapPropAttrCount) && GetText(kLdapPropAttrType, j).IsEmpty());
            // Go on with the next attribute that has a name.
            i = j + 1;
            while (i < GetInt(kLdapPropAttrCount) && GetText(kLdapPropAttrType, i).IsEmpty()) ++i;
            continue;
        }
        if (name == GString(u"samaccountname"))
            entry.accountName = GetAccountNameFromDN(dn, GetText(kLdapPropAttrValue, i), fDomainPrefix);
        else if (name == GString(u"mail"))
            entry.mail = GetText(kLdapPropAttrValue, i);
        ++i;
    }
    fEntries.Append(entry);
}

// ---- the connection ----

GNComponentLdapConnectionImp::GNComponentLdapConnectionImp() {
    // Gives the connection a component from the start, because the setters and CheckResult use
    // fComponent without testing it.
    RecreateComponent();
}

GNComponentLdapConnectionImp::~GNComponentLdapConnectionImp() = default;

void GNComponentLdapConnectionImp::RecreateComponent() {
    // The old component is destroyed before the new one is made. The new one has none of the
    // earlier settings, results or entries, so the stored settings are applied again below.
    // Server, port and credentials are left to Bind.
    fComponent.reset();
    fComponent = std::make_unique<GNComponentDepLdap>();
    fComponent->SetInt(kLdapPropLdapVersion, fProtocolVersion);
    fComponent->SetInt(kLdapPropAllowPlainBind, fAllowPlainBind ? 1 : 0);
    if (!fCAFile.IsEmpty()) fComponent->Set(kLdapPropCAFile, fCAFile);
    if (fUseDomainPrefix) {
        // The user CORP\ann gives the prefix CORP. A user without a backslash gives an empty
        // prefix, and account names then take the account@domain form.
        size_t slash = fUser.Str().find('\\');
        fComponent->SetDomainPrefix(slash == std::string::npos ? GBuffer() : fUser.SubBuffer(0, slash));
    }
}

void GNComponentLdapConnectionImp::Configure(const GBuffer& server, int32_t port, int32_t protocolVersion,
                                             const GBuffer& user, const GBuffer& password, const GBuffer& baseDN,
                                             bool useDomainPrefix) {
    fServer = server;
    fPort = port;
    fProtocolVersion = protocolVersion;
    fUser = user;
    fPassword = password;
    fBaseDN = baseDN;
    fUseDomainPrefix = useDomainPrefix;
    // Comes after the assignments because discovery binds with the server and credentials just
    // stored. It may raise an exception.
    if (fBaseDN.IsEmpty()) DiscoverBaseDN();
    // The settings now stored, such as protocol version and domain prefix, reach the component
    // through this rebuild.
    RecreateComponent();
}

void GNComponentLdapConnectionImp::AllowPlainBind(bool allow) {
    // Kept as well as passed on, because each RecreateComponent needs the value again.
    fAllowPlainBind = allow;
    fComponent->SetInt(kLdapPropAllowPlainBind, allow ? 1 : 0);
}

void GNComponentLdapConnectionImp::SetTrustedCertificates(const GBuffer& caFile) {
    fCAFile = caFile;
    fComponent->Set(kLdapPropCAFile, caFile);
}

// Looks at failures reported by events first, since they carry the server's own code and
// description; the call's return value is considered after that. In both cases the component is
// replaced before the throw, so the connection can be used again.
void GNComponentLdapConnectionImp::CheckResult(int result, int32_t messageId) {
    if (fComponent->HasFailure()) {
        int32_t code = fComponent->GetLastResultCode();
        GBuffer reason = fComponent->GetLastResultDescription();
        // Code 49 is LDAP's answer for invalid credentials. If the description holds a known
        // sub-code, its plain reason replaces the server's text.
        if (code == 49) {
            GBuffer subReason = GetLogonSubCodeReason(reason);
            if (!subReason.IsEmpty()) reason = subReason;
        }
        RecreateComponent();
        throw GNException(messageId, GString(static_cast<long>(code)), GString(reason.Str()));
    }
    if (result != 0) {
        // Code and text are fetched before RecreateComponent, which destroys the component they
        // come from.
        int32_t code = fComponent->GetLastErrorCode();
        GString text(fComponent->GetLastError());
        RecreateComponent();
        throw GNException(messageId, GString(static_cast<long>(code)), text);
    }
}

void GNComponentLdapConnectionImp::Bind(const GBuffer& user, const GBuffer& password) {
    if (IsConnected()) return;
    // Without this, a failure left from an earlier operation would be raised by the first
    // CheckResult below, under the wrong message id.
    fComponent->ClearLastResult();
    CheckResult(fComponent->Set(kLdapPropServerName, fServer), kGNErrDirectoryServerName);
    CheckResult(fComponent->SetInt(kLdapPropServerPort, fPort), kGNErrDirectoryServerPort);
    // An empty user or password falls back on the configured one, each independently of the other.
    CheckResult(fComponent->Set(kLdapPropDN, user.IsEmpty() ? fUser : user), kGNErrDirectoryDN);
    CheckResult(fComponent->Set(kLdapPropPassword, password.IsEmpty() ? fPassword : password), kGNErrDirectoryPassword);
    CheckResult(fComponent->Do(kLdapDoBind), kGNErrDirectoryBind);
}

void GNComponentLdapConnectionImp::Search(GTable<GNDirectoryEntry>& entries, const GString& filter) {
    // A fresh component holds no entries from an earlier search and is not connected, so the Bind
    // that follows does its full work.
    RecreateComponent();
    Bind(GBuffer(), GBuffer());
    // The same property held the user's DN for the bind, so the search base can be set only after
    // Bind.
    fComponent->Set(kLdapPropDN, fBaseDN);
    fComponent->SetInt(kLdapPropTimeout, 60);
    fComponent->SetInt(kLdapPropSearchScope, 2);
    fComponent->SetSearchMode(GNComponentDepLdap::kCollectEntries);
    int result = fComponent->Do(kLdapDoSearch, filter.GetUTF8());
    // Unbinding comes before the check, because CheckResult may throw and the connection is to be
    // closed either way. The search's own result is kept in `result` meanwhile.
    Unbind();
    CheckResult(result, kGNErrLdapSearch);
    // Replaces the caller's table and is reached on success alone; after an exception the table is
    // as it was.
    entries = fComponent->GetEntries();
}

void GNComponentLdapConnectionImp::DiscoverBaseDN() {
    RecreateComponent();
    Bind(GBuffer(), GBuffer());
    // An empty DN addresses the server's root entry, which is where the default naming context is
    // published.
    fComponent->Set(kLdapPropDN, GBuffer());
    fComponent->SetInt(kLdapPropTimeout, 60);
    fComponent->SetInt(kLdapPropSearchScope, 0);
    fComponent->SetSearchMode(GNComponentDepLdap::kFindNamingContext);
    // (&) is the LDAP filter that is true for every entry.
    fComponent->Do(kLdapDoSearch, "(&)");
    Unbind();
    // With 0 passed in, just a failure reported by an event raises here.
    CheckResult(0, kGNErrLdapSearch);
    // Remains empty if the server's answer named no default naming context.
    fBaseDN = fComponent->GetNamingContext();
}

bool GNComponentLdapConnectionImp::Unbind() {
    return fComponent->Do(kLdapDoUnbind) == 0;
}

bool GNComponentLdapConnectionImp::Interrupt() {
    return fComponent->Do(kLdapDoInterrupt) == 0;
}

bool GNComponentLdapConnectionImp::IsConnected() {
    return fComponent->GetInt(kLdapPropConnected) != 0;
}

bool GNComponentLdapConnectionImp::FormatLastResult(const GString& messageTemplate, GBuffer& out) {
    // `out` is left untouched when there is no failure to report.
    if (!fComponent->HasFailure()) return false;
    GString text = WithParams(messageTemplate, GString(static_cast<long>(fComponent->GetLastResultCode())),
                              GString(fComponent->GetLastResultDescription().Str()));
    // The translation sees the finished text, so for a known logon sub-code it replaces the whole
    // message, template included.
    out = TranslateBindError(GBuffer(text.GetUTF8()));
    return true;
}

bool GNComponentLdapConnectionImp::FormatLastError(bool failed, const GString& messageTemplate, GBuffer& out) {
    // The caller tells whether its call failed; the component's last error is read just in that
    // case, and the text is not translated.
    if (!failed) return false;
    GString text = WithParams(messageTemplate, GString(static_cast<long>(fComponent->GetLastErrorCode())),
                              GString(fComponent->GetLastError()));
    out = GBuffer(text.GetUTF8());
    return true;
}

// ---- the facade ----

GNLdapConnection::GNLdapConnection() {
    GNFactory* factory = GetNetworkFactory();
    // There is no factory before the first start or after the last stop of the network layer, and
    // fImp then stays null. A failure to load the library leaves this constructor as its own
    // exception.
    if (factory) fImp.reset(factory->CreateLdapConnection());
    if (!fImp) throw GNException(kGNErrUnsupportedServerType);
}
