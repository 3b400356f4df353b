// The pill's real QML with the real view-model: what is visible in each state (found by object name),
// the texts, icons and colours, the sizes of the Part's drawing, the buttons reaching the model, and the
// colours following the appearance.
#include "support/DictationStates.h"
#include "tools/gallery/GalleryView.h"
#include "ui/pill/PillModel.h"
#include "view_harness.h"

#include <QAccessible>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sorvane::ui;
using State = sorvane::core::DictationState;
using Case = State::Case;
using Outcome = sorvane::core::InsertionOutcome::Case;
namespace states = sorvane::testing::states;
using sorvane::testing::ViewHarness;

namespace {

// When listening begins in these tests; the fixture's clock stands 65 s later.
const QDateTime start = QDateTime::fromString("2024-05-01T10:00:00Z", Qt::ISODate);

// Shows the real view on a model whose clock the test moves by hand, while timers and animations
// run in real time. The order of the members matters: the clock reads "now", which is declared
// before the model, and the harness comes after the model, so it is destroyed before the model its
// view was given.
struct PillViewTest : ::testing::Test {
    QDateTime now = start.addSecs(65);
    PillModel model{[this] { return now; }};
    ViewHarness harness;
    QQuickItem* view = nullptr;

    void SetUp() override {
        harness.theme.setAppearance(Theme::Light);
        // The view gets the model as its "pill" property, in a window of 360 × 64, the bounds that
        // the wrapping test measures against.
        view = harness.show("PillView", {{"pill", QVariant::fromValue(&model)}}, QSize(360, 64));
        // A fatal failure here keeps the test's body from running with no view.
        ASSERT_TRUE(view);
    }

