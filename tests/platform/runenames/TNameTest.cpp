#include <gtest/gtest.h>

#include "TName.h"

namespace {
TName MakeNames()
{
    TName names;
    names.SetValue(QX_TString("Customer"), QX_TString("ACME"));
    names.SetValue(QX_TString("Job Number"), QX_TString("42"));
    names.SetValue(QX_TString("Empty"), QX_TString(""));
    TN_TNameInfo noValue;
    noValue.name = QX_TString("Later");
    names.Add(noValue);
    return names;
}
}

TEST(TName, ResolvesReferencesInText)
{
    const TName names = MakeNames();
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

TEST(TName, UnknownOrValuelessRunenamesRaise)
{
    const TName names = MakeNames();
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

TEST(TName, ResolvesLocations)
{
    const TName names = MakeNames();
    QX_TURL url;
    names.Resolve(QX_TString("/in/<Customer/>.pdf"), url);
    EXPECT_EQ(url.GetPath().Get8Bit(), "/in/ACME.pdf");
    QX_TURL again;
    names.Resolve(QX_TURL::FromPath("/out/<Job Number/>/r.xml"), again);
    EXPECT_EQ(again.GetPath().Get8Bit(), "/out/42/r.xml");
}

TEST(TName, NamesInOrderAndTheirTexts)
{
    TName names = MakeNames();
    names.SetDefaultLocalizationFile(QX_TString("runenames"));
    TN_TNameInfo info;
    info.name = QX_TString("Customer");
    info.userInfo = QX_TString("Customer name");
    info.localizationKey = QX_TString("rn.customer");
    info.localizationFile = QX_TString("customers");
    names.Add(info);
    QX_TList list = names.GetTNames();
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.At(0).Print(), "Customer");
    EXPECT_EQ(list.At(3).Print(), "Later");
    EXPECT_EQ(names.GetUserInfo(QX_TString("Customer")).Get8Bit(), "Customer name");
    EXPECT_EQ(names.GetLocalization(QX_TString("Customer")).Get8Bit(), "rn.customer");
    EXPECT_EQ(names.GetLocalizationFile(QX_TString("Customer")).Get8Bit(), "customers");
    EXPECT_EQ(names.GetLocalizationFile(QX_TString("Later")).Get8Bit(), "runenames");
    EXPECT_THROW(names.GetUserInfo(QX_TString("Nobody")), QX_ENoSuchKey);
}
