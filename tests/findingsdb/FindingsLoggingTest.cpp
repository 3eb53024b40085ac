/*
 * Checks how findings are logged, stored, merged with sign-offs and turned into text. A logger
 * started inside a GrLocation scope gets a configuration in the scope's database, and what it logs
 * lands there under that configuration. Other tests add occurrences straight to a database to pin
 * down how values join into records, share equal lists and own their identifiers. The chain tests
 * combine a preflight database with sign-offs into an updated one. The current database, the
 * report context and the layer's start count are reached through static calls, so a test that
 * changes them puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string_view>

#include "FindingsBuilder.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GrDefaultLogging.h"
#include "GrFindingsdbLayer.h"
#include "GrLocation.h"
#include "GrRDBChain.h"
#include "GrReportCategory.h"
#include "GrReportCustomiser.h"
#include "GrReportDatabase.h"
#include "GrStringSupport.h"
#include "GrValueInkCoverage.h"
#include "GrValueSupport.h"

// The same check is started twice. The first start finds no current database and leaves it
// unstarted; the second, inside a scope, succeeds and gives one configuration carrying the
// settings made beforehand, so a start without effect does not block a later one.
TEST(FindingsLogging, StartLoggingMakesConfigurationsInTheCurrentDatabase) {
    GrReportDatabase db;
    GrDefaultLogging check;  // a check: logs, errors
    check.SetWarningLevel(GrWarningLevel::eWarning);
    check.SetAllowSignOff(true);
    check.SetContextStringID(4309473);
    check.SetLoggingActionID(2105);

    // Without a current database nothing is logged.
    check.StartLogging();
    EXPECT_FALSE(check.IsLoggingStarted());
    EXPECT_EQ(check.GrLog(GrPageID(0), 0), nullptr);

    {
        // The scope makes db current until the block ends. Its second argument, 0, comes back as
        // the slice id of the finding logged inside.
        GrLocation::Scope scope(&db, 0);
        check.StartLogging();
        ASSERT_EQ(check.GetNumLoggingConfigurations(), 1u);
        GrRecordConfiguration* c = check.GetLoggingConfiguration();
        EXPECT_EQ(c->GetWarningLevel().GetType(), GrWarningLevel::eWarning);
        EXPECT_TRUE(c->GetAllowSignOff());
        EXPECT_EQ(c->GetContext().GetStringID(), 4309473);
        // No category was set on the check, so this is the one a default-constructed logger brings
        // along.
        EXPECT_EQ(c->GetReportCategory(), GrReportCategory::eCheck);
        EXPECT_EQ(c->GetActionID(), 2105);

        GRect box(0, 0, 50, 50);
        // GrLog takes the report context from GrLocation at the moment of the call instead of as
        // an argument. It therefore has to be set before logging, and goes back to 0 afterwards so
        // that later findings do not inherit it.
        GrLocation::SetReportContext(4301120);
        GrLoggedValues* v = check.GrLog(GrContentObjectID(3), 2, &box, {{GName("Angle"), GrValue(90.0)}});
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetReportContext(), 4301120);
        GrLocation::SetReportContext(0);
        check.StopLogging();
    }
    // db is declared outside the block, so it outlives the scope and its findings can still be
    // read once logging has stopped.
    EXPECT_EQ(GrLocation::GetCurrentRDB(), nullptr);
    ASSERT_EQ(db.GetNumLogs(), 1u);
    EXPECT_EQ(db.GetLog(0).sliceID, 0);
    EXPECT_EQ(db.GetLog(0).values->GetPageIndex(), 2);
    // The configuration was never told its variable names: logging a value called Angle is what
    // added the name.
    EXPECT_EQ(db.GetConfiguration(0)->GetVariableNames()[0], GName("Angle"));
}

TEST(FindingsLogging, SettingsCopyButConfigurationsDoNot) {
    GrReportDatabase db;
    GrLocation::Scope scope(&db);
    // The first argument switches logging off, so the first start makes no configuration.
    // Switching it on later is not enough by itself; StartLogging has to be called again.
    GrDefaultLogging inform(false, GrWarningLevel::eInfo, GrReportCategory::eFontInfo);
    inform.StartLogging();
    EXPECT_EQ(inform.GetNumLoggingConfigurations(), 0u);  // logging off: no configuration
    inform.SetLogging(true);
    inform.StartLogging();
    EXPECT_EQ(inform.GetNumLoggingConfigurations(), 1u);
    EXPECT_EQ(inform.GetLoggingConfiguration()->GetReportCategory(), GrReportCategory::eFontInfo);

    // The copy is taken while inform is started and holds a configuration, which is the case where
    // one could be carried over by mistake. A copy has to call StartLogging itself before it can
    // log.
    GrDefaultLogging copy(inform);
    EXPECT_TRUE(copy.GetLogging());
    EXPECT_EQ(copy.GetWarningLevel(), GrWarningLevel::eInfo);
    EXPECT_EQ(copy.GetReportCategory(), GrReportCategory::eFontInfo);
    EXPECT_FALSE(copy.IsLoggingStarted());
    EXPECT_EQ(copy.GetNumLoggingConfigurations(), 0u);
}

TEST(FindingsLogging, RecordsJoinValuesOfOneObject) {
    GrReportDatabase db;
    GrRecordConfiguration* c = db.GetConfigMgr().GetNewConfiguration(1, false);
    EXPECT_EQ(c->GetWarningLevel().GetType(), GrWarningLevel::eInfo);
    EXPECT_EQ(db.GetConfigMgr().GetNewConfiguration(9, false)->GetWarningLevel().GetType(), GrWarningLevel::eNone);
    // Four calls on this record make three occurrences. Helvetica and IsEmbedded join, because the
    // object is the same and the names differ; Courier repeats FontName and opens the second; the
    // instances value names the document instead of object 4 and opens the third.
    GrRecord record = db.GetRecord(*c);
    record.Log(GName("FontName"), GrValue("Helvetica"), GrIndirectObjectID(4));
    record.Log(GName("IsEmbedded"), GrValue(false), GrIndirectObjectID(4));
    record.Log(GName("FontName"), GrValue("Courier"),
               GrIndirectObjectID(4));  // a repeated name starts a new occurrence
    record.Log(GrRecord::cInstances, GrValue(0L), GrDocumentID());
    ASSERT_EQ(db.GetNumLogs(), 3u);
    // A record of a document's slice marks its findings as the document's.
    GrRDBSliceDoc* slice = db.GetRDBSliceDoc(GString("/in/doc.pdf"));
    slice->GetRecord(*c).Log(GrRecord::cInstances, GrValue(0L), GrDocumentID());
    ASSERT_EQ(db.GetNumLogs(), 4u);
    EXPECT_EQ(db.GetLog(3).sliceID, slice->GetID());
    // An occurrence logged through the database itself, not through a slice, has slice id -1.
    EXPECT_EQ(db.GetLog(2).sliceID, -1);
    EXPECT_EQ(db.GetLog(0).values->GetValues().size(), 2u);
    EXPECT_EQ(db.GetLog(1).values->GetValue(GName("FontName"))->GetString(), GString("Courier"));
    // Each name counts once per configuration: FontName was logged twice, yet with IsEmbedded and
    // the instances name the total is 3.
    EXPECT_EQ(c->GetVariableNames().GetSize(), 3u);
}

// Occurrences given equal values share one list; each still reads and changes as its own,
// and a list shared is one that reads and prints the same for all of them.
TEST(FindingsLogging, OccurrencesWithEqualValuesShareTheirListAndStayApart) {
    GrReportDatabase db;
    GrRecordConfiguration* c = db.GetConfigMgr().GetNewConfiguration(1, false);
    const GrNamedValues font = {{GName("FontName"), GrValue("Times-Roman")},
                                {GName("FontType"), GrValue("Type1")},
                                {GName("IsEmbedded"), GrValue(false)}};
    // Adds an occurrence and hands it its whole list in one call. The returned references are used
    // after further calls, so an occurrence must not move in memory when others are added.
    auto logWith = [&](int32_t object, const GrNamedValues& values) -> GrLoggedValues& {
        GrLoggedValues& logged = db.AddLog(*c, GrContentObjectID(object), 0);
        db.SetLogValues(logged, values);
        return logged;
    };
    GrLoggedValues& a = logWith(1, font);
    GrLoggedValues& b = logWith(2, font);
    // Addresses are compared, not contents, since two separate lists with equal values would pass
    // a comparison by value.
    EXPECT_EQ(&a.GetValues(), &b.GetValues());
    // b needs a list of its own before the change is made. Written into the shared list, it would
    // turn a's IsEmbedded to true as well.
    b.SetValue(GName("IsEmbedded"), GrValue(true));
    EXPECT_FALSE(a.GetValue(GName("IsEmbedded"))->GetBool());
    EXPECT_TRUE(b.GetValue(GName("IsEmbedded"))->GetBool());
    // After b has gone its own way, the list a still holds is found again for a new occurrence
    // with the same values.
    GrLoggedValues& d = logWith(3, font);
    EXPECT_EQ(&a.GetValues(), &d.GetValues());

    // Lists that compare equal but print differently are never shared.
    struct Case {
        const char* what;
        GrValue first, second;
        bool shared;
    };
    // Each row gives two values and whether their lists may be one. In C++ 0.0 == -0.0 holds, but
    // the two print as 0 and -0, so one shared list would change the text of one occurrence. Boxes
    // keep separate lists even with the same corners.
    const Case cases[] = {
        {"equal texts", GrValue("DeviceRGB"), GrValue("DeviceRGB"), true},
        {"equal whole numbers", GrValue(7L), GrValue(7L), true},
        {"equal real numbers", GrValue(0.25), GrValue(0.25), true},
        {"zero and minus zero", GrValue(0.0), GrValue(-0.0), false},
        {"equal boxes", GrValue(GRect(0, 0, 1, 1)), GrValue(GRect(0, 0, 1, 1)), false},
    };
    // Starting at 10 keeps clear of objects 1 to 3 above. Each row takes two numbers, so the five
    // rows use 10 to 19.
    int32_t object = 10;
    for (const Case& t : cases) {
        GrLoggedValues& x = logWith(object++, {{GName("Value"), t.first}});
        GrLoggedValues& y = logWith(object++, {{GName("Value"), t.second}});
        EXPECT_EQ(&x.GetValues() == &y.GetValues(), t.shared) << t.what;
        EXPECT_EQ(GrValueSupport::ToString(x.GetValues()[0].value, -1, -1), GrValueSupport::ToString(t.first, -1, -1))
            << t.what;
        EXPECT_EQ(GrValueSupport::ToString(y.GetValues()[0].value, -1, -1), GrValueSupport::ToString(t.second, -1, -1))
            << t.what;
    }

    // What is stored reads back the same, shared or not.
    GrReportDatabase back;
    back.Load(db.Save());
    ASSERT_EQ(back.GetNumLogs(), db.GetNumLogs());
    for (size_t i = 0; i < db.GetNumLogs(); ++i) EXPECT_TRUE(*back.GetLog(i).values == *db.GetLog(i).values) << i;
}

// Every kind of identifier an occurrence names is the one logged (type and what it says),
// in the occurrence, in a copy of it and once the copy is gone, and an occurrence stays where
// it was logged while many more are logged after it.
TEST(FindingsLogging, OccurrencesKeepTheirIdentifiersWhereTheyWereLogged) {
    GrReportDatabase db;
    GrRecordConfiguration* c = db.GetConfigMgr().GetNewConfiguration(1, false);
    // One identifier of each kind, some at the edge of their range: the last page index, and
    // object number 2147483647, the largest int32_t. Pointers to the base class let one loop treat
    // them alike.
    const std::vector<std::shared_ptr<GrObjectID>> ids = {
        std::make_shared<GrContentObjectID>(123456),
        std::make_shared<GrPageID>(GrLoggedValues::kLastPageIndex),
        std::make_shared<GrAnnotationID>(7),
        std::make_shared<GrDocumentID>(),
        std::make_shared<GrIndirectObjectID>(2147483647, 65535),
        std::make_shared<GrRectID>(GRect(0.5, 1, 10, 20.25)),
        std::make_shared<GrUniqueObjectID>(GrIndirectObjectID(17, 1), 42),
        std::make_shared<GrRectListID>(std::vector<GRect>{GRect(1, 1, 2, 2), GRect(3, 3, 4, 4)}),
        std::make_shared<GrRegionID>(GRect(0, 0, 5, 5), 4),
        std::make_shared<GrReportID>(3),
        std::make_shared<GrAnyObjectID>(99),
    };
    // Plain addresses are kept on purpose. The comparison with GetLog further down fails if the
    // database moves its occurrences while the 20000 below are added.
    std::vector<const GrLoggedValues*> logged;
    for (const auto& id : ids) logged.push_back(&db.AddLog(*c, *id, 0));
    for (int32_t i = 0; i < 20000; ++i) db.AddLog(*c, GrContentObjectID(i), 1);
    for (size_t i = 0; i < ids.size(); ++i) {
        const GrObjectID& id = *ids[i];
        SCOPED_TRACE(id.Describe().GetUTF8());
        ASSERT_EQ(logged[i], db.GetLog(i).values.get());
        const GrObjectID& held = logged[i]->GetObjectID();
        EXPECT_EQ(held.GetType(), id.GetType());
        EXPECT_EQ(held.Describe(), id.Describe());
        EXPECT_TRUE(held.IsEqual(id) && id.IsEqual(held));
        auto copy = std::make_unique<GrLoggedValues>(*logged[i]);
        EXPECT_TRUE(*copy == *logged[i]);
        EXPECT_EQ(copy->GetObjectID().Describe(), id.Describe());
        // The copy must have an identifier of its own. If both occurrences pointed at one object,
        // destroying the copy in the next step could leave held referring to freed memory.
        EXPECT_NE(&copy->GetObjectID(), &held);
        copy.reset();
        EXPECT_EQ(held.Describe(), id.Describe());
    }
    // The 11 identifiers come first, so this is log 20010, the last one added by the loop. It was
    // logged with a GrContentObjectID, which is what makes the static_cast valid.
    EXPECT_EQ(
        static_cast<const GrContentObjectID&>(db.GetLog(ids.size() + 19999).values->GetObjectID()).GetObjectIndex(),
        19999);
}

TEST(FindingsLogging, CustomiserOverridesMessages) {
    GrReportCustomiser customiser;
    EXPECT_FALSE(customiser.HasOverrideStrings());
    // Overrides are keyed by the string id of the context. The customiser is passed to the check
    // by address, so it is declared first and destroyed last.
    customiser.UpdateOverrideStrings({{4309473, GString("Our own text")}}, false);
    EXPECT_TRUE(customiser.HasOverrideStrings());

    GrReportDatabase db;
    GrLocation::Scope scope(&db);
    GrDefaultLogging check;
    check.SetContextStringID(4309473);
    check.SetReportCustomiser(&customiser);
    check.StartLogging();
    EXPECT_EQ(check.GetLoggingConfiguration()->GetContext().GetOverrideString(), GString("Our own text"));
    // The same customiser applies here, but it has no text for 4309474, so this context stays
    // without an override.
    GrRecordConfiguration* other = check.NewLoggingConfiguration(4309474);
    EXPECT_FALSE(other->GetContext().HasOverrideString());

    // An empty table removes the earlier text. The true passed along with it does not stick: with
    // no strings left, GetVariablesUsed reports false.
    customiser.UpdateOverrideStrings({}, true);
    EXPECT_FALSE(customiser.HasOverrideStrings());
    EXPECT_FALSE(customiser.GetVariablesUsed());
}

TEST(FindingsChain, UpdatedDatabaseWithoutSignOffsIsThePreflightDatabase) {
    // The chain owns the preflight database once, also when it served as the updated one.
    auto chain = std::make_unique<GrRDBChain>();
    FindingsBuilder::FillSample(*chain->GetPreflightRDB(true));
    // The two calls return the same address, so the updated database is no copy here and a change
    // made through one pointer is seen through the other.
    EXPECT_EQ(chain->GetUpdatedRDB(false), chain->GetPreflightRDB(false));
    EXPECT_EQ(chain->GetUpdatedRDB(true), chain->GetPreflightRDB(false));
    // Destroying the chain is part of the test: a database that served in both roles and was freed
    // once for each would be deleted twice.
    chain.reset();

    GrRDBChain replaced;
    FindingsBuilder::FillSample(*replaced.GetPreflightRDB(true));
    // The result is ignored; the call only makes the preflight database serve as the updated one
    // before it is replaced. Afterwards the chain must not hand out the old pointer, so the new,
    // empty database with 0 findings is expected.
    replaced.GetUpdatedRDB(false);
    replaced.SetPreflightRDB(std::make_unique<GrReportDatabase>());
    EXPECT_EQ(replaced.GetUpdatedRDB(false)->GetNumLogs(), 0u);
}

TEST(FindingsChain, UpdatedDatabaseMovesSignedOffFindings) {
    GrRDBChain chain;
    EXPECT_EQ(chain.GetUpdatedRDB(false), nullptr);
    FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
    // Without sign-offs the updated database is the preflight database.
    EXPECT_EQ(chain.GetUpdatedRDB(false), chain.GetPreflightRDB(false));

    // The user signed off the finding on page 2 (object 7) of action 2001.
    auto signOff = std::make_unique<GrReportDatabase>();
    // The builder fills the database before the pointer moves into the chain. The move passes on
    // ownership only; the object stays where it is.
    FindingsBuilder b(*signOff);
    auto* c = b.Config(GrReportCategory::eCheck, GrWarningLevel::eError, "Font not embedded", 2001, true);
    b.Content(c, 2, 7);
    chain.SetSignOffRDB(std::move(signOff));

    GrReportDatabase* updated = chain.GetUpdatedRDB(true);
    ASSERT_NE(updated, chain.GetPreflightRDB(false));
    // The findings of action 2001 are split by category. One on each side is expected, so a
    // finding that is lost, doubled or signed off without a match changes a count.
    int signedOff = 0, stillError = 0;
    for (size_t i = 0; i < updated->GetNumLogs(); ++i) {
        const auto& log = updated->GetLog(i);
        if (log.configuration->GetActionID() != 2001) continue;
        if (log.configuration->GetReportCategory() == GrReportCategory::eSignOff) {
            ++signedOff;
            EXPECT_EQ(log.values->GetPageIndex(), 2);
        } else {
            ++stillError;
        }
    }
    EXPECT_EQ(signedOff, 1);
    EXPECT_EQ(stillError, 1);
    // The preflight database itself is unchanged.
    EXPECT_EQ(chain.GetPreflightRDB(false)->GetNumConfigurations(), 5u);
}

TEST(FindingsChain, FilesOfTheDatabases) {
    // The path is kept outside the block so that the file can be looked for after the chain is
    // gone.
    GPathName preflightFile, signOffFile;
    {
        GrRDBChain chain;
        FindingsBuilder::FillSample(*chain.GetPreflightRDB(true));
        EXPECT_TRUE(chain.GetSignOffRDBFilePath().IsEmpty());
        preflightFile = chain.GetPreflightRDBFilePath();
        ASSERT_TRUE(GFileSystemBase::TryFileExists(preflightFile));

        GrRDBChain other;
        other.SetPreflightRDB(preflightFile);
        // Save returns the complete bytes of a database, so equal buffers show that the file
        // carried everything over.
        EXPECT_EQ(other.GetPreflightRDB(false)->Save(), chain.GetPreflightRDB(false)->Save());

        // A file that is not a database leaves the chain as it was.
        auto bad = std::filesystem::temp_directory_path() / "not_findings.rdb";
        {
            std::FILE* f = std::fopen(bad.c_str(), "wb");
            std::fputs("%PDF-1.7\n", f);
            std::fclose(f);
        }
        // Loading has to fail before the old database is given up. After the exception, other
        // still holds the 7 findings of the sample.
        EXPECT_THROW(other.SetPreflightRDB(GPathName(bad)), GException);
        EXPECT_NE(other.GetPreflightRDB(false), nullptr);
        EXPECT_EQ(other.GetPreflightRDB(false)->GetNumLogs(), 7u);
        std::filesystem::remove(bad);
    }
    // The chain removes the files it made.
    EXPECT_FALSE(GFileSystemBase::TryFileExists(preflightFile));
}

// The natural texts that writers take as bytes are those ToString gives, for every kind they
// serve; other kinds are left to ToString.
TEST(FindingsSupport, NaturalNumberTextsAreTheNaturalTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Many values sit at an edge: the smallest int64_t takes 20 characters with its sign,
    // -1.7976931348623157e308 is the lowest finite double and 5e-324 the smallest positive one.
    // The last boxes put four long or special numbers into one text.
    const GrValue served[] = {
        GrValue(true),
        GrValue(false),
        GrValue(0L),
        GrValue(-42L),
        GrValue(static_cast<long long>(std::numeric_limits<int64_t>::min())),
        GrValue(static_cast<long long>(std::numeric_limits<int64_t>::max())),
        GrValue(0.0),
        GrValue(-0.0),
        GrValue(72.00240000000001),
        GrValue(1e-5),
        GrValue(123456789.0),
        GrValue(-1.7976931348623157e308),
        GrValue(5e-324),
        GrValue(nan),
        GrValue(-inf),
        GrValue(GRect(0, 0, 10.5, 20)),
        GrValue(GRect(-1e300, 1.0 / 3, inf, nan)),
        GrValue(GRect(-1.7976931348623157e308, -1.7976931348623157e308, -1.7976931348623157e308, -2.2e-308)),
    };
    for (const GrValue& value : served) {
        // text is a view and owns no characters, so room stays in scope beside it until the
        // comparison has copied them into a std::string.
        GrValueSupport::Room room;
        std::string_view text;
        ASSERT_TRUE(GrValueSupport::NaturalNumberText(value, room, text));
        EXPECT_EQ(std::string(text), GrValueSupport::ToString(value, -1, -1).GetUTF8());
    }
    // The kind of the value decides, not its content: the text 12 and the buffer 1 look like
    // numbers and are still turned down.
    const GrValue others[] = {GrValue(),
                              GrValue(GString("12")),
                              GrValue(GName("N")),
                              GrValue(GBuffer(std::string("1"))),
                              GrValue(std::vector<GrValue>{GrValue(1L)}),
                              GrValue(GRange(GString("0")))};
    for (const GrValue& value : others) {
        GrValueSupport::Room room;
        std::string_view text;
        EXPECT_FALSE(GrValueSupport::NaturalNumberText(value, room, text)) << value.GetType();
    }
}

// A real is written as printf's "%g" writes it, whatever its size, sign or digits.
TEST(FindingsSupport, RealsAreWrittenAsPrintfWritesThem) {
    // With six significant digits, 999999.4 gives 999999 while 999999.5 rounds up and switches to
    // 1e+06. Exact halves go to the even digit: 1234565 gives 1.23456e+06 and 1234575 gives
    // 1.23458e+06. At the small end, 0.0001 stays as it is and 1e-5 becomes 1e-05.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 1.5, 2.5, 72.00240000000001, 595.276, 841.89,
                                  999999.4, 999999.5, 9999995.0, 1e-4, 9.99999e-5, 0.0001, 1e-5, 123456789.0, 1e15, 1e16,
                                  1e100, -1.7976931348623157e308, 2.2250738585072014e-308, 5e-324, 1.0 / 3, 2.0 / 3,
                                  0.000123456789, 1234565.0, 1234575.0, 0.3, 100000.0, 1000000.0,
                                  std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // Numbers of every size, and the halves where six digits round one way or the other.
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double v;
        // Random bits read as a double reach the whole range of exponents, with NaNs and
        // subnormals possible. memcpy is used because reading the integer through a double pointer
        // would be undefined behaviour.
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        // A whole number from -1000000 to 1000000 is scaled by a power of two from -40 to 39,
        // which ldexp does without rounding.
        values.push_back(std::ldexp(double(random() % 2000001) - 1000000.0, int(random() % 80) - 40));
        // Hundredths plus half a hundredth put a 5 just behind the last kept digit for four-digit
        // whole parts: 1234.56 + 0.005 is about 1234.565, where the sixth digit is the second
        // decimal.
        values.push_back(double(random() % 100000000) / 100.0 + 0.005);
    }
    for (double v : values) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%g", v);
        GrValueSupport::Room room;
        std::string_view text;
        ASSERT_TRUE(GrValueSupport::NaturalNumberText(GrValue(v), room, text));
        // ASSERT ends the test at the first mismatch instead of reporting thousands. hexfloat
        // shows the exact value, which the rounded text would hide.
        ASSERT_EQ(std::string(text), expected) << std::hexfloat << v;
    }
}

TEST(FindingsSupport, ValueTexts) {
    struct Row {
        GrValue value;
        int32_t style;
        int32_t precision;
        const char* text;
    };
    // A style or precision of -1 asks for the natural text. 2.5 in style 0 gives 3, where printf's
    // "%.0f" would round to the even 2. 0.256 in style 4 is multiplied by 100 to 25.6%. Page
    // ranges are stored from 0 and shown from 1, so 0-2,5 reads 1-3,6.
    const Row rows[] = {
        {GrValue(true), -1, -1, "true"},
        {GrValue(true), 3, -1, "yes"},
        {GrValue(42L), -1, -1, "42"},
        {GrValue(2.5), 0, -1, "3"},
        {GrValue(1.0 / 3), 1, 2, "0.33"},
        {GrValue(0.256), 4, 1, "25.6%"},
        {GrValue(std::vector<GrValue>{GrValue("FlateDecode"), GrValue("DCTDecode")}), 2, -1, "FlateDecode, DCTDecode"},
        {GrValue(std::vector<GrValue>{GrValue(300.0), GrValue(299.5)}), 5, 0, "300 x 300"},
        {GrValue(GRange(GString("0-2,5"))), -1, -1, "1-3,6"},
        {GrValue(GRect(0, 0, 10.5, 20)), -1, -1, "0 0 10.5 20"},
        {GrValue(GName("DeviceCMYK")), -1, -1, "DeviceCMYK"},
        {GrValue(), -1, -1, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(GrValueSupport::ToString(r.value, r.style, r.precision).GetUTF8(), r.text);

    // An inch has 72 points, so 72 * 72 = 5184 square points make one square inch.
    EXPECT_EQ(GrValueInkCoverage::FormatAreaWithUnit(72.0 * 72.0, GString("in")), GString("1.00 sq in"));
    // A text value hands its text over as it keeps it; other values have none.
    const GrValue text(GString("Times-Roman"));
    ASSERT_NE(text.GetText(), nullptr);
    EXPECT_EQ(*text.GetText(), GString("Times-Roman"));
    // A name is a kind of its own, so it has no text to hand over even though its letters are the
    // same.
    EXPECT_EQ(GrValue(GName("Times-Roman")).GetText(), nullptr);
    // An unknown unit is no error: the area stays in points and is labelled as such.
    EXPECT_EQ(GrValueInkCoverage::FormatAreaWithUnit(100, GString("furlong")), GString("100.00 sq pt"));
    EXPECT_EQ(GrStringSupport::BoolToSign(true), GString("+"));
    // The state 1 selects the third text, neither the yes nor the no one.
    EXPECT_EQ(GrStringSupport::TriStateToString(1, GString("y"), GString("n"), GString("?")), GString("?"));
    // The time is converted to UTC: 10:30 at an offset of +01'00' is 09:30. Input that is no PDF
    // date gives an empty string below.
    EXPECT_EQ(GrStringSupport::GetHumanReadableDateTime(GString("D:20240102103000+01'00'"), true),
              GString("2024-01-02 09:30:00"));
    EXPECT_EQ(GrStringSupport::GetHumanReadableDateTime(GString("yesterday"), true), GString());
    EXPECT_EQ(GrStringSupport::NumberTableToString({1, 2.5, 3}, GString("["), GString(", "), GString("]"), 1),
              GString("[1.0, 2.5, 3.0]"));
}

TEST(FindingsLayer, CountedStartAndStop) {
    // Two starts need two stops, so the layer is still up after the first Finalize. The third
    // Finalize must not push the count below zero.
    EXPECT_TRUE(GrFindingsdbLayer::Initialize());
    EXPECT_TRUE(GrFindingsdbLayer::Initialize());
    GrFindingsdbLayer::Finalize();
    EXPECT_TRUE(GrFindingsdbLayer::IsInitialized());
    GrFindingsdbLayer::Finalize();
    EXPECT_FALSE(GrFindingsdbLayer::IsInitialized());
    GrFindingsdbLayer::Finalize();  // unbalanced: harmless
    EXPECT_FALSE(GrFindingsdbLayer::IsInitialized());
    // The text helpers answer while the layer is stopped.
    EXPECT_EQ(GrStringSupport::BoolToYesNo(false), GString("no"));
}

// Every category's name gives its number back, also when asked again; a name that is no
// category gives -1, a number outside the categories the name "Custom".
TEST(FindingsCategories, NamesAndNumbersGoBothWays) {
    for (int round = 0; round < 2; ++round)
        for (int32_t type = 0; type < GrReportCategory::kNumCategories; ++type) {
            const GName name = GrReportCategory::CategoryTypeToName(type);
            EXPECT_FALSE(name.IsEmpty());
            EXPECT_EQ(GrReportCategory::NameToCategoryType(name), type) << name.Str();
            // A new GName built from the characters must be found too, so the lookup goes by the
            // text and not by the particular name object handed out before.
            EXPECT_EQ(GrReportCategory::NameToCategoryType(GName(name.Str())), type) << name.Str();
        }
    EXPECT_EQ(GrReportCategory::CategoryTypeToName(GrReportCategory::eCheck).Str(), "Check");
    EXPECT_EQ(GrReportCategory::CategoryTypeToName(GrReportCategory::eLayerInfo).Str(), "LayerInfo");
    // The outside numbers are the one just below the first category, the one just past the last,
    // and one far away.
    for (const int32_t outside : {-1, GrReportCategory::kNumCategories, 1000})
        EXPECT_EQ(GrReportCategory::CategoryTypeToName(outside).Str(), "Custom");
    // Matching is exact: a different case, an added letter or a trailing blank is enough to miss.
    for (const char* other : {"", "check", "Checks", "Custom "})
        EXPECT_EQ(GrReportCategory::NameToCategoryType(GName(other)), -1) << other;
}
