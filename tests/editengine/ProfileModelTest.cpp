#include <gtest/gtest.h>

#include <filesystem>

#include "GStream.h"
#include "GmActionListFile.h"
#include "GmProfileFile.h"
#include "ProfileBuilder.h"

TEST(ProfileModel, ChangesStampTheDate) {
    GmProfile p;
    EXPECT_TRUE(p.IsValid());
    EXPECT_EQ(p.GetMajorVersion(), GmProfile::kCurrentMajorVersion);
    p.SetHasNotChanged();
    GDateTime old(2020, 5, 1, 12, 0, 0);
    p.SetLastChangedDate(old);
    EXPECT_FALSE(p.HasChanged());
    EXPECT_EQ(p.GetLastChangedDate(), old);

    p.Put(2000, GString("1"));
    EXPECT_TRUE(p.HasChanged());
    EXPECT_GT(p.GetLastChangedDate(), old);

    // A migration that keeps the profile "unchanged" puts the old date back.
    p.SetLastChangedDate(old);
    p.SetHasNotChanged();
    EXPECT_EQ(p.GetLastChangedDate(), old);
    EXPECT_FALSE(p.HasChanged());
}

TEST(ProfileModel, CopiesAreIndependentAndHaveTheSameFingerprint) {
    GmProfile source;
    ProfileBuilder::FillSampleProfile(source);
    GmProfile copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetFingerprint(), source.GetFingerprint());
    EXPECT_EQ(copy.GetName(), GString("Sample profile"));
    ASSERT_NE(copy.GetActionList(1, 0), nullptr);

    // A copy stored in another document (as reports and certificates keep profiles).
    GADoc report;
    report.Open();
    GmProfile inReport(report);
    inReport.CopyFrom(source);
    EXPECT_EQ(inReport.GetFingerprint(), source.GetFingerprint());
    GmProfile view(inReport.GetDict());
    EXPECT_TRUE(view.IsValid());
    EXPECT_EQ(view.GetProblemsInCategory(106, false).GetSize(), 2u);

    // What is nested in a copy is its own: a change deep in a copy's item reaches neither
    // the source nor another copy, nor a later copy of the same source into the document
    // (the PDF library copies an object of another document into a document once and hands
    // out that copy again).
    const GBuffer sourcePrint = source.GetFingerprint();
    GADict item;
    ASSERT_TRUE(inReport.GetProblemsInCategory(106, false).GetDict(0, item));
    item.PutInteger("Changed", 1);
    EXPECT_NE(inReport.GetFingerprint(), sourcePrint);
    EXPECT_EQ(source.GetFingerprint(), sourcePrint);
    EXPECT_EQ(copy.GetFingerprint(), sourcePrint);
    inReport.CopyFrom(source);
    EXPECT_EQ(inReport.GetFingerprint(), sourcePrint);

    source.SetCategoryState(106, true);
    EXPECT_NE(copy.GetFingerprint(), source.GetFingerprint());
    EXPECT_FALSE(copy.IsCategoryOn(106));
    // Dates do not count in the fingerprint.
    copy.SetLastChangedDate(GDateTime(2001, 1, 1));
    EXPECT_EQ(copy.GetFingerprint(), inReport.GetFingerprint());
}

TEST(ProfileModel, EmbeddedListOperations) {
    GmProfile p;
    for (long i = 0; i < 3; ++i) {
        GmActionList list;
        ProfileBuilder::FillActionList(list, GString("L") + GString(i), {100 + i});
        p.InsertActionList(1, i, i < 2 ? 5 : 6, list);
    }
    GmActionList first;
    ProfileBuilder::FillActionList(first, GString("First"), {99});
    p.InsertActionList(1, 0, -1, first);
    GTable<GString> names;
    p.GetActionListNames(1, names);
    EXPECT_EQ(names, (GTable<GString>{GString("First"), GString("L0"), GString("L1"), GString("L2")}));

    p.SwapActionLists(1, 1, 3);
    p.GetActionListNames(1, names);
    EXPECT_EQ(names, (GTable<GString>{GString("First"), GString("L2"), GString("L1"), GString("L0")}));
    // The cached lists follow the change.
    GADict action;
    ASSERT_TRUE(p.GetActionList(1, 1)->GetActionDict(0, action));
    long id = 0;
    action.GetInteger(100000, id);
    EXPECT_EQ(id, 102);

    p.SetActionListRestriction(1, 3, 9);
    EXPECT_EQ(p.GetActionListRestriction(1, 3), 9);
    p.DeleteActionList(1, 0);
    p.DeleteActionList(1, 17);  // outside: nothing
    EXPECT_EQ(p.GetNumberOfActionLists(1), 3);
    EXPECT_TRUE(p.IsActionListUsable(1, 2));
    EXPECT_FALSE(p.IsActionListUsable(1, 3));

    // A damaged embedded list is not usable, and nothing else breaks.
    ASSERT_NE(p.GetActionList(1, 0), nullptr);
    p.GetActionListStream(1, 0).SetData(GBuffer("garbage"));
    EXPECT_EQ(p.GetActionList(1, 0), nullptr);
    EXPECT_NE(p.GetActionList(1, 1), nullptr);
}

