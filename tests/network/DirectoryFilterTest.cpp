// The directory client's filter builders, name helpers and failure reporting, without a
// server.
#include <gtest/gtest.h>

#include "GNComponentLdap.h"
#include "GNException.h"
#include "GNLdapConnection.h"
#include "GNNetworkLayer.h"
#include "NetworkTestSupport.h"

namespace {
namespace TARVEX_UNITY_ID {
std::string Utf8(const GString& s) {
    return s.GetUTF8();
}
}  // namespace TARVEX_UNITY_ID
}  // namespace
using namespace TARVEX_UNITY_ID;

// Bits 1 and 2 choose the object classes, 4, 8 and 16 the attributes cn, samaccountname and mail,
// and 32 drops the surrounding stars. Alternatives of one kind are joined with "|" in nested
// pairs, and the class part and the name part with "&". So 2 | 16 with "ann" gives
// (&(objectClass=person)(mail=*ann*)). With neither a class nor an attribute bit the filter is
// empty, even if 32 is set.
TEST(DirectoryFilters, DirectoryFilterFollowsTheFlags) {
    struct Case {
        int32_t flags;
        const char* text;
        const char* filter;
    } cases[] = {
        {1 | 2 | 4 | 8, "lab", "(&(|(objectClass=person)(objectClass=group))(|(cn=*lab*)(samaccountname=*lab*)))"},
        {1 | 2 | 4 | 8 | 32, "lab", "(&(|(objectClass=person)(objectClass=group))(|(cn=lab)(samaccountname=lab)))"},
        {0, "lab", ""},
        {32, "lab", ""},
        {1, "lab", "(objectClass=group)"},
        {2, "lab", "(objectClass=person)"},
        {4, "lab", "(cn=*lab*)"},
        {16 | 32, "ann@corp.lan", "(mail=ann@corp.lan)"},
        {2 | 16, "ann", "(&(objectClass=person)(mail=*ann*))"},
        {4 | 8 | 16, "x", "(|(|(cn=*x*)(samaccountname=*x*))(mail=*x*))"},
        // A contains match of nothing is a presence match, never the invalid "**".
        {4, "", "(cn=*)"},
        {4 | 32, "", "(cn=)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(BuildDirectoryFilter(c.flags, GString(c.text))), c.filter) << c.flags << " " << c.text;
}

// A star, a parenthesis, a backslash and a NUL each become a backslash with two hex digits, while
// other characters, such as "|", "=" and UTF-8 letters, pass unchanged. The stars of a contains
// match must be added after the escaping: "*" becomes (cn=*\2a*), where only the middle one is
// data. "%1" in the text has to survive, so the text must not be taken for a placeholder.
TEST(DirectoryFilters, HostileTextsCannotChangeTheFilter) {
    struct Case {
        int32_t flags;
        // A u16string carries its length, so the NUL in the "nul" case reaches the builder; a
        // plain character pointer would end the text there.
        std::u16string text;
        const char* filter;
    } cases[] = {
        {4 | 32, u"*)(objectClass=*", "(cn=\\2a\\29\\28objectClass=\\2a)"},
        {4, u"*", "(cn=*\\2a*)"},
        {8 | 32, u"admin)(|(samaccountname=*", "(samaccountname=admin\\29\\28|\\28samaccountname=\\2a)"},
        {16 | 32, u"a\\29b", "(mail=a\\5c29b)"},
        {4 | 32, std::u16string(u"nul") + u'\0' + u"end", "(cn=nul\\00end)"},
        {4 | 32, u"Zo\u00eb (%1)", "(cn=Zo\xc3\xab \\28%1\\29)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(BuildDirectoryFilter(c.flags, GString(c.text))), c.filter);
}

// The flag selects between a plain memberOf test, which sees direct members, and Active
// Directory's in-chain matching rule, which also follows nested groups. In both forms the DN is a
// value inside the filter and needs the same escaping as a search text.
TEST(DirectoryFilters, MembershipFiltersEscapeTheDN) {
    EXPECT_EQ(Utf8(BuildGroupsOfMemberFilter(GString("cn=Ann Lee,ou=Staff,dc=corp,dc=lan"))),
              "(&(member=cn=Ann Lee,ou=Staff,dc=corp,dc=lan)(objectClass=group))");
    EXPECT_EQ(Utf8(BuildMembersOfGroupFilter(GString("cn=Printers,dc=corp"), false)),
              "(&(memberOf=cn=Printers,dc=corp)(objectClass=person))");
    EXPECT_EQ(Utf8(BuildMembersOfGroupFilter(GString("cn=Printers,dc=corp"), true)),
              "(&(memberOf:1.2.840.113556.1.4.1941:=cn=Printers,dc=corp)(objectClass=person))");
    // A DN with an escaped comma keeps its backslash as \5c; a hostile DN stays one value.
    EXPECT_EQ(Utf8(BuildGroupsOfMemberFilter(GString("cn=Lab\\, Printers,dc=corp"))),
              "(&(member=cn=Lab\\5c, Printers,dc=corp)(objectClass=group))");
    EXPECT_EQ(Utf8(BuildMembersOfGroupFilter(GString("x)(objectClass=*))(|(cn=*"), false)),
              "(&(memberOf=x\\29\\28objectClass=\\2a\\29\\29\\28|\\28cn=\\2a)(objectClass=person))");
}

// An empty part is left out and the other is returned as it is, without an operator around a
// single operand. Two empty parts give an empty filter. The %1 and %2 inside the parts must come
// through literally, as they can be user text.
TEST(DirectoryFilters, CombinationsSkipEmptyParts) {
    EXPECT_EQ(Utf8(CombineFiltersOr(GString(), GString("(b=1)"))), "(b=1)");
    EXPECT_EQ(Utf8(CombineFiltersOr(GString("(a=1)"), GString())), "(a=1)");
    EXPECT_EQ(Utf8(CombineFiltersOr(GString(), GString())), "");
    EXPECT_EQ(Utf8(CombineFiltersOr(GString("(a=1)"), GString("(b=%2)"))), "(|(a=1)(b=%2))");
    EXPECT_EQ(Utf8(CombineFiltersAnd(GString("(a=%1)"), GString("(b=1)"))), "(&(a=%1)(b=1))");
}

// The value ends at the first comma without a backslash, and the escapes are decoded. In
// "CN=a\,b\,c,DC=x" the first two commas belong to the name and the third ends it, which gives
// "a,b,c". If the last comma is escaped, the value runs to the end of the DN. The attribute name
// matches in either case, and a DN that starts with another attribute gives an empty name.
TEST(DirectoryNames, CommonNameFromDN) {
    struct Case {
        const char* dn;
        const char* name;
    } cases[] = {
        {"CN=Lab\\, Printers,OU=Staff,DC=corp,DC=lan", "Lab, Printers"},
        {"cn=Ann Lee,ou=Staff,dc=corp,dc=lan", "Ann Lee"},
        {"OU=Staff,DC=corp,DC=lan", ""},
        {"CN=Alone", ""},
        {"CN=Only\\, escaped", "Only, escaped"},
        {"CN=a\\,b\\,c,DC=x", "a,b,c"},
        // Escapes as a server writes them: hex pairs and escaped characters.
        {"cn=Lab\\2C Printers,ou=Staff,dc=corp", "Lab, Printers"},
        {"cn=Star*(Power)\\5C User,ou=Staff", "Star*(Power)\\ User"},
        {"CN=back\\\\slash,DC=x", "back\\slash"},
        {"CN=Zo\\C3\\AB,DC=x", "Zo\xc3\xab"},
        {"CN=trailing\\,DC=x", "trailing,DC=x"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetCommonNameFromDN(GBuffer(c.dn)).Str(), c.name) << c.dn;
}

// Without a prefix the dc values are joined with dots and keep their case, so
// dc=Corp,dc=Example,dc=com gives "Corp.Example.com" after the "@". A prefix replaces that domain
// and stands before a backslash, but a DN without dc parts still gives an empty result. A blank
// before a component is skipped.
TEST(DirectoryNames, AccountNameFromDN) {
    struct Case {
        const char* dn;
        const char* account;
        const char* prefix;
        const char* result;
    } cases[] = {
        {"CN=Lab\\, Printers,OU=Staff,DC=corp,DC=lan", "labprint", "", "labprint@corp.lan"},
        {"CN=Lab\\, Printers,OU=Staff,DC=corp,DC=lan", "labprint", "CORP", "CORP\\labprint"},
        {"cn=Ann,ou=Staff,dc=Corp,dc=Example,dc=com", "alee", "", "alee@Corp.Example.com"},
        {"CN=Ann,OU=Staff,O=Corp", "alee", "", ""},
        {"CN=Ann,OU=Staff,O=Corp", "alee", "CORP", ""},
        // A value that merely holds "dc=" is not a domain component.
        {"CN=xdc=evil,DC=corp, DC=lan", "ann", "", "ann@corp.lan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAccountNameFromDN(GBuffer(c.dn), GBuffer(c.account), GBuffer(c.prefix)).Str(), c.result) << c.dn;
}

// Numbers outside the known types, on either side, must still give a text.
TEST(DirectoryNames, EntryTypeNames) {
    EXPECT_EQ(Utf8(GetEntryTypeName(0)), "User");
    EXPECT_EQ(Utf8(GetEntryTypeName(1)), "Group");
    EXPECT_EQ(Utf8(GetEntryTypeName(2)), "Unknown");
    EXPECT_EQ(Utf8(GetEntryTypeName(-7)), "Unknown");
}

// Two things are needed for a translation: the AcceptSecurityContext marker and a known data code.
// If either is missing the text comes back unchanged, so no detail from the server is lost. With
// 525 and 775 both present, 525 decides.
TEST(DirectoryNames, BindErrorsAreTranslated) {
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"80090308: LdapErr: DSID-0C09042F, comment: AcceptSecurityContext error, data 52e, v4563",
         "Cannot connect to Active Directory server. Invalid user credentials"},
        {"AcceptSecurityContext error, data 775", "Cannot connect to Active Directory server. User account locked"},
        {"AcceptSecurityContext error, data 525 and 775", "Cannot connect to Active Directory server. User not found"},
        {"AcceptSecurityContext error, data 999", "AcceptSecurityContext error, data 999"},
        {"data 52e without the marker", "data 52e without the marker"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TranslateBindError(GBuffer(c.text)).Str(), c.result) << c.text;
}

// The connection's failure rules, fed through the component's own event handlers.
class DirectoryResults : public ::testing::Test {
protected:
    void SetUp() override {
        SetNetworkLibraryPath(GPathName(TARVEX_NET_LIBRARY_DIR));
        InitializeNetworkLayer(0);
        // The factory exists only while the layer is initialized, so this must follow
        // InitializeNetworkLayer.
        fImp.reset(GetNetworkFactory()->CreateLdapConnection());
        ASSERT_NE(fImp, nullptr);
        fConnection = dynamic_cast<GNComponentLdapConnectionImp*>(fImp.get());
        ASSERT_NE(fConnection, nullptr);
    }
    void TearDown() override {
        // The connection goes before the layer that supplied it. From here on fConnection dangles,
        // as it points into the object fImp owned.
        fImp.reset();
        FinalizeNetworkLayer();
        SetNetworkLibraryPath(GPathName());
    }
    // The exception CheckResult raises, as id, %1, %2 and its text.
    nettest::Raised Check(int result, int32_t messageId) {
        // RaisedBy runs the call and hands back what was thrown; an id of 0 means that nothing
        // was.
        return nettest::RaisedBy([&] { fConnection->CheckResult(result, messageId); });
    }

    std::unique_ptr<GNLdapConnectionImp> fImp;
    // Not owned: the same object as fImp, seen as its concrete type to reach CheckResult and the
    // component.
    GNComponentLdapConnectionImp* fConnection = nullptr;
};

// Unlike TranslateBindError, CheckResult finds the sub-code without the AcceptSecurityContext
// marker, but only under result code 49, the LDAP code for invalid credentials. The reason then
// takes the place of the server's description as the second argument.
TEST_F(DirectoryResults, RefusedLogonsGiveTheSubCodesReason) {
    struct Case {
        int code;
        const char* description;
        const char* reason;
    } cases[] = {
        {49, "80090308: LdapErr: DSID-0C09042F, comment: AcceptSecurityContext error, data 775, v4563",
         "User account locked"},
        {49, "AcceptSecurityContext error, data 52e, v4563", "Invalid user credentials"},
        {49, "data 525 and 775", "User not found"},
        {49, "data 530", "Not permitted to logon at this time"},
        {49, "data 531", "Not permitted to logon at this workstation"},
        {49, "data 532", "Password expired"},
        {49, "data 533", "Account disabled"},
        {49, "data 701", "Account expired"},
        {49, "data 773", "User must reset password"},
        {49, "Invalid credentials", "Invalid credentials"},
        // Sub-codes count only for a refused logon.
        {50, "data 775", "data 775"},
    };
    for (const Case& c : cases) {
        // GetComponent is called afresh each time, because a raised failure replaces the component
        // and a kept reference would point to the old one.
        fConnection->GetComponent().OnResult(c.code, c.description);
        // The call itself reports success with 0, so what raises here is the result stored by the
        // event.
        nettest::Raised raised = Check(0, kGNErrDirectoryBind);
        EXPECT_EQ(raised.id, kGNErrDirectoryBind);
        EXPECT_EQ(raised.first, std::to_string(c.code));
        EXPECT_EQ(raised.second, c.reason) << c.description;
        EXPECT_EQ(raised.text, "Active Directory bind error " + std::to_string(c.code) + ": " + c.reason);
        EXPECT_FALSE(fConnection->GetComponent().HasFailure()) << "the component is replaced";
    }
}

TEST_F(DirectoryResults, WhatCountsAsAFailure) {
    // A successful result is not stored; nothing fails.
    fConnection->GetComponent().OnResult(0, "fine");
    EXPECT_EQ(Check(0, kGNErrLdapSearch).id, 0);
    // An error event is stored whatever its code, even a description alone.
    fConnection->GetComponent().OnError(-1, "lost");
    nettest::Raised raised = Check(0, kGNErrLdapSearch);
    EXPECT_EQ(raised.id, kGNErrLdapSearch);
    EXPECT_EQ(raised.first, "-1");
    EXPECT_EQ(raised.second, "lost");
    // A failed call with no event reports the component's last error (none here).
    raised = Check(1117, kGNErrLdapSearch);
    EXPECT_EQ(raised.id, kGNErrLdapSearch);
    // The 1117 passed in does not appear in the exception. The raise before this replaced the
    // component, so "lost" is gone as well, and the code is 0 with an empty description.
    EXPECT_EQ(raised.first, "0");
    EXPECT_EQ(raised.text, "LDAP search error 0: ");
}

TEST_F(DirectoryResults, ReportingHelpersFormatWithoutRaising) {
    GBuffer out("untouched");
    // With no stored result the function returns false and must leave the caller's buffer as it
    // was.
    EXPECT_FALSE(fConnection->FormatLastResult(GString("Error %1: %2"), out));
    EXPECT_EQ(out.Str(), "untouched");
    fConnection->GetComponent().OnResult(49, "AcceptSecurityContext error, data 533");
    ASSERT_TRUE(fConnection->FormatLastResult(GString("Bind failed %1: %2"), out));
    // A translated bind error replaces the whole text, so the caller's "Bind failed" format is
    // dropped; an ordinary result such as 32 below is put into the format.
    EXPECT_EQ(out.Str(), "Cannot connect to Active Directory server. Account disabled");
    // Formatting raises nothing, so the component is not replaced as it is after CheckResult, and
    // the old result is cleared by hand.
    fConnection->GetComponent().ClearLastResult();
    fConnection->GetComponent().OnResult(32, "No such object");
    ASSERT_TRUE(fConnection->FormatLastResult(GString("Search failed %1: %2"), out));
    EXPECT_EQ(out.Str(), "Search failed 32: No such object");

    // The flag says whether a call failed. When it is true a text is made even though the
    // component's last error is 0 and its description is empty.
    EXPECT_FALSE(fConnection->FormatLastError(false, GString("%1 %2"), out));
    ASSERT_TRUE(fConnection->FormatLastError(true, GString("Code %1 (%2)"), out));
    EXPECT_EQ(out.Str(), "Code 0 ()");
}

// Unbind and Interrupt succeed with nothing bound, so callers need not ask IsConnected first.
TEST_F(DirectoryResults, AFreshConnectionIsNotConnected) {
    EXPECT_FALSE(fImp->IsConnected());
    EXPECT_TRUE(fImp->Unbind());
    EXPECT_TRUE(fImp->Interrupt());
}

// The prefix is the part of the user name before the backslash, and it is taken only when the flag
// asks for it. A DN as user name, or nothing before the backslash, gives an empty prefix.
TEST_F(DirectoryResults, TheDomainPrefixComesFromTheConfiguredLogon) {
    struct Case {
        const char* user;
        bool usePrefix;
        const char* prefix;
    } cases[] = {
        {"CORP\\alee", true, "CORP"},
        {"CORP\\alee", false, ""},
        {"cn=Ann Lee,dc=corp,dc=lan", true, ""},
        {"\\alee", true, ""},
    };
    for (const Case& c : cases) {
        // With a base DN given nothing is sent to the server.
        fImp->Configure(GBuffer("127.0.0.1"), 389, 3, GBuffer(c.user), GBuffer("pw"), GBuffer("dc=corp,dc=lan"),
                        c.usePrefix);
        EXPECT_EQ(fConnection->GetComponent().GetDomainPrefix().Str(), c.prefix) << c.user;
        EXPECT_EQ(fConnection->GetBaseDN().Str(), "dc=corp,dc=lan");
        EXPECT_FALSE(fImp->IsConnected());
    }
}

// The two failures have separate ids: without the layer there is no factory, while with the layer
// but a wrong folder the library cannot be loaded. In both cases the constructor itself throws.
TEST(DirectoryConnection, WithoutTheLayerOrTheLibraryNoConnectionIsMade) {
    // Holds only if the tests run earlier in this process have finalized the layer, as the
    // fixtures do in TearDown.
    ASSERT_EQ(GetNetworkFactory(), nullptr);
    try {
        GNLdapConnection connection;
        ADD_FAILURE() << "made without a factory";
    } catch (const GNException& e) {
        EXPECT_EQ(e.GetExceptionID(), kGNErrUnsupportedServerType);
    }
    SetNetworkLibraryPath(GPathName("/nonexistent/folder"));
    InitializeNetworkLayer(0);
    try {
        GNLdapConnection connection;
        ADD_FAILURE() << "made without the library";
    } catch (const GNException& e) {
        EXPECT_EQ(e.GetExceptionID(), kGNErrLoadLibrary);
    }
    // ADD_FAILURE does not leave the function, so the layer is finalized even when a connection
    // was made after all.
    FinalizeNetworkLayer();
    SetNetworkLibraryPath(GPathName());
}
