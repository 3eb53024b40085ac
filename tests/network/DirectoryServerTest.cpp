// The directory client against a real directory server (slapd) started by each test on
// 127.0.0.1, over a database made from tests/network/data/directory/directory.ldif.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "DirectoryServerProcess.h"
#include "GNComponentLdap.h"
#include "GNException.h"
#include "GNLdapConnection.h"
#include "GNNetworkLayer.h"
#include "NetworkTestSupport.h"

namespace fs = std::filesystem;

namespace {
namespace TARVEX_UNITY_ID {

// The same as the suffix in the configuration that DirectoryServerProcess writes; the two must
// change together.
const char* const kBase = "dc=corp,dc=lan";
const char* const kAnn = "cn=Ann Lee,ou=Staff,dc=corp,dc=lan";
const char* const kBob = "cn=Bob Stone,ou=Staff,dc=corp,dc=lan";

using nettest::Raised;
using nettest::RaisedBy;

// LDAP promises no order for the entries found, so the DNs are sorted before a comparison.
// Expected lists with more than one DN have to be sorted in the same way.
std::vector<std::string> DNs(const GTable<GNDirectoryEntry>& entries) {
    std::vector<std::string> dns;
    for (const GNDirectoryEntry& e : entries) dns.push_back(e.dn.Str());
    std::sort(dns.begin(), dns.end());
    return dns;
}

// SetUp prepares only the folder and the network layer. Each test starts the server itself,
// because some need special options and some need no server at all.
class DirectoryServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        fFolder = fs::path(testing::TempDir()) / ("directory-" + std::to_string(getpid()));
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
        SetNetworkLibraryPath(GPathName(TARVEX_NET_LIBRARY_DIR));
        InitializeNetworkLayer(0);
    }
    void TearDown() override {
        // The server must stop before its folder is deleted, since its database and log are in
        // there.
        fServer.reset();
        FinalizeNetworkLayer();
        SetNetworkLibraryPath(GPathName());
        fs::remove_all(fFolder);
    }
    void StartServer(DirectoryServerProcess::Options options = {}) {
        fServer = std::make_unique<DirectoryServerProcess>(fFolder / "server", options);
        ASSERT_GT(fServer->GetPort(), 0) << "slapd did not start";
    }
    // A connection configured for the test server; the server offers no TLS unless asked.
    std::unique_ptr<GNLdapConnection> Connect(const char* user = kAnn, const char* password = "ann-pass",
                                              const char* base = kBase, bool allowPlain = true) {
        auto c = std::make_unique<GNLdapConnection>();
        // Set before Configure, because Configure itself binds when the base DN is empty and would
        // need the permission by then.
        c->AllowPlainBind(allowPlain);
        c->Configure(GBuffer("127.0.0.1"), fServer->GetPort(), 3, GBuffer(user), GBuffer(password), GBuffer(base),
                     false);
        return c;
    }
    // Works on the implementation beneath GNLdapConnection, because the base DN tests need its
    // GetBaseDN.
    std::unique_ptr<GNComponentLdapConnectionImp> MakeImp() {
        auto* imp = dynamic_cast<GNComponentLdapConnectionImp*>(GetNetworkFactory()->CreateLdapConnection());
        EXPECT_NE(imp, nullptr);
        return std::unique_ptr<GNComponentLdapConnectionImp>(imp);
    }
    // Needs no Bind beforehand: Search binds with the configured credentials, asks and unbinds
    // again.
    GTable<GNDirectoryEntry> Find(GNLdapConnection& c, int32_t flags, const GString& text) {
        GTable<GNDirectoryEntry> entries;
        c.Search(entries, BuildDirectoryFilter(flags, text));
        return entries;
    }

    fs::path fFolder;
    std::unique_ptr<DirectoryServerProcess> fServer;
};

}  // namespace TARVEX_UNITY_ID
}  // namespace
using namespace TARVEX_UNITY_ID;