    // Sets a state and lets its animation finish, so sizes and visibility are read at rest. A test
    // of the first frame has to call model.setState() directly.
    void show(const State& state) {
        model.setState(state);
        QTest::qWait(250); // the state change animates for 0.15 s
    }
    // A missing item fails the test but does not stop it: null is returned, which visible() turns
    // into false and text() into an empty string.
    QQuickItem* item(const char* name) {
        QQuickItem* found = harness.find(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    // isVisible() also takes the parents into account, so a piece inside a hidden row counts as
    // hidden. Opacity does not enter into it.
    bool visible(const char* name) { return item(name) && item(name)->isVisible(); }
    QString text(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
    QString accessibleName(QQuickItem* item) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }
};

// The states follow one another in the same view, so a piece left over from the state before is
// caught. Hidden pieces must still exist, because item() fails for a name it can't find.
TEST_F(PillViewTest, EachStateShowsItsPieces) {
    const char* pieces[] = {"pill.idle", "pill.stop", "pill.waveform", "pill.elapsed",
                            "pill.dots", "pill.icon", "pill.dot"};
    const struct {
        const char* what;
        State state;
        // The pieces expected to be visible; those left out must be hidden. "Nothing heard" has an
        // empty set, as it shows a text alone.
        std::set<std::string> shown;
    } table[] = {
        {"idle", State::idle(), {"pill.idle"}},
        {"starting", State::starting(), {"pill.stop", "pill.waveform", "pill.elapsed"}},
        {"listening", states::listening(start), {"pill.stop", "pill.waveform", "pill.elapsed"}},
        {"transcribing", State::transcribing(), {"pill.dots"}},
        {"inserted", states::done(Outcome::inserted), {"pill.icon"}},
        {"nothing heard", State::nothingHeard(), {}},
        {"error", State::error("No microphone"), {"pill.dot"}},
        {"learned", states::learned("a", "b"), {"pill.icon"}},
    };
    for (const auto& row : table) {
        show(row.state);
        for (const char* piece : pieces)
            EXPECT_EQ(visible(piece), row.shown.count(piece) > 0) << row.what << ": " << piece;
    }
}

TEST_F(PillViewTest, ResultTextsIconsAndColours) {
    show(states::done(Outcome::inserted));
    EXPECT_EQ(text(item("pill.text")), "Inserted");
    EXPECT_EQ(item("pill.icon")->property("name").toString(), "check");
    // The model gives just a colour's name, so this checks that the view looks it up in the theme.
    EXPECT_EQ(item("pill.icon")->property("color").value<QColor>(), harness.theme.statusSuccess());
    EXPECT_EQ(item("pill.icon")->size(), QSizeF(16, 16));

    show(states::done(Outcome::unconfirmed));
    EXPECT_EQ(text(item("pill.text")), "If nothing appeared, press Ctrl+V");
    EXPECT_EQ(item("pill.icon")->property("name").toString(), "copy");
    EXPECT_EQ(item("pill.icon")->property("color").value<QColor>(), harness.theme.iconOnPill());

    show(State::notReady("Loading model…"));
    EXPECT_EQ(text(item("pill.text")), "Loading model…");
    EXPECT_EQ(item("pill.dot")->property("color").value<QColor>(), harness.theme.statusWarning());
    EXPECT_EQ(item("pill.dot")->size(), QSizeF(6, 6));
    // The capsule carries the message as its accessible name, so a screen reader can announce it.
    EXPECT_EQ(accessibleName(item("pill.content")), "Loading model…");
}

TEST_F(PillViewTest, ListeningDrawsTheWaveformTimerAndStopButton) {
    model.setLevel(0);
    show(states::listening(start));
    EXPECT_EQ(text(item("pill.elapsed")), "1:05");
    QQuickItem* waveform = item("pill.waveform");
    EXPECT_EQ(waveform->height(), 20);
    // Eleven bars 3 wide with ten gaps of 3, 63 in all.
    EXPECT_EQ(waveform->width(), 11 * 3 + 10 * 3);
    const auto bars = waveform->childItems();
    QList<qreal> heights;
    // Keeps the children that are as wide as a bar, so another kind of child item can't slip into
    // the list of heights.
    for (QQuickItem* bar : bars)
        if (bar->width() == 3) heights << bar->height();
    EXPECT_EQ(heights, model.barHeights());
    EXPECT_EQ(heights, model.shownBarHeights());

    model.setLevel(1);
    // Both steps are needed. Moving the clock past 80 ms makes the ease complete, and the wait
    // lets the real frame timer fire and draw it. The wait alone would leave the model's time
    // standing still.
    now = now.addMSecs(100); // the bars ease to a new level in 0.08 s
    QTest::qWait(100);
    heights.clear();
    for (QQuickItem* bar : waveform->childItems())
        if (bar->width() == 3) heights << bar->height();
    EXPECT_EQ(heights, (QList<qreal>{6, 12, 18, 10, 16, 8, 14, 20, 10, 6, 12}));

    EXPECT_EQ(item("pill.stop")->size(), QSizeF(20, 20));
    EXPECT_EQ(accessibleName(item("pill.stop")), "Stop and insert");
    // The capsule: the row padded 12 each side and 8 above and below.
    QQuickItem* capsule = item("pill.content");
    EXPECT_EQ(capsule->height(), 20 + 16);
    // Pieces of 16, 63 and 20, three gaps of 12 and the padding make 159. The time label comes on
    // top, and its width depends on the font, so there is only a lower bound.
    EXPECT_GT(capsule->width(), 16 + 63 + 20 + 3 * 12 + 2 * 12);
    EXPECT_EQ(capsule->property("color").value<QColor>(), harness.theme.bgPill());
}

// A click only makes the model send a request; nothing here answers it, so the test sets each next
// state itself.
TEST_F(PillViewTest, ButtonsReachTheModel) {
    QSignalSpy starts(&model, &PillModel::startRequested);
    QSignalSpy stops(&model, &PillModel::stopRequested);
    QSignalSpy undos(&model, &PillModel::undoLearnedRequested);

    show(State::idle());
    EXPECT_EQ(accessibleName(item("pill.idle")), "Start dictation");
    harness.click(item("pill.idle"));
    EXPECT_EQ(starts.size(), 1);

    show(states::listening(start));
    harness.click(item("pill.stop"));
    EXPECT_EQ(stops.size(), 1);

    show(states::learned("Sorvan", "Sorvane"));
    EXPECT_EQ(text(item("pill.learned")), "Learned: Sorvan → Sorvane");
    EXPECT_EQ(accessibleName(item("pill.undoLearned")), "Undo");
    harness.click(item("pill.undoLearned"));
    EXPECT_EQ(undos.size(), 1);
    // Undo must not have raised the other two counts, which stay at one each.
    EXPECT_EQ(starts.size() + stops.size(), 2) << "each button reaches only its own action";
}

// Both texts fill two lines, so the line count can't tell them apart; "truncated" does. The
// sentence has 26 characters, which gives 52 for the short case and 156 for the long one.
TEST_F(PillViewTest, ALongMessageWrapsToTwoLinesInsideThePill) {
    const struct {
        const char* what;
        int repeats;
        bool cut;
    } cases[] = {
        {"a text a little wider than the pill is shown whole", 2, false},
        {"a text longer than two lines is cut at the second", 6, true},
    };
    for (const auto& c : cases) {
        show(State::error(QString("The speech engine stopped ").repeated(c.repeats).toStdString()));
        QQuickItem* capsule = item("pill.content");
        QQuickItem* label = item("pill.text");
        EXPECT_LE(capsule->width(), 360 - 24) << c.what;
        EXPECT_EQ(label->property("lineCount").toInt(), 2) << c.what;
        EXPECT_EQ(label->property("truncated").toBool(), c.cut) << c.what;
        // Mapped to scene coordinates, because the limits checked below are the window's edges and
        // not those of the capsule's parent.
        const QRectF inView = capsule->mapRectToScene(capsule->boundingRect());
        EXPECT_GE(inView.left(), 0) << c.what;
        EXPECT_GE(inView.top(), 0) << c.what;
        EXPECT_LE(inView.bottom(), 64) << c.what;
    }
}

// The frame drawn at once, before any animation has moved: a dictation's first state is already
// whole there (the stop button drawn, the capsule at its width), not an empty capsule that grows.
TEST_F(PillViewTest, ADictationsFirstFrameShowsWhatItsStateMeans) {
    // Counts the pixels that have exactly the danger colour. Blended edge pixels don't match, so
    // the tests ask for more than 100 and not for the button's full area of 20 × 20.
    const auto stopButtonPixels = [&](const QImage& frame) {
        int count = 0;
        const QRgb danger = harness.theme.statusDanger().rgb();
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                count += frame.pixel(x, y) == danger;
        return count;
    };
    show(State::cancelled()); // the capsule last had a result's width
    show(State::idle());
    model.setState(State::starting());
    // Grabbed with no wait after the state change, so an animated width or a fade would still be
    // near its beginning.
    const QImage first = harness.window.grabWindow();
    const qreal firstWidth = item("pill.content")->width();
    EXPECT_GT(stopButtonPixels(first), 100);
    QTest::qWait(250);
    // After 250 ms an animation would be over, so an equal width means that the capsule had its
    // final size from the first frame.
    EXPECT_EQ(firstWidth, item("pill.content")->width());
    // Listening begins in the same row, which stays drawn.
    model.setState(states::listening(start));
    EXPECT_GT(stopButtonPixels(harness.window.grabWindow()), 100);
}

// 20 for the content and 8 above and below, also for states whose own content is lower. Idle is
// not in the table, so nothing is claimed about its height.
TEST_F(PillViewTest, TheCapsuleKeepsOneHeightFromListeningToTheResult) {
    const struct {
        const char* what;
        State state;
    } table[] = {
        {"starting", State::starting()},          {"listening", states::listening(start)},
        {"transcribing", State::transcribing()},  {"inserted", states::done(Outcome::inserted)},
        {"error", State::error("No microphone")},
    };
    for (const auto& row : table) {
        show(row.state);
        EXPECT_EQ(item("pill.content")->height(), 20 + 16) << row.what;
    }
}

TEST_F(PillViewTest, TheTimersDigitsKeepTheirPlaces) {
    show(states::listening(start));
    QQuickItem* elapsed = item("pill.elapsed");
    const qreal at105 = elapsed->implicitWidth();
    now = now.addSecs(6); // 1:11, the narrowest digits of a proportional font
    // The label changes on the model's 500 ms timer. show() has already waited 250 ms since
    // listening began, and these 300 bring it to 550, just past the first tick; a shorter wait
    // could still find 1:05.
    QTest::qWait(300);
    ASSERT_EQ(text(elapsed), "1:11");
    EXPECT_EQ(elapsed->implicitWidth(), at105);
}

// The appearance changes while the view is up and the colour is read with no wait, so it must
// follow at once. The literal values pin the theme's two pill colours, where the other tests
// compare with the theme itself.
TEST_F(PillViewTest, ColoursFollowTheAppearance) {
    show(states::listening(start));
    QQuickItem* capsule = item("pill.content");
    EXPECT_EQ(capsule->property("color").value<QColor>(), QColor("#18181B"));
    harness.theme.setAppearance(Theme::Dark);
    EXPECT_EQ(capsule->property("color").value<QColor>(), QColor("#27272A"));
}

TEST(ComponentGallery, EveryComponentLoadsWithoutWarnings) {
    // Static so that the handler can reach it without a capture: Qt takes a plain function
    // pointer, and only a lambda that captures nothing converts to one. It outlives the test,
    // hence the clear() for a repeated run.
    static QStringList warnings;
    warnings.clear();
    // Installed before the harness is made, so messages from setting up the engine are collected
    // too.
    const auto previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg) warnings << message;
        });
    ViewHarness harness;
    for (const Theme::Appearance appearance : {Theme::Light, Theme::Dark}) {
        harness.theme.setAppearance(appearance);
        QQuickItem* gallery = harness.show(sorvane::gallery::componentGallery(harness.engine));
        ASSERT_TRUE(gallery) << warnings.join('\n').toStdString();
        QTest::qWait(100);
        for (const char* control : {"gallery.microphone", "gallery.appearance", "gallery.toggle"})
            EXPECT_TRUE(harness.find(control)) << control;
        // Clicked in both rounds, so in the light one it has to switch the gallery over, and in
        // the dark one it has to leave it dark.
        harness.click(harness.find("gallery.appearance.dark"));
        EXPECT_EQ(gallery->property("appearance").toString(), "dark");
        harness.click(harness.find("gallery.toggle"));
        // A single click must end in "off", so this relies on the toggle being on when each
        // round's gallery is shown.
        EXPECT_FALSE(gallery->property("toggleOn").toBool());
    }
    // Restored before the final check, so messages from taking down the harness go to the earlier
    // handler and not into the list.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
