/*
 * Tests the static registry that makes visitors by id from prototypes, the registrars that fill
 * it, the counted start and stop of the layer, and the interpreter and change logger reached
 * through static instances. A registrar's callback waits until the registry is next consulted, so
 * several tests build a registrar, check that nothing ran, and then make one call. As this state
 * outlives a test, the fixture empties the registry before and after each one, and the interpreter
 * and logger tests set their instance back to null.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GOActionRegistry.h"
#include "GODBInterpreter.h"
#include "GODoctoolsLayer.h"
#include "GOVCosmeticGroup.h"
#include "GOVLoggers.h"
#include "GOVSelectOperators.h"
#include "GStringPool.h"

namespace {

// The least a visitor needs to be registered. The version tells prototypes of the same id apart,
// so a test can see which of them answered.
class Probe : public GOVCheck {
public:
    explicit Probe(long id, long version = 1) : GOVCheck(id, version) {}
    GOV_DECLARE_CLONE(Probe)
};

// The version of the visitor the registry makes for an id; 0 when it makes none.
long VersionFor(long id) {
    // Each call makes a new visitor that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<GOVisitorBase> v(GOActionRegistry::GetActionWithID(id));
    return v ? v->GetVersion() : 0;
}

// Emptied on both sides, so that a test neither sees entries made earlier in the process nor
// leaves its own behind.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { GOActionRegistry::RemoveAll(); }
    void TearDown() override { GOActionRegistry::RemoveAll(); }
};

TEST_F(RegistryTest, MakesNewVisitorsByID) {
    GOActionRegistry::AddVisitor(new Probe(1234));
    std::unique_ptr<GOVisitorBase> a(GOActionRegistry::GetActionWithID(1234));
    std::unique_ptr<GOVisitorBase> b(GOActionRegistry::GetActionWithID(1234));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->GetID(), 1234);
    EXPECT_EQ(GOActionRegistry::GetActionWithID(999), nullptr);
    // No filter is set, so the null for 999 above comes from the missing entry alone.
    EXPECT_FALSE(GOActionRegistry::IsActionIDFilteredOut(999));
}

TEST_F(RegistryTest, FilterHidesIDsOutsideTheRange) {
    GOActionRegistry::AddVisitor(new Probe(10));
    GOActionRegistry::AddVisitor(new Probe(20));
    GOActionRegistry::SetActionIDFilter(GRange(15, 10));  // 15..24
    EXPECT_TRUE(GOActionRegistry::IsActionIDFilteredOut(10));
    EXPECT_FALSE(GOActionRegistry::IsActionIDFilteredOut(20));
    EXPECT_EQ(GOActionRegistry::GetActionWithID(10), nullptr);
    std::unique_ptr<GOVisitorBase> v(GOActionRegistry::GetActionWithID(20));
    EXPECT_TRUE(v);
    // Without an argument the list leaves out filtered ids; with true it has them as well. The
    // filter hides the entry for 10 but does not remove it.
    EXPECT_EQ(GOActionRegistry::GetActionIDs(), std::vector<long>{20});
    EXPECT_EQ(GOActionRegistry::GetActionIDs(true), (std::vector<long>{10, 20}));
    // Ids without an entry are filtered out as well when outside the range.
    EXPECT_TRUE(GOActionRegistry::IsActionIDFilteredOut(1006));
    GOActionRegistry::ClearActionIDFilter();
    EXPECT_FALSE(GOActionRegistry::IsActionIDFilteredOut(10));
}

TEST_F(RegistryTest, RegistrarRemovesWhatItRegistered) {
    GOActionRegistry::AddVisitor(new Probe(1));
    int removals = 0;
    {
        // The block ends the registrar's life before the checks below, which look at what its
        // destruction took away.
        GOActionRegistrar r(
            [] {
                GOActionRegistry::AddVisitor(new Probe(2));
                GOActionRegistry::AddVisitor(new Probe(3));
            },
            [&] { ++removals; });
        // Nothing has consulted the registry since the registrar was made, so asking it for its
        // ids must itself bring the registration about.
        EXPECT_EQ(r.GetRegisteredIDs(), (std::vector<long>{2, 3}));
        EXPECT_TRUE(GOActionRegistry::HasAction(3));
    }
    EXPECT_EQ(removals, 1);
    // Probe 1 was added directly and belongs to no registrar, so it stays.
    EXPECT_TRUE(GOActionRegistry::HasAction(1));
    EXPECT_FALSE(GOActionRegistry::HasAction(2));
    EXPECT_FALSE(GOActionRegistry::HasAction(3));
}

// A registrar's registration runs when the registry is next consulted, once, in the order the
// registrars were made and before any prototype added directly afterwards.
TEST_F(RegistryTest, RegistrationsRunWhenTheRegistryIsConsultedInTheOrderMade) {
    struct Case {
        const char* name;
        // The one call that has to set off the pending registrations.
        std::function<void()> consult;
    };
    // The AddVisitor case differs from the others: it adds a third prototype for id 5, with
    // version 9, so it expects other results below.
    const std::vector<Case> cases = {
        {"GetActionWithID", [] { std::unique_ptr<GOVisitorBase> v(GOActionRegistry::GetActionWithID(7)); }},
        {"HasAction", [] { GOActionRegistry::HasAction(7); }},
        {"GetActionIDs", [] { GOActionRegistry::GetActionIDs(); }},
        {"GetReplacedIDs", [] { GOActionRegistry::GetReplacedIDs(); }},
        {"RemoveVisitor", [] { GOActionRegistry::RemoveVisitor(99); }},
        {"AddVisitor", [] { GOActionRegistry::AddVisitor(new Probe(5, 9)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case empty, so that the replaced ids checked below come from this case's
        // additions only.
        GOActionRegistry::RemoveAll();
        // Declared before the registrars, whose callbacks hold a reference to it, so it is
        // destroyed after them.
        std::vector<int> runs;
        GOActionRegistrar first(
            [&] {
                runs.push_back(1);
                GOActionRegistry::AddVisitor(new Probe(5, 1));
                GOActionRegistry::AddVisitor(new Probe(7, 1));
            },
            nullptr);
        GOActionRegistrar second(
            [&] {
                runs.push_back(2);
                GOActionRegistry::AddVisitor(new Probe(5, 2));
            },
            nullptr);
        // Making the registrars must not run their callbacks.
        EXPECT_TRUE(runs.empty());
        c.consult();
        EXPECT_EQ(runs, (std::vector<int>{1, 2}));
        // The direct addition came after both registrations, as the registrars were made first.
        EXPECT_EQ(VersionFor(5), std::string(c.name) == "AddVisitor" ? 9 : 2);
        EXPECT_EQ(VersionFor(7), 1);
        // One entry for each replacement, not for each id: going from version 1 to 2 gives {5},
        // going on to 9 gives {5, 5}.
        EXPECT_EQ(GOActionRegistry::GetReplacedIDs(),
                  std::string(c.name) == "AddVisitor" ? (std::vector<long>{5, 5}) : (std::vector<long>{5}));
        EXPECT_EQ(first.GetRegisteredIDs(), (std::vector<long>{5, 7}));
        // An id counts for the registrar that added it first. The second one only replaced 5, so
        // it lists nothing.
        EXPECT_EQ(second.GetRegisteredIDs(), std::vector<long>{});
        // The checks above consulted the registry several more times without running a callback
        // again.
        EXPECT_EQ(runs.size(), 2u);
    }
}

TEST_F(RegistryTest, ARegistrarGoneBeforeItsRegistrationRanLeavesTheRegistryAsItIs) {
    GOActionRegistry::AddVisitor(new Probe(1));
    int registrations = 0, removals = 0;
    {
        // Nothing consults the registry while this registrar lives, so its registration is still
        // pending when it is destroyed and is dropped. The removal callback is skipped too, as
        // there is nothing to undo; had the registration run, id 1 would now answer with version
        // 4.
        GOActionRegistrar r([&] { ++registrations, GOActionRegistry::AddVisitor(new Probe(1, 4)); },
                            [&] { ++removals; });
    }
    EXPECT_EQ(VersionFor(1), 1);
    EXPECT_EQ(registrations, 0);
    EXPECT_EQ(removals, 0);
    EXPECT_EQ(GOActionRegistry::GetActionIDs(true), std::vector<long>{1});
}

TEST_F(RegistryTest, RemoveAllAlsoRemovesWhatPendingRegistrationsAdd) {
    int registrations = 0;
    GOActionRegistrar r([&] { ++registrations, GOActionRegistry::AddVisitor(new Probe(3)); }, nullptr);
    // Pending registrations run first and their entries are then removed. If they were left
    // pending, the HasAction call below would bring id 3 back.
    GOActionRegistry::RemoveAll();
    EXPECT_EQ(registrations, 1);
    EXPECT_FALSE(GOActionRegistry::HasAction(3));
    EXPECT_EQ(registrations, 1);
}

// Threads that consult the registry at once all see every pending registration done, which
// runs once.
TEST_F(RegistryTest, PendingRegistrationsRunOnceForThreadsThatConsultAtOnce) {
    std::atomic<int> registrations{0};
    GOActionRegistrar r(
        [&] {
            ++registrations;
            // Ids 100 to 399, 300 in all. A thread let in halfway through would count fewer.
            for (long id = 100; id < 400; ++id) GOActionRegistry::AddVisitor(new Probe(id));
        },
        nullptr);
    std::vector<std::thread> threads;
    std::atomic<int> complete{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // A thread counts itself only if it saw the whole set, the last id included. The
            // result is judged after the join.
            if (GOActionRegistry::GetActionIDs(true).size() == 300u && GOActionRegistry::HasAction(399)) ++complete;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(registrations.load(), 1);
    EXPECT_EQ(complete.load(), 4);
}

TEST_F(RegistryTest, LayerStartsAreCountedAndRegisterTheEngineActions) {
    EXPECT_TRUE(GODoctoolsLayer::Initialize());
    // Two starts need two stops: after the first Finalize the layer and its actions are still
    // there, after the second they are gone.
    EXPECT_TRUE(GODoctoolsLayer::Initialize());
    std::unique_ptr<GOVisitorBase> group(GOActionRegistry::GetActionWithID(kGOVActionCosmeticGroup));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetType(), GOVisitorBase::kCosmetic);
    std::unique_ptr<GOVisitorBase> op(GOActionRegistry::GetActionWithID(kGOVActionSelectOperator));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->GetType(), GOVisitorBase::kSelect);
    GODoctoolsLayer::Finalize();
    EXPECT_TRUE(GODoctoolsLayer::IsInitialized());
    EXPECT_TRUE(GOActionRegistry::HasAction(kGOVActionCosmeticGroup));
    GODoctoolsLayer::Finalize();
    EXPECT_FALSE(GODoctoolsLayer::IsInitialized());
    EXPECT_FALSE(GOActionRegistry::HasAction(kGOVActionCosmeticGroup));
    GODoctoolsLayer::Finalize();  // one stop too many changes nothing
    EXPECT_FALSE(GODoctoolsLayer::IsInitialized());
}

// An interpreter that records the error rows it is given.
class RowRecorder : public GODBInterpreter {
public:
    void WriteErrorRowText(ReportSeverity s, const GString& text, ObjectCountEnum) override {
        rows.push_back({s, text, -1});
    }
    void WriteErrorRowCount(ReportSeverity s, const GString& text, int32_t n, ObjectCountEnum) override {
        rows.push_back({s, text, n});
    }
    struct Row {
        ReportSeverity severity;
        GString text;
        // -1 for a row written without a count.
        int32_t count;
    };
    std::vector<Row> rows;
};

TEST(Interpreter, ErrorRowsByTextIDResolveThroughTheStringPool) {
    // The row below is written by id alone, so its text has to be in the pool before the call; the
    // recorder then receives the resolved text.
    GStringPool::GetInstance().AddString("enUS", 472661, GString("Document is not certified"));
    RowRecorder r;
    // The swap returns the instance it replaces; null means none was installed.
    EXPECT_EQ(GODBInterpreter::SwapInstance(&r), nullptr);
    GODBInterpreter::GetInstance()->WriteErrorRow(GODBInterpreter::kError, 472661, GODBInterpreter::kNoObjects);
    GODBInterpreter::GetInstance()->WriteErrorRow(GODBInterpreter::kWarning, GString("x"), 3,
                                                  GODBInterpreter::kCountIsObjects);
    // The recorder is a local object, so it must be uninstalled before it goes out of scope.
    GODBInterpreter::SetInstance(nullptr);
    EXPECT_EQ(GODBInterpreter::GetInstance(), nullptr);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].text, GString("Document is not certified"));
    EXPECT_EQ(r.rows[0].severity, GODBInterpreter::kError);
    EXPECT_EQ(r.rows[1].count, 3);
}

TEST(Loggers, ChangeLoggerHonoursItsSwitch) {
    // LogChange reaches this override only while the logger is enabled, so the last rectangle
    // shows which call got through.
    class Counting : public GOVChangeLogger {
    protected:
        void LogChangeSelf(const GOVisitorBase&, const GRect&, const GRect& after) override { last = after; }

    public:
        GRect last;
    };
    auto* logger = new Counting;
    GOVChangeLogger::SetInstance(logger);
    Probe p(1);
    GOVChangeLogger::GetInstance()->LogChange(p, GRect(), GRect(0, 0, 10, 10));
    // SetEnabled returns the state before the call: true here, and false when it is switched on
    // again below.
    EXPECT_TRUE(GOVChangeLogger::GetInstance()->SetEnabled(false));
    GOVChangeLogger::GetInstance()->LogChange(p, GRect(), GRect(0, 0, 20, 20));
    EXPECT_FALSE(GOVChangeLogger::GetInstance()->SetEnabled(true));
    // The 20 by 20 change came while the logger was off, so the count stays 1 and last keeps the
    // 10 by 10 rectangle. Both are read before SetInstance(nullptr), after which the pointer is no
    // longer used.
    EXPECT_EQ(logger->GetNumChanges(), 1);
    EXPECT_EQ(logger->last, GRect(0, 0, 10, 10));
    GOVChangeLogger::SetInstance(nullptr);
    // Without an installed logger there is still one to call.
    GOVChangeLogger::GetInstance()->LogChange(p, GRect(), GRect());
}

}  // namespace