TEST_F(DirectoryServer, BindsAndUnbinds) {
    StartServer();
    auto c = Connect();
    EXPECT_FALSE(c->IsConnected());
    // Empty arguments stand for the credentials given to Configure.
    c->Bind(GBuffer(), GBuffer());
    EXPECT_TRUE(c->IsConnected());
    // While connected a further bind does nothing, whatever its credentials.
    c->Bind(GBuffer(kBob), GBuffer("wrong"));
    EXPECT_TRUE(c->IsConnected());
    EXPECT_TRUE(c->Unbind());
    EXPECT_FALSE(c->IsConnected());
    // Other credentials than the configured ones.
    c->Bind(GBuffer(kBob), GBuffer("bob-pass"));
    EXPECT_TRUE(c->IsConnected());
}

// A wrong password and an unknown user must look alike, code 49 with the same text, so the answer
// does not tell which accounts exist. This server's description holds no data sub-code, so it is
// passed on unchanged.
TEST_F(DirectoryServer, RefusedBindsRaiseTheBindError) {
    StartServer();
    struct Case {
        const char* user;
        const char* password;
    } cases[] = {
        {kAnn, "wrong password"},
        {"cn=Nobody,ou=Staff,dc=corp,dc=lan", "any"},
    };
    for (const Case& k : cases) {
        auto c = Connect();
        Raised raised = RaisedBy([&] { c->Bind(GBuffer(k.user), GBuffer(k.password)); });
        EXPECT_EQ(raised.id, kGNErrDirectoryBind) << k.user;
        EXPECT_EQ(raised.first, "49");
        EXPECT_EQ(raised.second, "Invalid credentials");
        EXPECT_EQ(raised.text, "Active Directory bind error 49: Invalid credentials");
        EXPECT_EQ(raised.text.find(k.password), std::string::npos) << "no password in the message";
        EXPECT_FALSE(c->IsConnected());
    }
    // A search with wrong configured credentials fails at its bind and returns nothing.
    auto c = Connect(kAnn, "wrong password");
    GTable<GNDirectoryEntry> entries;
    // One row is put in beforehand, so that a table left alone can be told from one that was
    // cleared or refilled.
    entries.Append(GNDirectoryEntry());
    Raised raised = RaisedBy([&] { c->Search(entries, GString("(cn=*)")); });
    EXPECT_EQ(raised.id, kGNErrDirectoryBind);
    EXPECT_EQ(raised.first, "49");
    EXPECT_EQ(entries.GetCount(), 1u) << "a failed search leaves the caller's table alone";
}

// Takes a free port and starts nothing on it. The refusal by the network still arrives as the bind
// error, with the network's code as first argument, so callers handle a single id for a failed
// bind.
TEST_F(DirectoryServer, NoServerListeningIsRefused) {
    int port = DirectoryServerProcess::FreePort();
    ASSERT_GT(port, 0);
    auto c = std::make_unique<GNLdapConnection>();
    c->AllowPlainBind(true);
    c->Configure(GBuffer("127.0.0.1"), port, 3, GBuffer(kAnn), GBuffer("ann-pass"), GBuffer(kBase), false);
    Raised raised = RaisedBy([&] { c->Bind(GBuffer(), GBuffer()); });
    EXPECT_EQ(raised.id, kGNErrDirectoryBind);
    EXPECT_EQ(raised.first, "10061");
    // Only the presence of a description is checked, not its wording.
    EXPECT_FALSE(raised.second.empty());
    EXPECT_FALSE(c->IsConnected());
}

// No server is started, as the refusal has to come from the check of the name itself. The cases
// are an empty name, a name followed by a URL's search part, one with a blank inside and a URL
// with a second port.
TEST_F(DirectoryServer, ServerNamesThatAreNoHostAreRefused) {
    // Nothing but a host may reach the server address the library is given.
    for (const char* server : {"", "127.0.0.1/dc=corp??sub?(cn=*)", "127.0.0.1 evil", "ldap://127.0.0.1:1:2/"}) {
        auto c = std::make_unique<GNLdapConnection>();
        c->AllowPlainBind(true);
        c->Configure(GBuffer(server), 389, 3, GBuffer(kAnn), GBuffer("x"), GBuffer(kBase), false);
        Raised raised = RaisedBy([&] { c->Bind(GBuffer(), GBuffer()); });
        EXPECT_EQ(raised.id, kGNErrDirectoryBind) << server;
        EXPECT_EQ(raised.first, "102") << server;
    }
}

