/*
 * Walks lists of candidate fonts for a target document and checks the cursor rules: a new or reset
 * iterator stands before its first candidate, and a font can be asked for only after Next has
 * returned true. The fixture creates base 14 fonts in whichever document a test names, so that
 * choice decides whether a candidate already belongs to the target or has to be copied into it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "GEncoding.h"
#include "GException.h"
#include "GFResourceFolders.h"
#include "GODocument.h"
#include "GOFontResource.h"
#include "GOObjectFactory.h"
#include "GtxFontIterator.h"

namespace {

class FontIterator : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set once for the suite, before the first font is created; the folder is static state
        // shared by the tests that follow.
        GFResourceFolders::SetFolder("FontMetrics", GPathName("/usr/share/fonts/type1/urw-base35"));
    }
    std::shared_ptr<GOFontResource> Font(GODocument& doc, const char* name) {
        return GOObjectFactory::CreateBase14Font(GString(name), &GWinAnsiEncoding::GetInstance(), doc.GetGADoc());
    }
};

// Turns a thrown GException into its id and a normal return into 0, so comparing with 0 asks
// whether f threw. Other exception types pass through.
int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const GException& e) {
        return e.GetID();
    }
    return 0;
}

}  // namespace

TEST_F(FontIterator, EmptyIteratorHasNoCandidates) {
    GtxEmptyFontIterator empty;
    empty.Reset();
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.Next());
    EXPECT_EQ(ErrorOf([&] { empty.GetFontResource(); }), kGtxErrNoCandidateFont);
    EXPECT_EQ(ErrorOf([&] { empty.GetEncoding(); }), kGtxErrNoCandidateFont);
    auto clone = empty.Clone();
    ASSERT_TRUE(clone);
    EXPECT_NE(dynamic_cast<GtxEmptyFontIterator*>(clone.get()), nullptr);
    EXPECT_FALSE(clone->Next());
}

TEST_F(FontIterator, TableIteratorWalksItsFonts) {
    GODocument target(true);
    {
        GtxTableFontIterator none(GtxTableFontIterator::FontTable(), target.GetGADoc());
        EXPECT_TRUE(none.IsValid());  // before the (empty) end
        EXPECT_FALSE(none.Next());
        EXPECT_FALSE(none.IsValid());
        none.Reset();
        EXPECT_TRUE(none.IsValid());
        // IsValid is true again after Reset, yet there is no current candidate: validity alone
        // does not permit GetFontResource.
        EXPECT_NE(ErrorOf([&] { none.GetFontResource(); }), 0);
    }
    const auto helvetica = Font(target, "Helvetica");
    const auto times = Font(target, "Times-Roman");
    GtxTableFontIterator it(GtxTableFontIterator::FontTable{helvetica, times}, target.GetGADoc());
    EXPECT_TRUE(it.IsValid());
    EXPECT_NE(ErrorOf([&] { it.GetFontResource(); }), 0);  // before the first candidate
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetFontResource(), helvetica);  // already the target's: returned as it is
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetFontResource(), times);
    EXPECT_FALSE(it.Next());
    // With two fonts the failed Next leaves the index at 2, the table size, and a further Next
    // does not push it on.
    EXPECT_EQ(it.GetIndex(), 2);
    EXPECT_FALSE(it.IsValid());
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(it.GetIndex(), 2);
    it.Reset();
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetFontResource(), helvetica);
}

// A font of another document is copied into the target once; clones made before or after
// share the copy. Asking for the encoding copies nothing.
TEST_F(FontIterator, ForeignFontIsCopiedOnceAndShared) {
    GODocument source(true), target(true);
    const auto courier = Font(source, "Courier");
    GtxTableFontIterator it(GtxTableFontIterator::FontTable{courier}, target.GetGADoc());
    auto early = it.Clone();
    ASSERT_TRUE(it.Next());
    // Counted after Clone and Next, so any growth seen below comes from the getters alone.
    const size_t before = target.GetGADoc().GetObjectCount();
    const GEncoding* encoding = it.GetEncoding();
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding, &courier->GetEncoding());
    EXPECT_EQ(target.GetGADoc().GetObjectCount(), before);

    const auto copy = it.GetFontResource();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, courier);
    EXPECT_TRUE(copy->GetGAObject().GetDoc().IsEqual(target.GetGADoc()));
    EXPECT_EQ(copy->GetBaseFontName(), courier->GetBaseFontName());
    const size_t afterCopy = target.GetGADoc().GetObjectCount();
    EXPECT_GT(afterCopy, before);

    auto late = it.Clone();
    EXPECT_EQ(late->GetFontResource(), copy);  // the clone stands where the iterator stood
    // The early clone was taken before the first Next and needs its own step: positions are
    // separate, only the copied font is shared.
    ASSERT_TRUE(early->Next());
    EXPECT_EQ(early->GetFontResource(), copy);
    EXPECT_EQ(it.GetFontResource(), copy);
    EXPECT_EQ(target.GetGADoc().GetObjectCount(), afterCopy);
}
