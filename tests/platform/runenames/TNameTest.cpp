/*
 * Checks how references of the form <Name/> are replaced by the values held in a TName. Resolving
 * into a text inserts the value as it is; resolving into a URL treats it as a single path
 * component, so it cannot add folders or change the host. Names without a value and unknown names
 * raise. The last test covers the order of the names and the descriptive texts kept beside the
 * values.
 */
#include <gtest/gtest.h>

#include "TName.h"

namespace {
// "Empty" has a value that is the empty string and resolves to nothing, whereas "Later" has no
// value and raises when it is used.
TName MakeNames() {
    TName names;
    names.SetValue(QX_TString("Customer"), QX_TString("ACME"));
    names.SetValue(QX_TString("Job Number"), QX_TString("42"));
    names.SetValue(QX_TString("Empty"), QX_TString(""));
    TN_TNameInfo noValue;
    noValue.name = QX_TString("Later");
    names.Add(noValue);
    return names;
}
}  // namespace

TEST(TName, ResolvesReferencesInText) {
    const TName names = MakeNames();
    // A reference runs from the nearest < before it to the closing "/>", so in "<<Customer/>" the
    // first < stays as text. A < that no "/>" follows is ordinary text, and so is "</>", which
    // holds no name.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain text", "plain text"},
        {"<Customer/>", "ACME"},
        {"/jobs/<Customer/>/<Job Number/>.pdf", "/jobs/ACME/42.pdf"},
        {"a<Empty/>b", "ab"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"<<Customer/>", "<ACME"},
        {"</>", "</>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        QX_TString out;
        names.Resolve(QX_TString(c.in), out);
        EXPECT_EQ(out.Get8Bit(), c.out) << c.in;
    }
}

TEST(TName, UnknownOrValuelessRunenamesRaise) {
    const TName names = MakeNames();
    // Names are matched with their case: "customer" is unknown although "Customer" exists.
    for (const char* text : {"<Unknown/>", "x <Later/> y", "<customer/>"}) {
        QX_TString out;
        try {
            names.Resolve(QX_TString(text), out);
            ADD_FAILURE() << text;
        } catch (const TN_EResolveException& e) {
            EXPECT_TRUE(e.GetArgument().HasValue());
        }
    }
}

TEST(TName, ResolvesLocations) {
    const TName names = MakeNames();
    QX_TURL url;
    names.Resolve(QX_TString("/in/<Customer/>.pdf"), url);
    EXPECT_EQ(url.GetPath().Get8Bit(), "/in/ACME.pdf");
    QX_TURL again;
    // The location may also come as a URL, and its references are resolved as in a text.
    names.Resolve(QX_TURL::FromPath("/out/<Job Number/>/r.xml"), again);
    EXPECT_EQ(again.GetPath().Get8Bit(), "/out/42/r.xml");
}

TEST(TName, AValueIsOnePathComponentOfALocation) {
    TName names;
    // Slashes, backslashes and NULs in a value become underscores: "../../../escaped" turns into
    // ".._.._.._escaped", one component. A value that is exactly "." or ".." has its dots
    // replaced, while "..." is an ordinary name. Escapes such as %2e are not decoded, and ? and #
    // stay in the path.
    struct Case {
        std::string value;
        const char* text;  // written in the job: a path or a URL
        const char* path;  // the resolved location's path
    } cases[] = {
        {"../../../escaped", "/jobs/reports/<C/>", "/jobs/reports/.._.._.._escaped"},
        {"../../../escaped", "file:///jobs/reports/<C/>.xml", "/jobs/reports/.._.._.._escaped.xml"},
        {"..", "/jobs/reports/<C/>/r.xml", "/jobs/reports/__/r.xml"},
        {".", "/jobs/reports/<C/>/r.xml", "/jobs/reports/_/r.xml"},
        {"/etc/passwd", "/jobs/<C/>", "/jobs/_etc_passwd"},
        {"a\\..\\b", "/jobs/<C/>", "/jobs/a_.._b"},
        {std::string("a\0b", 3), "/jobs/<C/>", "/jobs/a_b"},
        {"%2e%2e%2fx", "file:///jobs/<C/>/r", "/jobs/%2e%2e%2fx/r"},
        {"x?y#z", "file:///jobs/<C/>/r", "/jobs/x?y#z/r"},
        {"...", "/jobs/<C/>", "/jobs/..."},
        {"A.C.M.E. Print", "/jobs/<C/>/<C/>.pdf", "/jobs/A.C.M.E. Print/A.C.M.E. Print.pdf"},
    };
    for (const Case& c : cases) {
        // Replaces the value left by the previous case.
        names.SetValue(QX_TString("C"), QX_TString(c.value));
        QX_TURL fromText, fromURL;
        names.Resolve(QX_TString(c.text), fromText);
        EXPECT_TRUE(fromText.IsLocalFile()) << c.text << " " << fromText.Print();
        EXPECT_EQ(fromText.GetPath().Get8Bit(), c.path) << c.value;
        // The same job text read as a URL first must lead to the same path.
        names.Resolve(QX_TURL(QX_TString(c.text)), fromURL);
        EXPECT_EQ(fromURL.GetPath().Get8Bit(), c.path) << c.value;
    }
    // A text keeps the value as it is.
    names.SetValue(QX_TString("C"), QX_TString("../x/y"));
    QX_TString text;
    names.Resolve(QX_TString("<C/>"), text);
    EXPECT_EQ(text.Get8Bit(), "../x/y");
    // A value cannot make a path a URL, nor take the host of a URL.
    names.SetValue(QX_TString("C"), QX_TString("http:"));
    QX_TURL url;
    names.Resolve(QX_TString("<C/>//host/x"), url);
    EXPECT_TRUE(url.IsLocalFile()) << url.Print();
    names.SetValue(QX_TString("C"), QX_TString("evil.example/x"));
    names.Resolve(QX_TString("http://<C/>/r"), url);
    // The slash in the value became an underscore, so the host still ends where the job's own text
    // ends it.
    EXPECT_EQ(url.Print(), "http://evil.example_x/r");
}

TEST(TName, NamesInOrderAndTheirTexts) {
    TName names = MakeNames();
    names.SetDefaultLocalizationFile(QX_TString("runenames"));
    TN_TNameInfo info;
    info.name = QX_TString("Customer");
    info.userInfo = QX_TString("Customer name");
    info.localizationKey = QX_TString("rn.customer");
    info.localizationFile = QX_TString("customers");
    // Adding a known name updates its entry and keeps its place, so the list still has four names
    // with Customer first.
    names.Add(info);
    QX_TList list = names.GetTNames();
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.At(0).Print(), "Customer");
    EXPECT_EQ(list.At(3).Print(), "Later");
    EXPECT_EQ(names.GetUserInfo(QX_TString("Customer")).Get8Bit(), "Customer name");
    EXPECT_EQ(names.GetLocalization(QX_TString("Customer")).Get8Bit(), "rn.customer");
    EXPECT_EQ(names.GetLocalizationFile(QX_TString("Customer")).Get8Bit(), "customers");
    // A name with no file of its own falls back to the default.
    EXPECT_EQ(names.GetLocalizationFile(QX_TString("Later")).Get8Bit(), "runenames");
    EXPECT_THROW(names.GetUserInfo(QX_TString("Nobody")), QX_ENoSuchKey);
}