// The server runs and the password is right, so the missing permission is the only reason left for
// the refusal. The message must not hold the password either.
TEST_F(DirectoryServer, APasswordIsNotSentInTheClearUnlessAllowed) {
    StartServer();
    auto c = Connect(kAnn, "ann-pass", kBase, false);
    Raised raised = RaisedBy([&] { c->Bind(GBuffer(), GBuffer()); });
    EXPECT_EQ(raised.id, kGNErrDirectoryBind);
    EXPECT_EQ(raised.first, "270");
    EXPECT_EQ(raised.text.find("ann-pass"), std::string::npos);
    // An anonymous bind carries no secret.
    auto anonymous = Connect("", "", kBase, false);
    anonymous->Bind(GBuffer(), GBuffer());
    EXPECT_TRUE(anonymous->IsConnected());
}

TEST_F(DirectoryServer, SearchesByNameMailAndAccount) {
    StartServer();
    auto c = Connect();
    GTable<GNDirectoryEntry> entries = Find(*c, kGNFilterPersons | kGNFilterCommonName, GString("lee"));
    ASSERT_EQ(entries.GetCount(), 1u);
    GNDirectoryEntry ann = entries[0];
    EXPECT_EQ(ann.dn.Str(), kAnn);
    EXPECT_EQ(ann.commonName.Str(), "Ann Lee");
    // The server stores only "alee"; the domain is built from the dc parts of the entry's DN, as
    // in the AccountNameFromDN test.
    EXPECT_EQ(ann.accountName.Str(), "alee@corp.lan");
    EXPECT_EQ(ann.mail.Str(), "ann.lee@corp.lan");
    EXPECT_EQ(ann.type, kGNDirectoryUser);

    // "ale" with the exact flag finds nothing, although it is the start of an existing account
    // name. "corp.lan" is found through the mail attribute, which shows that the cn and mail
    // conditions are alternatives. The "\5C" in the third DN is the server's way of writing a
    // backslash.
    struct Case {
        int32_t flags;
        const char* text;
        std::vector<std::string> dns;
    } cases[] = {
        {kGNFilterMail, "bob.stone", {kBob}},
        {kGNFilterAccountName | kGNFilterExact, "alee", {kAnn}},
        {kGNFilterAccountName | kGNFilterExact, "ale", {}},
        {kGNFilterPersons | kGNFilterCommonName | kGNFilterMail,
         "corp.lan",
         {kAnn, kBob, "cn=Star*(Power)\\5C User,ou=Staff,dc=corp,dc=lan"}},
        {kGNFilterGroups | kGNFilterCommonName, "Print", {"cn=Printers,ou=Groups,dc=corp,dc=lan"}},
    };
    for (const Case& k : cases) {
        // A sorted copy, as the case is const and DNs returns its list sorted.
        std::vector<std::string> expected = k.dns;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(DNs(Find(*c, k.flags, GString(k.text))), expected) << k.text;
    }
    EXPECT_FALSE(c->IsConnected()) << "a search unbinds";
}

// A contains match for "Printers" finds the group and also the entry named "Lab, Printers", whose
// classes make it neither user nor group.
TEST_F(DirectoryServer, EntryTypesComeFromTheObjectClasses) {
    StartServer();
    auto c = Connect();
    GTable<GNDirectoryEntry> entries = Find(*c, kGNFilterCommonName, GString("Printers"));
    ASSERT_EQ(entries.GetCount(), 2u);
    for (const GNDirectoryEntry& e : entries) {
        // The entries may come in either order, so each is recognized by its DN and not by its
        // index.
        if (e.dn.Str() == "cn=Printers,ou=Groups,dc=corp,dc=lan") {
            EXPECT_EQ(e.type, kGNDirectoryGroup);
            EXPECT_EQ(e.accountName.Str(), "printers@corp.lan");
            EXPECT_EQ(e.commonName.Str(), "Printers");
        } else {
            // Neither user nor group; what follows the class values is still read.
            EXPECT_EQ(e.dn.Str(), "cn=Lab\\2C Printers,ou=Staff,dc=corp,dc=lan");
            EXPECT_EQ(e.type, kGNDirectoryOther);
            EXPECT_EQ(e.commonName.Str(), "Lab, Printers");
            EXPECT_EQ(e.accountName.Str(), "labprint@corp.lan");
            EXPECT_EQ(e.mail.Str(), "lab.printers@corp.lan");
        }
    }
}