TEST(ProfileModel, LockKeepsOnlyASaltedHash) {
    auto folder = std::filesystem::temp_directory_path() / "editengine_lock";
    std::filesystem::create_directories(folder);
    GPathName path(folder / "locked.tvxprofile");
    const GString password("S3cret-Passw0rd");
    {
        GmProfileFile file(path, true);
        GmProfile& p = *file.GetProfile();
        EXPECT_FALSE(p.IsLocked());
        EXPECT_FALSE(p.Lock(GString()));  // no empty passwords
        ASSERT_TRUE(p.Lock(password));
        ASSERT_TRUE(file.Save());
    }
    GFileInStream in(path);
    std::string bytes = in.ReadAll().Str();
    EXPECT_EQ(bytes.find("S3cret"), std::string::npos);

    GmProfileFile back(path);
    ASSERT_TRUE(back.IsValid());
    GmProfile& p = *back.GetProfile();
    EXPECT_TRUE(p.IsLocked());
    EXPECT_TRUE(p.CheckPassword(password));
    EXPECT_FALSE(p.CheckPassword(GString("s3cret-passw0rd")));
    EXPECT_FALSE(p.Unlock(GString("wrong")));
    EXPECT_TRUE(p.IsLocked());
    EXPECT_TRUE(p.Unlock(password));
    EXPECT_FALSE(p.IsLocked());

    // Two locks with one password differ (the salt is random).
    GmActionList a, b;
    a.Lock(password);
    b.Lock(password);
    GADict la, lb;
    a.GetDict().GetDict("Lock", la);
    b.GetDict().GetDict("Lock", lb);
    EXPECT_FALSE(la.IsContentEqual(lb));
    std::filesystem::remove_all(folder);
}

TEST(ProfileModel, EqualListsAreStoredAsEqualFiles) {
    // Comparisons of profiles read the stored files of their lists side by side.
    GmActionList list;
    ProfileBuilder::FillActionList(list, GString("Same"), {1, 2, 3}, 1);
    GmProfile a, b;
    a.InsertActionList(1, 0, -1, list);
    b.SetName(GString("Another profile"));
    b.InsertActionList(1, 0, -1, list);
    GPathName fa, fb;
    ASSERT_TRUE(a.GetActionList(1, 0, fa));
    ASSERT_TRUE(b.GetActionList(1, 0, fb));
    GFileInStream ia(fa), ib(fb);
    EXPECT_EQ(ia.ReadAll(), ib.ReadAll());
    EXPECT_FALSE(a.GetActionList(1, 1, fa));
}

TEST(ProfileModel, ObjectsOfOtherDocumentsAreCopiedIn) {
    // As the ICC entries of one version-2 profile are copied into another.
    GmProfile source;
    ProfileBuilder::FillVersion2Profile(source);
    GmProfile target;
    target.SetVersion(2, 15);
    target.Put(9318, source.Get(9318));
    target.PutProblemsInCategory(103, 0, ProfileBuilder::Item(source, 30, 1));
    ASSERT_TRUE(target.Get(9318).IsStream());
    EXPECT_EQ(target.Get(9318).GetDoc(), target.GetDoc());
    EXPECT_EQ(GAStream(target.Get(9318)).GetDecodedData(), GBuffer("not really an ICC profile"));
    GADict item;
    ASSERT_TRUE(target.GetProblemsInCategory(103, false).GetDict(0, item));
    long type = 0;
    EXPECT_TRUE(item.GetInteger(100000, type));
    EXPECT_EQ(type, 30);
}
