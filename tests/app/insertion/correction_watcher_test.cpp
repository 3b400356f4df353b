// The correction watcher against stand-in fields, with its waits shortened (the quiet periods still span
// several polls): when a fix is reported, once, and when a watch ends or never starts.

#include "app/insertion/CorrectionWatcher.h"
#include "insertion_fakes.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;
using app::CorrectionWatcher;
using namespace std::chrono_literals;

namespace {

const QString before = "Status report for everyone. We deploy on ";
const QString inserted = "cooper netties";
const QString after = " today, after the review with the whole team.";

class CorrectionWatcherTest : public ::testing::Test {
public:
    std::shared_ptr<FakeElement> field =
        std::make_shared<FakeElement>(before + inserted + after, std::int32_t((before + inserted).size()));
    std::shared_ptr<FakeElement> elsewhere = std::make_shared<FakeElement>("", 0);
    // Assigning this is how a test moves the user. It is initialised from field, so it has to stay
    // declared below it.
    platform::ElementPtr focus = field;
    std::vector<std::pair<QString, QString>> fixes;
    // Declared last so that it is destroyed first, while the focus and fixes its callbacks reach
    // through this still exist.
    CorrectionWatcher watcher{[this] { return focus; },
                              CorrectionWatcher::Timing{50ms, 600ms, 150ms, 3000ms}};

    CorrectionWatcherTest() {
        watcher.onFix = [this](const QString& heard, const QString& written) {
            fixes.emplace_back(heard, written);
        };
    }

    // Changes the stored text but not the selection. QString::replace does nothing when from is
    // absent, and value must hold text when this is called.
    void replaceInField(const QString& from, const QString& to) { field->value->replace(from, to); }
    // Waits until the watch has ended.
    bool ended(int timeoutMs = 5000) {
        // qWaitFor keeps processing events, which the scheduled edits need; a plain sleep would
        // hold them back. The default timeout exceeds the longest time in Timing, 3000 ms.
        return QTest::qWaitFor([&] { return !watcher.watching(); }, timeoutMs);
    }
};

} // namespace

TEST_F(CorrectionWatcherTest, ReportsAFixOnceTheUserLeavesTheField) {
    // The blank and the newline around the phrase must not show up in the report, which is
    // expected to name the bare phrase.
    watcher.watch(field, " " + inserted + "\n");
    ASSERT_TRUE(watcher.watching());
    QTimer::singleShot(100, [&] { replaceInField(inserted, "Kubernetes"); });
    QTimer::singleShot(200, [&] { focus = elsewhere; });
    ASSERT_TRUE(ended());
    QTest::qWait(500); // a second report would come within a few polls
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].first, inserted);
    EXPECT_EQ(fixes[0].second, "Kubernetes");
}

TEST_F(CorrectionWatcherTest, WaitsForTypingInTheFieldToSettle) {
    watcher.watch(field, inserted);
    // Three keystrokes' worth of changes, each before the in-field quiet period is over; the focus stays.
    QTimer::singleShot(100, [&] { replaceInField(inserted, "K"); });
    // Each step searches for what the previous one left. By now the text holds a single capital K,
    // so nothing else is changed.
    QTimer::singleShot(300, [&] { replaceInField("K", "Kuber"); });
    QTimer::singleShot(500, [&] { replaceInField("Kuber", "Kubernetes"); });
    ASSERT_TRUE(ended());
    QTest::qWait(500);
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].second, "Kubernetes");
}

TEST_F(CorrectionWatcherTest, EndsWithoutAReport) {
    struct Case {
        const char* what;
        std::function<void(CorrectionWatcherTest&)> user;
    };
    const Case cases[] = {
        {"untouched, then the user leaves", [](CorrectionWatcherTest& t) { t.focus = t.elsewhere; }},
        {"untouched while the user stays until the time is up", [](CorrectionWatcherTest&) {}},
        {"an edit far from the inserted text",
         [](CorrectionWatcherTest& t) {
             // Seven characters more in front move the phrase from offset 41 to 48, so a watcher
             // that compared fixed offsets would take this for a fix.
             t.replaceInField("Status report", "Weekly status report");
             t.replaceInField("whole team", "entire team");
             t.focus = t.elsewhere;
         }},
        {"the text around the insertion deleted",
         [](CorrectionWatcherTest& t) { t.field->value = "Kubernetes today"; }},
        {"the field cannot be read any more", [](CorrectionWatcherTest& t) { t.field->value.reset(); }},
    };
    for (const auto& c : cases) {
        // The cases share one field and one watcher, so the text and the focus the previous case
        // changed are put back first.
        field->value = before + inserted + after;
        focus = field;
        watcher.watch(field, inserted);
        ASSERT_TRUE(watcher.watching()) << c.what;
        QTimer::singleShot(100, [&] { c.user(*this); });
        EXPECT_TRUE(ended()) << c.what;
        EXPECT_TRUE(fixes.empty()) << c.what;
    }
}

