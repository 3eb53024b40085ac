/*
 * Exercises glyphs and their reflow commands without a page, which is why the glyphs are built
 * with null text objects. Moving a glyph shifts its own points at once and, if the glyph stands
 * for page text, also queues a translate command under that glyph in a command table, which owns
 * the commands from then on. The remaining tests cover spacing ratios, the direction test, the
 * placing of empty spaces and the pooled allocation of glyphs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "EditTextTestSupport.h"
#include "GtxEditTextGlyphs.h"
#include "GtxReflowCommands.h"

namespace gtx_glyphs_test {

namespace {

// Holds a factory rather than a glyph, so each glyph is created inside the loop and freed there by
// its unique_ptr.
struct GlyphTypeCase {
    const char* name;
    std::function<GtxEditTextGlyphBase*()> make;
    int32_t type;
    bool characterClass;  // a GtxEditTextCharacterGlyph by class
};

TEST(Glyphs, EveryClassReportsItsTypeCode) {
    // Declared before the cases because the EmptySpace factory captures it by reference and builds
    // its glyph from it.
    GtxEditTextCharacterGlyph previous;
    const std::vector<GlyphTypeCase> cases = {
        {"Character", [] { return new GtxEditTextCharacterGlyph; }, 1, true},
        {"WordBreak", [] { return new GtxEditTextWordBreakGlyph; }, 2, true},
        {"Space", [] { return new GtxEditTextSpaceGlyph; }, 4, true},
        {"EmptySpace", [&] { return new GtxEditTextEmptySpaceGlyph(previous, GSize(), GSize(), nullptr); }, 8, false},
        {"Start", [] { return new GtxEditTextStartGlyph(nullptr, GPoint()); }, 16, false},
        {"End", [] { return new GtxEditTextEndGlyph(nullptr); }, 32, false},
    };
    // The codes are single bits, so one mask can cover several types. Space (4) falls under the
    // page object, space-like and break masks; EmptySpace (8) is space-like and a break too, but
    // no page object and no character glyph by class.
    for (const auto& c : cases) {
        std::unique_ptr<GtxEditTextGlyphBase> glyph(c.make());
        EXPECT_EQ(glyph->GetType(), c.type) << c.name;
        EXPECT_EQ(dynamic_cast<GtxEditTextCharacterGlyph*>(glyph.get()) != nullptr, c.characterClass) << c.name;
        // The masks of the glyph vocabulary.
        EXPECT_EQ(glyph->IsType(kGtxMaskPageObject), c.type <= 4) << c.name;
        EXPECT_EQ(glyph->IsType(kGtxMaskCaretStops), c.type != 16) << c.name;
        EXPECT_EQ(glyph->IsType(kGtxMaskSpaceLike), c.type == 4 || c.type == 8) << c.name;
        EXPECT_EQ(glyph->IsType(kGtxMaskBreak), c.type == 2 || c.type == 4 || c.type == 8) << c.name;
    }
}

// Counts the commands alive, so that the table is seen to delete what it owns.
int gLiveCommands = 0;
// The counter is global, so a test has to bring it back to 0 before it ends, or the counts of the
// next one are off.
class CountedCommand : public GtxTranslateCommand {
public:
    CountedCommand(double dx, double dy) : GtxTranslateCommand(dx, dy) { ++gLiveCommands; }
    ~CountedCommand() override { --gLiveCommands; }
};

}  // namespace

// MoveGlyphTo takes a from and a to point and applies their difference; the from point need not be
// the glyph's own position.
TEST(Glyphs, MoveGlyphToRecordsCommandsOnlyForGlyphsWithText) {
    GtxEditTextReflowCommandTable commands;
    GtxEditTextCharacterGlyph glyph(nullptr, GPoint(10, 20), GPoint(16, 20), 12, 8, 9, -3);

    // Equal points: nothing moves, nothing is recorded.
    EXPECT_FALSE(glyph.MoveGlyphTo(commands, GPoint(10, 20), GPoint(10, 20)));
    EXPECT_FALSE(commands.HasCommands(&glyph));
    EXPECT_TRUE(commands.HasNoCommands());

    // Moved by (3, 0) twice: two commands in that order, and the glyph moved by 6.
    EXPECT_TRUE(glyph.MoveGlyphTo(commands, GPoint(10, 20), GPoint(13, 20)));
    EXPECT_TRUE(glyph.MoveGlyphTo(commands, GPoint(13, 20), GPoint(16, 21.5)));
    ASSERT_TRUE(commands.HasCommands(&glyph));
    const GtxReflowCommandList& list = commands.GetCommands(&glyph);
    // An ASSERT, since the entries are indexed next; the type check after it in turn has to hold
    // before the static_casts to GtxTranslateCommand.
    ASSERT_EQ(list.GetSize(), 2u);
    for (size_t i = 0; i < 2; ++i) ASSERT_EQ(list[i]->GetType(), GtxEditTextReflowCommand::kTranslate);
    EXPECT_DOUBLE_EQ(static_cast<GtxTranslateCommand*>(list[0])->GetDx(), 3);
    EXPECT_DOUBLE_EQ(static_cast<GtxTranslateCommand*>(list[0])->GetDy(), 0);
    EXPECT_DOUBLE_EQ(static_cast<GtxTranslateCommand*>(list[1])->GetDx(), 3);
    EXPECT_DOUBLE_EQ(static_cast<GtxTranslateCommand*>(list[1])->GetDy(), 1.5);
    GPoint s, e;
    // The shifts add up in the glyph: x is 10 + 3 + 3 = 16, y is 20 + 0 + 1.5 = 21.5, and the end
    // moves along from 16 to 22.
    glyph.GetPoints(s, e);
    EXPECT_DOUBLE_EQ(s.x, 16);
    EXPECT_DOUBLE_EQ(s.y, 21.5);
    EXPECT_DOUBLE_EQ(e.x, 22);

    // Glyphs without page text move without a command.
    GtxEditTextEmptySpaceGlyph empty(glyph, GSize(2, 0), GSize(5, 0), nullptr);
    GtxEditTextStartGlyph start(nullptr, GPoint(1, 1));
    GtxEditTextEndGlyph end(nullptr);
    EXPECT_TRUE(empty.MoveGlyphTo(commands, GPoint(0, 0), GPoint(4, 0)));
    EXPECT_TRUE(start.MoveGlyphTo(commands, GPoint(1, 1), GPoint(4, 0)));
    EXPECT_TRUE(end.MoveGlyphTo(commands, GPoint(0, 0), GPoint(4, 0)));
    EXPECT_FALSE(commands.HasCommands(&empty));
    EXPECT_FALSE(commands.HasCommands(&start));
    EXPECT_FALSE(commands.HasCommands(&end));
    // Still only the character glyph: the three moves above did not leave empty entries behind
    // either.
    EXPECT_EQ(commands.GetGlyphCount(), 1u);
    // A start glyph has no extent, so both points go from (1, 1) to (4, 0).
    start.GetPoints(s, e);
    EXPECT_EQ(s, GPoint(4, 0));
    EXPECT_EQ(e, GPoint(4, 0));
}

TEST(ReflowCommands, TableOwnsListsAndCommands) {
    // The glyphs serve as keys by address and are declared outside the block, so they outlive each
    // table used here.
    GtxEditTextCharacterGlyph a, b;
    {
        GtxEditTextReflowCommandTable commands;
        commands.AddReflowCommand(&a, new CountedCommand(1, 0));
        commands.AddReflowCommand(&a, new CountedCommand(2, 0));
        // The static helper of the glyph base feeds the same table and hands over ownership in the
        // same way.
        GtxEditTextGlyphBase::AddReflowCommand(commands, &b, new CountedCommand(0, 1));
        EXPECT_EQ(gLiveCommands, 3);
        EXPECT_FALSE(commands.HasNoCommands());

        // Removing a glyph's commands deletes them; removing again does nothing.
        commands.RemoveCommands(&a);
        EXPECT_EQ(gLiveCommands, 1);
        EXPECT_FALSE(commands.HasCommands(&a));
        commands.RemoveCommands(&a);
        EXPECT_TRUE(commands.HasCommands(&b));
        EXPECT_FALSE(commands.HasNoCommands());
        commands.RemoveCommands(&b);
        EXPECT_TRUE(commands.HasNoCommands());

        // Commands under two glyphs, so that clearing has to go through more than one list. The
        // table stays usable afterwards, as the next add shows.
        commands.AddReflowCommand(&b, new CountedCommand(0, 2));
        commands.AddReflowCommand(&a, new CountedCommand(0, 3));
        commands.DeleteAllCommands();
        EXPECT_EQ(gLiveCommands, 0);
        EXPECT_TRUE(commands.HasNoCommands());
        EXPECT_EQ(commands.GetGlyphCount(), 0u);

        commands.AddReflowCommand(&b, new CountedCommand(0, 4));
    }
    // The table's destruction deletes what is left.
    EXPECT_EQ(gLiveCommands, 0);

    // Shared between two holders, the table goes with the last one.
    GtxEditTextReflowCommandTableRef first = std::make_shared<GtxEditTextReflowCommandTable>();
    first->AddReflowCommand(&a, new CountedCommand(5, 5));
    GtxEditTextReflowCommandTableRef second = first;
    // Dropping one holder must not delete anything yet: the command is still alive through the
    // second.
    first.reset();
    EXPECT_EQ(gLiveCommands, 1);
    second.reset();
    EXPECT_EQ(gLiveCommands, 0);
}

// A ratio is the spacing divided by the glyph's extent on that axis, sign included: 2 / 10 = 0.2,
// 3 / 12 = 0.25, 2 / -4 = -0.5. An axis without extent gives 0 instead of a division by zero.
TEST(Glyphs, RatiosAndBackwardTests) {
    struct RatioCase {
        GPoint start, end;
        GSize v;
        double rx, ry;
    };
    const RatioCase cases[] = {
        {GPoint(0, 0), GPoint(10, 0), GSize(2, 3), 0.2, 0},   // no vertical extent: ry 0
        {GPoint(5, 5), GPoint(5, 17), GSize(2, 3), 0, 0.25},  // vertical glyph: rx 0
        {GPoint(0, 0), GPoint(-4, 8), GSize(2, 2), -0.5, 0.25},
        {GPoint(1, 1), GPoint(1, 1), GSize(7, 7), 0, 0},  // no extent at all (font without widths)
    };
    for (const auto& c : cases) {
        GtxEditTextCharacterGlyph glyph(nullptr, c.start, c.end, 12, 8, 9, -3);
        // Preset to -1, which no case expects, so an expected 0 proves that the output was
        // written.
        double rx = -1, ry = -1;
        glyph.GetSpacingRatio(c.v, rx, ry);
        EXPECT_DOUBLE_EQ(rx, c.rx);
        EXPECT_DOUBLE_EQ(ry, c.ry);
        // The stored offset is the same size as the spacing asked about above, so the advance
        // ratio has to give the same figures.
        glyph.SetAdvanceOffset(c.v);
        glyph.GetAdvanceRatio(rx, ry);
        EXPECT_DOUBLE_EQ(rx, c.rx);
        EXPECT_DOUBLE_EQ(ry, c.ry);
    }
    const GMatrix identity;
    const GMatrix quarterTurnBack(GMatrix::kRotation, -90);
    // Backward means pointing towards negative x once the matrix is applied. A step of -0.5 counts
    // as backward but not as beyond one unit, -1.5 counts as both, and a zero step is not
    // backward.
    EXPECT_TRUE(GtxEditTextGlyphBase::IsBackward(-0.5, 0, identity));
    EXPECT_FALSE(GtxEditTextGlyphBase::IsBackwardBeyondUnit(-0.5, 0, identity));
    EXPECT_TRUE(GtxEditTextGlyphBase::IsBackwardBeyondUnit(-1.5, 0, identity));
    EXPECT_FALSE(GtxEditTextGlyphBase::IsBackward(0, 0, identity));
    // (0, -2) turned by −90 degrees points along −x.
    EXPECT_TRUE(GtxEditTextGlyphBase::IsBackwardBeyondUnit(0, -2, quarterTurnBack));
    EXPECT_FALSE(GtxEditTextGlyphBase::IsBackward(0, 2, quarterTurnBack));
}

TEST(Glyphs, DefaultGlyphLeavesOutputsAlone) {
    GtxEditTextStartGlyph start(nullptr, GPoint(3, 4));
    // Preset because a start glyph has no advance of its own: the getter leaves the caller's value
    // standing and the setter is ignored. Code that asks any glyph for its advance must therefore
    // initialise the output first.
    GSize advance(7, 8);
    start.GetAdvanceOffset(advance);
    EXPECT_DOUBLE_EQ(advance.width, 7);
    start.SetAdvanceOffset(GSize(1, 1));
    start.GetAdvanceOffset(advance);
    EXPECT_DOUBLE_EQ(advance.height, 8);
    EXPECT_EQ(start.GetText(), nullptr);
    GtxEditTextEndGlyph end(nullptr);
    GPoint s(5, 6), e(7, 8);
    end.GetPoints(s, e);  // no edit text: unchanged
    EXPECT_EQ(s, GPoint(5, 6));
    EXPECT_EQ(end.GetFontSize(), 0);
}

TEST(Glyphs, EmptySpaceTakesTheRestOfTheGapAsOffset) {
    GtxEditTextCharacterGlyph previous(nullptr, GPoint(0, 0), GPoint(10, 0), 12, 8, 9, -3);
    previous.SetAdvanceOffset(GSize(1, 0));
    // The second argument is the width of the space itself, the third the whole gap to fill. The
    // space starts at the previous end plus its advance, 10 + 1 = 11, ends at 11 + 3 = 14, and
    // keeps 20 - 3 = 17 as its offset.
    GtxEditTextEmptySpaceGlyph empty(previous, GSize(3, 0), GSize(20, 0), nullptr);
    GPoint s, e;
    empty.GetPoints(s, e);
    EXPECT_EQ(s, GPoint(11, 0));
    EXPECT_EQ(e, GPoint(14, 0));
    GSize advance;
    empty.GetAdvanceOffset(advance);
    EXPECT_DOUBLE_EQ(advance.width, 17);
    // The next glyph still starts at the previous end plus the gap.
    EXPECT_DOUBLE_EQ(e.x + advance.width, 10 + 20 + 1);
}

TEST(Glyphs, GlyphsComeFromRecycledPoolBlocks) {
    // Free blocks are counted by block size, so the size must be that of the very class allocated
    // below.
    const size_t size = sizeof(GtxEditTextCharacterGlyph);
    delete new GtxEditTextCharacterGlyph;  // the pool of this size exists now
    const size_t before = GtxEditTextCharacterGlyph::GetFreeBlockCount(size);
    ASSERT_GT(before, 0u);
    auto* glyph = new GtxEditTextCharacterGlyph;
    // Exactly one block leaves the free list, which shows that the glyph came from the pool and
    // not from the general heap.
    EXPECT_EQ(GtxEditTextCharacterGlyph::GetFreeBlockCount(size), before - 1);
    GtxEditTextGlyphBase* asBase = glyph;
    delete asBase;  // through the base: the block goes back to the pool of the right size
    EXPECT_EQ(GtxEditTextCharacterGlyph::GetFreeBlockCount(size), before);
}

}  // namespace gtx_glyphs_test