// Checks on a live server what the filter tests check as text. A contains search for "*" is sent
// as (cn=*\2a*) and finds the one entry with a real star in its name; had the star stayed a
// wildcard, every entry with a cn would match.
TEST_F(DirectoryServer, SpecialCharactersAreMatchedLiterally) {
    StartServer();
    auto c = Connect();
    const char* star = "cn=Star*(Power)\\5C User,ou=Staff,dc=corp,dc=lan";
    struct Case {
        int32_t flags;
        const char* text;
        std::vector<std::string> dns;
    } cases[] = {
        {kGNFilterCommonName | kGNFilterExact, "Star*(Power)\\ User", {star}},
        {kGNFilterCommonName, "*(Power)\\", {star}},
        {kGNFilterCommonName, "*", {star}},
        // Attempts to widen or break the filter match nothing and raise nothing.
        {kGNFilterCommonName | kGNFilterExact, "*", {}},
        {kGNFilterCommonName | kGNFilterExact, "*)(objectClass=*", {}},
        {kGNFilterPersons | kGNFilterAccountName | kGNFilterExact, "x)(|(samaccountname=*", {}},
        {kGNFilterCommonName, ")(", {}},
    };
    for (const Case& k : cases) EXPECT_EQ(DNs(Find(*c, k.flags, GString(k.text))), k.dns) << k.text;
}

TEST_F(DirectoryServer, GroupMembership) {
    StartServer();
    auto c = Connect();
    // Used for three searches in turn: a successful search replaces the former contents, so
    // nothing from one query reaches the next check.
    GTable<GNDirectoryEntry> entries;
    c->Search(entries, BuildGroupsOfMemberFilter(GString(kBob)));
    EXPECT_EQ(DNs(entries), std::vector<std::string>{"cn=Designers,ou=Groups,dc=corp,dc=lan"});
    c->Search(entries, BuildMembersOfGroupFilter(GString("cn=Printers,ou=Groups,dc=corp,dc=lan"), false));
    // The Printers group also has the Designers group as a member, and kBob belongs to Designers.
    // He is therefore a member only through nesting and must not appear here.
    EXPECT_EQ(DNs(entries), std::vector<std::string>{kAnn}) << "direct members only";
    // This server does not know the transitive matching rule: the filter reaches it intact
    // and is answered without a failure and without entries.
    c->Search(entries, BuildMembersOfGroupFilter(GString("cn=Printers,ou=Groups,dc=corp,dc=lan"), true));
    EXPECT_EQ(entries.GetCount(), 0u);
}

// The two failures come from different places. A base that does not exist is refused by the server
// with 32, the LDAP code for no such object, while the unbalanced filter is rejected by the
// library with a code of its own.
TEST_F(DirectoryServer, SearchFailuresRaiseTheSearchError) {
    StartServer();
    auto c = Connect(kAnn, "ann-pass", "ou=Nowhere,dc=corp,dc=lan");
    Raised raised = RaisedBy([&] {
        GTable<GNDirectoryEntry> entries;
        c->Search(entries, GString("(cn=*)"));
    });
    EXPECT_EQ(raised.id, kGNErrLdapSearch);
    EXPECT_EQ(raised.first, "32");
    // The bind that Search made for itself is undone on the failure path as well.
    EXPECT_FALSE(c->IsConnected());
    // A filter the library cannot parse.
    auto d = Connect();
    raised = RaisedBy([&] {
        GTable<GNDirectoryEntry> entries;
        d->Search(entries, GString("(cn=unbalanced"));
    });
    EXPECT_EQ(raised.id, kGNErrLdapSearch);
    EXPECT_EQ(raised.first, "1200");
    // The connection is usable after failures.
    EXPECT_EQ(Find(*d, kGNFilterAccountName | kGNFilterExact, GString("bstone")).GetCount(), 1u);
}