TEST_F(CorrectionWatcherTest, StartsOnlyOnAFieldItCanAnchorIn) {
    struct Case {
        const char* what;
        std::function<void(FakeElement&)> field;
        QString inserted;
    };
    const Case cases[] = {
        {"nothing inserted", [](FakeElement&) {}, " \n "},
        {"password field", [](FakeElement& e) { e.kind = platform::AccessibleRole::passwordText; }, inserted},
        {"unreadable", [](FakeElement& e) { e.value.reset(); }, inserted},
        {"no caret", [](FakeElement& e) { e.selection.reset(); }, inserted},
        {"text not in the field", [](FakeElement&) {}, "something else"},
    };
    for (const auto& c : cases) {
        // An earlier watch is running; the new one does not start, and the earlier one ends all the same.
        auto first = std::make_shared<FakeElement>(before + inserted + after, 0);
        // The caret is at 0, far from the phrase, and the watch still starts: a caret has to exist
        // but need not follow the insertion.
        watcher.watch(first, inserted);
        ASSERT_TRUE(watcher.watching()) << c.what;
        auto target = std::make_shared<FakeElement>(before + inserted + after, std::int32_t(before.size()));
        c.field(*target);
        watcher.watch(target, c.inserted);
        EXPECT_FALSE(watcher.watching()) << c.what;
        first->value->replace(inserted, "Kubernetes");
        focus = elsewhere;
        // Long enough for several 50 ms polls, so an earlier watch that had survived would report
        // the fix just made in first.
        QTest::qWait(400);
        EXPECT_FALSE(watcher.watching()) << c.what;
        EXPECT_TRUE(fixes.empty()) << c.what;
        focus = field;
    }
}

TEST_F(CorrectionWatcherTest, ANewWatchReplacesTheRunningOne) {
    watcher.watch(field, inserted);
    auto second = std::make_shared<FakeElement>("Call me at noon", 15);
    watcher.watch(second, "at noon");
    replaceInField(inserted, "Kubernetes"); // a fix in the first field, no longer watched
    QTimer::singleShot(100, [&] { second->value = "Call me at midday"; });
    QTimer::singleShot(200, [&] { focus = elsewhere; });
    ASSERT_TRUE(ended());
    QTest::qWait(500);
    ASSERT_EQ(fixes.size(), 1u);
    // The pair covers the whole inserted text, not just the word that changed from noon to midday.
    EXPECT_EQ(fixes[0], std::make_pair(QString("at noon"), QString("at midday")));
}

TEST_F(CorrectionWatcherTest, AWatcherThatIsGoneNeverReports) {
    bool reported = false;
    {
        CorrectionWatcher shortLived([this] { return focus; },
                                     CorrectionWatcher::Timing{50ms, 600ms, 150ms, 3000ms});
        shortLived.onFix = [&](const QString&, const QString&) { reported = true; };
        shortLived.watch(field, inserted);
        // Fix and departure both happen before the loop runs again, so a timer outliving the
        // watcher would find a finished correction to report.
        replaceInField(inserted, "Kubernetes");
        focus = elsewhere;
    }
    QTest::qWait(400);
    EXPECT_FALSE(reported);
}

// The order of events, counted in polls: a fix in the field is reported at the sixth unchanged poll after
// the poll that noticed it (the quiet period is six polls), and a watch ends at its time, not at the
// first poll after it.
TEST(CorrectionWatcherPolls, TheQuietPeriodAndTheEndFallOnTheirPolls) {
    struct CountingField : FakeElement {
        using FakeElement::FakeElement;
        int reads = 0;
        std::optional<QString> text() override {
            ++reads;
            return FakeElement::text();
        }
    };
    auto field =
        std::make_shared<CountingField>(before + inserted + after, std::int32_t((before + inserted).size()));
    platform::ElementPtr focus = field;
    int readsAtFix = 0;
    CorrectionWatcher watcher{[&] { return focus; }, CorrectionWatcher::Timing{20ms, 120ms, 40ms, 10000ms}};
    watcher.onFix = [&](const QString&, const QString&) { readsAtFix = field->reads; };
    watcher.watch(field, inserted);
    const int start = field->reads;
    field->value->replace(inserted, "Kubernetes"); // noticed by the first poll
    // The main thread is busy when the first poll is due, which comes 8 ms late; the later polls keep
    // their times.
    const auto began = std::chrono::steady_clock::now();
    QTimer::singleShot(10ms, Qt::PreciseTimer, [&] {
        while (std::chrono::steady_clock::now() - began < 28ms) {
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.watching(); }, 5000));
    EXPECT_EQ(readsAtFix - start, 1 + 6) << "the noticing poll, then six unchanged ones";

    // Untouched with the focus in the field, the watch lasts 110 ms: over before a precise timer at
    // 115 ms, though the poll at 120 ms has not come.
    CorrectionWatcher shortWatch{[&] { return focus; }, CorrectionWatcher::Timing{20ms, 120ms, 40ms, 110ms}};
    field->value = before + inserted + after;
    shortWatch.watch(field, inserted);
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    reference.setSingleShot(true);
    std::optional<bool> watchingAt115;
    QObject::connect(&reference, &QTimer::timeout, [&] { watchingAt115 = shortWatch.watching(); });
    reference.start(115ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watchingAt115.has_value(); }, 5000));
    EXPECT_FALSE(*watchingAt115);
}
