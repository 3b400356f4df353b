// The correction watcher on real fields after a real insertion: the user's fix is reported once it
// settles (after leaving the field, and while staying in it), and edits elsewhere in the field are not.

#include "app/insertion/CorrectionWatcher.h"
#include "desktop_programs.h"
#include "support/AwaitTask.h"
#include "support/RealInserter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;
using Outcome = core::InsertionOutcome;

namespace {

class CorrectionWatcherTest : public ::testing::Test {
protected:
    RealInserter real;
    app::TextInserter& inserter = real.inserter;
    app::CorrectionWatcher watcher{[this] { return inserter.focusedElement(); }};
    std::vector<std::pair<QString, QString>> fixes;
    TempFolder scratch;

    CorrectionWatcherTest() {
        watcher.onFix = [this](const QString& heard, const QString& written) {
            fixes.emplace_back(heard, written);
        };
    }

    // Inserts text as a finished dictation is, and starts watching the field it went into.
    void dictate(const QString& text) {
        const Outcome outcome = awaitTask(inserter.insert(text, {}));
        ASSERT_EQ(outcome.kind, Outcome::Case::inserted);
        watcher.watch(inserter.focusedElement(), text);
        ASSERT_TRUE(watcher.watching());
    }

    bool watchEnded(int timeoutMs) {
        return QTest::qWaitFor([&] { return !watcher.watching(); }, timeoutMs);
    }
};

} // namespace

TEST_F(CorrectionWatcherTest, ReportsTheFixOnceTheUserMovesOn) {
    Program fields(testProgram("sorvane-test-fields"),
                   {"fields", "--line", "We deploy on", "--focus", "line"});
    ASSERT_TRUE(fields.waitForFocus());
    dictate("cooper netties today");
    ASSERT_EQ(focusedText(fields.pid())->text, "We deploy on cooper netties today");

    // The user fixes the misheard words, then tabs to the next field.
    ASSERT_TRUE(probe({"edit", QString::number(fields.pid()), "cooper netties", "Kubernetes"}));
    QTest::qWait(300);
    ASSERT_TRUE(runWithEvents("xdotool", {"key", "Tab"}));
    ASSERT_TRUE(watchEnded(15000));
    QTest::qWait(2500); // a second report would come within a few polls
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0], std::make_pair(QString("cooper netties today"), QString("Kubernetes today")));
}

TEST_F(CorrectionWatcherTest, ReportsWhileTheUserStaysOnceTheEditSettles) {
    scratch.write("note.txt", "Meeting notes.\n");
    Program zenity("zenity", {"--text-info", "--editable",
                              "--filename=" + QString::fromStdString((scratch / "note.txt").string())});
    ASSERT_TRUE(zenity.waitForFocus());
    ASSERT_TRUE(probe({"caret", QString::number(zenity.pid()), "-1"}));
    dictate("We ship on Munday.");
    ASSERT_TRUE(probe({"edit", QString::number(zenity.pid()), "Munday", "Monday"}));
    ASSERT_TRUE(watchEnded(20000));
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0], std::make_pair(QString("We ship on Munday."), QString("We ship on Monday.")));
}

TEST_F(CorrectionWatcherTest, EditsElsewhereInTheFieldAreNotReported) {
    Program fields(testProgram("sorvane-test-fields"),
                   {"fields", "--line", "Agenda for the Thursday planning meeting:", "--focus", "line"});
    ASSERT_TRUE(fields.waitForFocus());
    dictate("budget review");
    // The user rewrites the start of the field, far from the dictated words, and moves on.
    ASSERT_TRUE(probe({"edit", QString::number(fields.pid()), "Agenda", "Topics"}));
    QTest::qWait(300);
    ASSERT_TRUE(runWithEvents("xdotool", {"key", "Tab"}));
    ASSERT_TRUE(watchEnded(15000));
    EXPECT_TRUE(fixes.empty());
}