// With an empty base DN Configure does network work: it binds, reads the naming context from the
// root entry and unbinds again. That is why it needs a running server, valid credentials and the
// plain bind permission set beforehand.
TEST_F(DirectoryServer, AnEmptyBaseDNIsReadFromTheRootEntry) {
    StartServer();
    auto c = MakeImp();
    c->AllowPlainBind(true);
    c->Configure(GBuffer("127.0.0.1"), fServer->GetPort(), 3, GBuffer(kAnn), GBuffer("ann-pass"), GBuffer(), false);
    EXPECT_EQ(c->GetBaseDN().Str(), kBase);
    EXPECT_FALSE(c->IsConnected());
    GTable<GNDirectoryEntry> entries;
    // Shows that the discovered base is also the one used by a later search.
    c->Search(entries, BuildDirectoryFilter(kGNFilterMail | kGNFilterExact, GString("ann.lee@corp.lan")));
    EXPECT_EQ(DNs(entries), std::vector<std::string>{kAnn});
    // A refused bind during the discovery raises the bind error.
    auto d = MakeImp();
    d->AllowPlainBind(true);
    // Configure stands inside the lambda because the discovery happens there and it is the call
    // that throws.
    Raised raised = RaisedBy([&] {
        d->Configure(GBuffer("127.0.0.1"), fServer->GetPort(), 3, GBuffer(kAnn), GBuffer("nope"), GBuffer(), false);
    });
    EXPECT_EQ(raised.id, kGNErrDirectoryBind);
    EXPECT_EQ(raised.first, "49");
}

// A root entry without the naming context is no error for Configure, which leaves the base DN
// empty. The failure appears only at the first search.
TEST_F(DirectoryServer, ARootEntryWithoutANamingContextLeavesTheBaseDNEmpty) {
    DirectoryServerProcess::Options options;
    options.withRootDefaultNamingContext = false;
    StartServer(options);
    auto c = MakeImp();
    c->AllowPlainBind(true);
    c->Configure(GBuffer("127.0.0.1"), fServer->GetPort(), 3, GBuffer(kAnn), GBuffer("ann-pass"), GBuffer(), false);
    EXPECT_EQ(c->GetBaseDN().Str(), "");
    // Below the empty base this server holds nothing.
    Raised raised = RaisedBy([&] {
        GTable<GNDirectoryEntry> entries;
        c->Search(entries, GString("(cn=*)"));
    });
    EXPECT_EQ(raised.id, kGNErrLdapSearch);
    EXPECT_EQ(raised.first, "32");
}

// AllowPlainBind is not called on these connections, so a bind with a password can succeed only
// once TLS is in place.
class DirectoryServerTLS : public DirectoryServer {
protected:
    void SetUp() override {
        DirectoryServer::SetUp();
        DirectoryServerProcess::Options options;
        options.withTLS = true;
        StartServer(options);
    }
    std::unique_ptr<GNLdapConnection> ConnectTLS(const std::string& server, int port, const char* caFile) {
        auto c = std::make_unique<GNLdapConnection>();
        // With a null pointer no authority is set, and the library is left with its default trust.
        if (caFile) c->SetTrustedCertificates(GBuffer(std::string(TARVEX_NET_TEST_DATA) + "/directory/" + caFile));
        c->Configure(GBuffer(server), port, 3, GBuffer(kAnn), GBuffer("ann-pass"), GBuffer(kBase), false);
        return c;
    }
};

TEST_F(DirectoryServerTLS, StartTLSWithATrustedCertificate) {
    auto c = ConnectTLS("127.0.0.1", fServer->GetPort(), "ca.pem");
    c->Bind(GBuffer(), GBuffer());
    EXPECT_TRUE(c->IsConnected());
    // The search after this has to connect again, which shows that the trusted certificate is kept
    // beyond the first bind.
    c->Unbind();
    EXPECT_EQ(Find(*c, kGNFilterAccountName | kGNFilterExact, GString("alee")).GetCount(), 1u);
}

