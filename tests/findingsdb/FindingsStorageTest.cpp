/*
 * Checks the stored form of a findings database: what is saved loads back the same, and data that
 * is cut off, altered or foreign is refused with GException. FillAllKinds builds a database with
 * many kinds of values and identifiers, which the round trip, the truncation and the damage tests
 * share. A refused load must leave the database without findings. The tests therefore load into a
 * fresh database for each attempt, so nothing from an earlier one can hide a half-read result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "FindingsBuilder.h"
#include "GException.h"
#include "GrRDBStorage.h"
#include "GrReportCategory.h"
#include "GrReportDatabase.h"
#include "GrValueFileInfo.h"
#include "GrValueInkCoverage.h"

namespace {

// Every kind of value and object id, as a visitor might log them.
void FillAllKinds(GrReportDatabase& db) {
    FindingsBuilder b(db);
    GrRDBSliceDoc* slice = db.GetRDBSliceDoc(GString("/jobs/in/a.pdf"));
    GrRDBSlicePage& page = slice->GetOrCreateSliceForPage(3);
    // The signature starts with a zero byte, so its length, 6, is given; taken as a plain C string
    // it would end at once.
    page.SetLinkedPageSignature(GBuffer(std::string("\x00\x01sig\xff", 6)));
    page.SetAnnotSignature(GTable<int32_t>{1, 5, 9});

    auto* c = b.Config(GrReportCategory::eImageInfo, GrWarningLevel::eInfo, "Image %Name%", 77);
    c->AddGroupingName(GName("Name"));
    c->SetGroupByPage(true);
    c->GetContext().SetStringID(4300001);

    GrValueFileInfo fi;
    fi.SetDIPath(GString("/a/b.pdf"));
    fi.SetRelativeDIPath(GString("b.pdf"));
    fi.fTitle = GString(u"T\u00eftle");
    fi.fNumPages = 12;
    fi.fIsLinearized = true;
    GrValueInkCoverage ink(1000);
    ink.AddInk(GString("Cyan"), 250.5);
    ink.AddInk(GString("Gold"), 12);
    GrValueColorSpace sep;
    sep.family = GName("Separation");
    sep.numComponents = 1;
    sep.name = GString("Gold");
    sep.alternateFamily = GName("DeviceCMYK");
    GrValueColorSpace devn;
    devn.family = GName("DeviceN");
    devn.numComponents = 2;
    devn.colorants = {GString("Cyan"), GString("Gold")};

    GRect box(1, 2, 3, 4);
    // Page 3 is the page given a slice above, and the box, the slice id and the report context are
    // all set, so this occurrence also stores its optional parts.
    GrLoggedValues& v = db.AddLog(*c, GrContentObjectID(5), 3, &box, slice->GetID(), 4311031);
    v.SetValue(GName("Bool"), GrValue(true));
    // The number does not fit into 32 bits, so a store that narrowed it would be noticed.
    v.SetValue(GName("Int"), GrValue(-123456789012LL));
    v.SetValue(GName("Real"), GrValue(0.1));
    v.SetValue(GName("Name"), GrValue(GString(u"Gr\u00fc\u00dfe")));
    // As with the signature, the length keeps the zero byte in the middle and the b behind it.
    v.SetValue(GName("Bytes"), GrValue(GBuffer(std::string("a\0b", 3))));
    v.SetValue(GName("PDFName"), GrValue(GName("DeviceRGB")));
    v.SetValue(GName("Pages"), GrValue(GRange(GString("1-3,7"))));
    // A list within a list makes both writing and reading go down more than one level.
    v.SetValue(GName("List"),
               GrValue(std::vector<GrValue>{GrValue(1L), GrValue("x"), GrValue(std::vector<GrValue>{GrValue(2.5)})}));
    v.SetValue(GName("ObjectInfo"), GrValue(GRect(10, 20, 30, 40)));
    v.SetValue(GName("Rects"), GrValue(std::vector<GRect>{GRect(0, 0, 1, 1), GRect(5, 5, 6, 7)}));
    v.SetValue(GName("ColorSpace"), GrValue(sep));
    v.SetValue(GName("ColorSpaces"), GrValue(std::vector<GrValueColorSpace>{sep, devn}));
    v.SetValue(GName("FileInfo"), GrValue(fi));
    v.SetValue(GName("Coverage"), GrValue(ink));
    v.SetValue(GName("Nothing"), GrValue());

    // These occurrences carry no values; they are here for their identifiers. Those that belong to
    // no page are logged with page -1.
    db.AddLog(*c, GrDocumentID(), -1);
    db.AddLog(*c, GrAnnotationID(2), 0);
    db.AddLog(*c, GrPageID(4), 4);
    db.AddLog(*c, GrIndirectObjectID(17, 1), -1);
    db.AddLog(*c, GrRectID(GRect(0, 0, 10, 10)), 1);
    db.AddLog(*c, GrUniqueObjectID(GrContentObjectID(9), 42), 1);
    db.AddLog(*c, GrReportID(3), 0);
    db.AddLog(*c, GrRectListID({GRect(1, 1, 2, 2)}), 2);
    db.AddLog(*c, GrRegionID(GRect(0, 0, 5, 5), 4), 2);
    db.AddLog(*c, GrAnyObjectID(0), -1);
    // The finished state is stored as well: the round trip asks for it after loading.
    db.FinishLogging(GRange());
}

void ExpectSameLogs(const GrReportDatabase& a, const GrReportDatabase& b) {
    // Equal counts are asserted first because the loop uses the indices of a for b. A failed
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(a.GetNumConfigurations(), b.GetNumConfigurations());
    ASSERT_EQ(a.GetNumLogs(), b.GetNumLogs());
    for (size_t i = 0; i < a.GetNumLogs(); ++i) {
        EXPECT_TRUE(*a.GetLog(i).values == *b.GetLog(i).values) << "occurrence " << i;
        // Configurations are compared by number, since each database has objects of its own and
        // their addresses differ.
        EXPECT_EQ(a.GetLog(i).configuration->GetNumber(), b.GetLog(i).configuration->GetNumber());
        EXPECT_EQ(a.GetLog(i).sliceID, b.GetLog(i).sliceID);
    }
}

}  // namespace

TEST(FindingsStorage, RoundTripKeepsEveryKindOfValueAndId) {
    GrReportDatabase db;
    FillAllKinds(db);
    GBuffer bytes = db.Save();

    GrReportDatabase back;
    back.Load(bytes);
    ExpectSameLogs(db, back);
    EXPECT_EQ(back.Save(), bytes);  // writing again gives the same bytes
    EXPECT_TRUE(back.IsLoggingFinished());

    const GrRecordConfiguration* c = back.GetConfiguration(0);
    EXPECT_EQ(c->GetReportCategory(), GrReportCategory::eImageInfo);
    EXPECT_EQ(c->GetActionID(), 77);
    EXPECT_EQ(c->GetContext().GetStringID(), 4300001);
    EXPECT_TRUE(c->GetGroupByPage());
    ASSERT_EQ(c->GetGroupingNames().size(), 1u);

    // FillAllKinds gets its slice from an empty database, so by default a slice that is absent is
    // made. Passing false lets one lost in loading show up as null.
    GrRDBSliceDoc* slice = back.GetRDBSliceDoc(GString("/jobs/in/a.pdf"), false);
    ASSERT_NE(slice, nullptr);
    const GrRDBSlicePage* page = slice->FindSliceForPage(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetLinkedPageSignature(), GBuffer(std::string("\x00\x01sig\xff", 6)));
    EXPECT_EQ(page->GetAnnotSignature(), (GTable<int32_t>{1, 5, 9}));
    // Findings were logged on page 2, but not under this slice, and looking for a page does not
    // create it.
    EXPECT_EQ(slice->FindSliceForPage(2), nullptr);

    // New configurations after loading get numbers after the loaded ones.
    EXPECT_GT(back.NewConfiguration(GrWarningLevel::eError, false)->GetNumber(), c->GetNumber());
}

TEST(FindingsStorage, FileRoundTrip) {
    GrReportDatabase db;
    FindingsBuilder::FillSample(db);
    auto path = std::filesystem::temp_directory_path() / "findings_roundtrip.rdb";
    db.SaveToFile(GPathName(path));
    GrReportDatabase back;
    back.LoadFromFile(GPathName(path));
    ExpectSameLogs(db, back);
    std::filesystem::remove(path);
}

TEST(FindingsStorage, EveryTruncationIsAClearError) {
    GrReportDatabase db;
    FillAllKinds(db);
    GBuffer bytes = db.Save();
    // The loop stops one byte short of the full size, so each prefix tried lacks at least the last
    // byte. No cut may pass for a smaller but complete database.
    for (size_t n = 0; n < bytes.GetSize(); ++n) {
        GrReportDatabase back;
        EXPECT_THROW(back.Load(bytes.SubBuffer(0, n)), GException) << "prefix " << n;
        EXPECT_EQ(back.GetNumLogs(), 0u);
    }
}

TEST(FindingsStorage, DamagedBytesNeverCrash) {
    GrReportDatabase db;
    FillAllKinds(db);
    GBuffer bytes = db.Save();
    // Flip every byte in turn: either the result still reads (a changed number or text)
    // or it is refused with GException.
    for (size_t i = 0; i < bytes.GetSize(); ++i) {
        GBuffer damaged = bytes;
        // The mask is not zero, so each byte does change: 0x00 becomes 0xA5 and 0xFF becomes 0x5A.
        // damaged is copied anew each time, which keeps the damage to a single byte.
        damaged[i] = static_cast<char>(damaged[i] ^ 0xA5);
        GrReportDatabase back;
        // Only GException is caught. Another kind of exception leaves the block and fails the
        // test.
        try {
            back.Load(damaged);
        } catch (const GException&) {
            EXPECT_EQ(back.GetNumLogs(), 0u);
        }
    }
}

// An occurrence's page reads back as it was written, up to the largest page index an
// occurrence holds; stored data that names a page outside [-1, that index] is refused.
TEST(FindingsStorage, OccurrencePagesOutsideTheirRangeAreRefused) {
    const int32_t marker = 0x35172943;  // a page index whose bytes occur nowhere else
    // Builds a database with one finding on the given page and returns its bytes, so that two
    // results differ in nothing but the page.
    auto saved = [](int32_t page) {
        GrReportDatabase db;
        FindingsBuilder b(db);
        auto* c = b.Config(GrReportCategory::eCheck, GrWarningLevel::eError, "Found");
        db.AddLog(*c, GrContentObjectID(1), page, nullptr, -1, 0);
        return db.Save();
    };
    // -1 stands for no page and is valid, as is the last page index itself; the refusals further
    // down begin right behind it.
    for (int32_t page : {-1, 0, marker, GrLoggedValues::kLastPageIndex}) {
        GrReportDatabase back;
        back.Load(saved(page));
        ASSERT_EQ(back.GetNumLogs(), 1u);
        EXPECT_EQ(back.GetLog(0).values->GetPageIndex(), page);
    }
    const std::string bytes = saved(marker).Str();
    // The marker as it is stored, lowest byte first: 0x35172943 becomes 43 29 17 35. Finding it
    // once and only once proves that the four bytes overwritten below are the page index and not
    // other data.
    const std::string le("\x43\x29\x17\x35", 4);
    const size_t at = bytes.find(le);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(le, at + 1), std::string::npos);
    // The pages are unsigned so that shifting them into bytes is well defined. uint32_t(-2) is
    // 0xFFFFFFFE, written as fe ff ff ff and read back as -2, just below the lowest page allowed.
    for (uint32_t page : {uint32_t(GrLoggedValues::kLastPageIndex) + 1, uint32_t(INT32_MAX), uint32_t(-2)}) {
        std::string damaged = bytes;
        for (int i = 0; i < 4; ++i) damaged[at + size_t(i)] = char((page >> (8 * i)) & 0xff);
        GrReportDatabase back;
        EXPECT_THROW(back.Load(GBuffer(damaged)), GException) << page;
        EXPECT_EQ(back.GetNumLogs(), 0u);
    }
}

TEST(FindingsStorage, ForeignDataIsRefused) {
    // The third sample has the signature of 8 bytes followed by 04 00 00 00, the number 4 with its
    // lowest byte first. Its length is given because a C string would stop at the first zero. The
    // last sample ends right after the signature.
    const GBuffer samples[] = {
        GBuffer(""),
        GBuffer("%PDF-1.4\n"),
        GBuffer(std::string("TVXFDB\r\n\x04\0\0\0", 12)),  // a later format version
        GBuffer(std::string("TVXFDB\r\n", 8)),
    };
    for (const GBuffer& s : samples) {
        GrReportDatabase back;
        EXPECT_THROW(back.Load(s), GException) << s.Str();
    }
    // A count that claims more elements than the data can hold.
    GrReportDatabase db;
    GBuffer bytes = db.Save();
    // The first 17 bytes of a saved empty database stay as they are, and the count follows them.
    // Read lowest byte first, ff ff ff 7f is 2147483647, with no data at all behind it, so the
    // load has to refuse instead of reserving room for that many.
    GBuffer huge = bytes.SubBuffer(0, 17);
    huge.Append("\xff\xff\xff\x7f", 4);
    GrReportDatabase back;
    EXPECT_THROW(back.Load(huge), GException);
    // A file that cannot be opened is reported with the same exception type as bad content, so a
    // caller needs one handler for both.
    GrReportDatabase missing;
    EXPECT_THROW(missing.LoadFromFile(GPathName("/nonexistent/findings.rdb")), GException);
}