TEST_F(DirectoryServerTLS, TLSFromTheStartWithATrustedCertificate) {
    auto c = ConnectTLS("ldaps://127.0.0.1", fServer->GetTLSPort(), "ca.pem");
    c->Bind(GBuffer(), GBuffer());
    EXPECT_TRUE(c->IsConnected());
}

// Covers both kinds of TLS with an authority that did not issue the certificate, and StartTLS with
// no authority given. The same code must come back each time, and the connection must not go on
// without TLS.
TEST_F(DirectoryServerTLS, AnUntrustedCertificateIsRefused) {
    struct Case {
        std::string server;
        int port;
        const char* caFile;
    } cases[] = {
        {"127.0.0.1", fServer->GetPort(), "other-ca.pem"},
        {"ldaps://127.0.0.1", fServer->GetTLSPort(), "other-ca.pem"},
        {"127.0.0.1", fServer->GetPort(), nullptr},
    };
    for (const Case& k : cases) {
        auto c = ConnectTLS(k.server, k.port, k.caFile);
        Raised raised = RaisedBy([&] { c->Bind(GBuffer(), GBuffer()); });
        EXPECT_EQ(raised.id, kGNErrDirectoryBind) << k.server << " " << (k.caFile ? k.caFile : "system");
        EXPECT_EQ(raised.first, "271") << k.server << " " << raised.second;
        EXPECT_FALSE(c->IsConnected());
    }
}

namespace {
namespace TARVEX_UNITY_ID {
// The directory component driven through its entry points, recording what its events
// deliver.
struct ComponentRecorder {
    // The component's table of entry points. It must be declared before handle is used, and it can
    // be fetched only once the library is loaded, so the tests first create and delete a
    // connection.
    const GNComponentEntries& e = GetComponentEntries(kGNCompLDAP);
    void* handle = nullptr;
    std::vector<std::pair<int, std::string>> results;                          // code, description
    std::vector<std::vector<std::pair<std::string, std::string>>> attributes;  // per entry found

    // Registers this object's address as the owner that Sink gets back with each event, so the
    // recorder must stay at one address until destroy.
    ComponentRecorder() { handle = e.create(&ComponentRecorder::Sink, this); }
    ~ComponentRecorder() { e.destroy(handle); }
    // The result and search complete events bring their data in the record. For an entry found,
    // the attributes are read back from the component during the event: property 2 is the count, 3
    // a name and 5 a value.
    static int Sink(void* owner, int id, void* record) {
        auto* self = static_cast<ComponentRecorder*>(owner);
        if (id == kNetCompLdapResult || id == kNetCompLdapSearchComplete) {
            auto* r = static_cast<NetCompLdapResult*>(record);
            self->results.emplace_back(r->resultCode, r->description);
        } else if (id == kNetCompLdapSearchResult) {
            std::vector<std::pair<std::string, std::string>> list;
            // Numbers come back inside the pointer itself: for five attributes the returned
            // pointer has the value 5 and must not be dereferenced.
            int count = static_cast<int>(reinterpret_cast<intptr_t>(self->e.get(self->handle, 2, 0, nullptr)));
            for (int i = 0; i < count; ++i) {
                int length = 0;
                auto* name = static_cast<const char*>(self->e.get(self->handle, 3, i, &length));
                // Built from the length the component reports, so it does not rely on a closing
                // NUL.
                std::string n(name, length);
                auto* value = static_cast<const char*>(self->e.get(self->handle, 5, i, &length));
                list.emplace_back(n, std::string(value, length));
            }
            self->attributes.push_back(list);
        }
        return 0;
    }
    int Set(int property, const std::string& text) {
        return e.set(handle, property, 0, text.c_str(), static_cast<int>(text.size()));
    }
    // The counterpart of the numeric read in Sink: the integer travels in the pointer argument,
    // with a length of 0.
    int SetInt(int property, int value) {
        return e.set(handle, property, 0, reinterpret_cast<const void*>(static_cast<intptr_t>(value)), 0);
    }
    // An empty parameter is passed as no parameter at all, with a count of 0. The cast only
    // satisfies the array's type.
    int Do(int method, const std::string& param = std::string()) {
        void* values[1] = {const_cast<char*>(param.c_str())};
        int lengths[1] = {static_cast<int>(param.size())};
        return e.perform(handle, method, param.empty() ? 0 : 1, values, lengths);
    }
    int Connected() { return static_cast<int>(reinterpret_cast<intptr_t>(e.get(handle, kLdapPropConnected, 0, 0))); }
};
}  // namespace TARVEX_UNITY_ID
}  // namespace

// An attribute with several values takes one row for each value, and only the first row carries
// the name. The row with the empty name here is therefore the second value of "member", and a
// reader has to remember the last name seen.
TEST_F(DirectoryServer, TheComponentFlattensMultiValuedAttributes) {
    StartServer();
    delete GetNetworkFactory()->CreateLdapConnection();  // loads the library
    ComponentRecorder component;
    component.Set(kLdapPropServerName, "127.0.0.1");
    component.SetInt(kLdapPropServerPort, fServer->GetPort());
    // Neither a DN nor a password has been set, so this is an anonymous bind and needs no
    // permission for plain text.
    ASSERT_EQ(component.Do(kLdapDoBind), 0);
    EXPECT_EQ(component.Connected(), 1);
    // The DN property has two uses: at a bind it names the user, as in the last test below, and at
    // a search it is the base.
    component.Set(kLdapPropDN, "ou=Groups,dc=corp,dc=lan");
    ASSERT_EQ(component.Do(kLdapDoSearch, "(cn=Printers)"), 0);
    ASSERT_EQ(component.attributes.size(), 1u);
    std::vector<std::pair<std::string, std::string>> expected{
        {"objectClass", "group"},
        {"cn", "Printers"},
        {"sAMAccountName", "printers"},
        {"member", "cn=Ann Lee,ou=Staff,dc=corp,dc=lan"},
        {"", "cn=Designers,ou=Groups,dc=corp,dc=lan"},
    };
    EXPECT_EQ(component.attributes[0], expected);
    ASSERT_FALSE(component.results.empty());
    // The last result is checked because the bind and the search both report into the same list.
    EXPECT_EQ(component.results.back().first, 0);
    EXPECT_EQ(component.Do(kLdapDoUnbind), 0);
    EXPECT_EQ(component.Connected(), 0);
    // A search needs a bind first.
    EXPECT_EQ(component.Do(kLdapDoSearch, "(cn=*)"), kNetCompLdapNotConnected);
}

TEST_F(DirectoryServer, StartTLSCanBeRequired) {
    StartServer();
    delete GetNetworkFactory()->CreateLdapConnection();
    ComponentRecorder component;
    component.Set(kLdapPropServerName, "127.0.0.1");
    component.SetInt(kLdapPropServerPort, fServer->GetPort());
    component.SetInt(kLdapPropTLSMode, 2);
    // Plain binds are allowed here, so the refusal can only come from mode 2, which makes StartTLS
    // a condition. Without that mode, Connect binds to the same kind of server with a password.
    component.SetInt(kLdapPropAllowPlainBind, 1);
    EXPECT_EQ(component.Do(kLdapDoBind), kNetCompTLSRequired) << "this server offers no TLS";
    EXPECT_EQ(component.Connected(), 0);
}

TEST_F(DirectoryServerTLS, TLSFromTheStartCanBeChosen) {
    delete GetNetworkFactory()->CreateLdapConnection();
    ComponentRecorder component;
    component.Set(kLdapPropServerName, "127.0.0.1");
    component.SetInt(kLdapPropServerPort, fServer->GetTLSPort());
    component.SetInt(kLdapPropTLSMode, 1);
    component.Set(kLdapPropCAFile, std::string(TARVEX_NET_TEST_DATA) + "/directory/ca.pem");
    component.Set(kLdapPropDN, kAnn);
    component.Set(kLdapPropPassword, "ann-pass");
    EXPECT_EQ(component.Do(kLdapDoBind), 0);
    EXPECT_EQ(component.Connected(), 1);
}
