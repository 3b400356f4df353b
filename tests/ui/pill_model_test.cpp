// The pill's view-model: what it shows in each state, the waveform's bar heights, the elapsed-time
// label, the processing dots, and timers that run only while something on screen moves.
#include "ui/pill/PillController.h"
#include "ui/pill/PillModel.h"
#include "support/DictationStates.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sorvane::ui;
using State = sorvane::core::DictationState;
using Case = State::Case;
using Outcome = sorvane::core::InsertionOutcome::Case;
namespace states = sorvane::testing::states;

namespace {

// A fixed instant that the tests below offset by exact amounts, so labels and bar heights come out
// the same on every run.
const QDateTime start = QDateTime::fromString("2024-05-01T10:00:00Z", Qt::ISODate);

// One row of the table below, filled by position, so the order of the fields matters. An empty
// string means that the state has no such piece.
struct Shown {
    const char* what;
    State state;
    PillModel::Content content;
    const char* icon;
    // A theme colour's name, not a colour: the model leaves turning it into one to the view.
    const char* iconColor;
    const char* dotColor;
    const char* text;
    bool emphasized;
    // The gap between pieces: 12 in the recording row, 8 where an icon, a dot or the processing
    // dots stand beside a text, 0 where there is nothing to separate.
    int spacing;
    int padding;
};

TEST(PillModel, ContentOfEachState) {
    const Shown table[] = {
        {"idle", State::idle(), PillModel::IdleBar, "", "", "", "", true, 0, 16},
        {"starting", State::starting(), PillModel::Recording, "mic", "iconOnPill", "",
         "", true, 12, 12},
        {"listening", states::listening(start), PillModel::Recording, "mic", "iconOnPill", "", "", true,
         12, 12},
        {"transcribing", State::transcribing(), PillModel::Processing, "", "", "",
         "Transcribing…", true, 8, 16},
        {"inserted", states::done(Outcome::inserted), PillModel::Message, "check", "statusSuccess",
         "", "Inserted", true, 8, 16},
        {"pasted", states::done(Outcome::pasted), PillModel::Message, "check", "statusSuccess", "",
         "Inserted", true, 8, 16},
        {"unconfirmed", states::done(Outcome::unconfirmed), PillModel::Message, "copy", "iconOnPill",
         "", "If nothing appeared, press Ctrl+V", true, 8, 16},
        {"copied", states::done(Outcome::copied), PillModel::Message, "copy", "iconOnPill", "",
         "Copied to clipboard", true, 8, 16},
        {"nothing heard", State::nothingHeard(), PillModel::Message, "", "", "",
         "Didn't catch that", false, 0, 16},
        {"cancelled", State::cancelled(), PillModel::Message, "", "", "", "Cancelled",
         false, 0, 16},
        {"error", State::error("Microphone access was denied"), PillModel::Message, "", "",
         "statusDanger", "Microphone access was denied", true, 8, 16},
        {"not ready", State::notReady("Loading model…"), PillModel::Message, "", "", "statusWarning",
         "Loading model…", true, 8, 16},
        {"learned", states::learned("Sorvan", "Sorvane"), PillModel::Message, "book", "iconOnPill", "",
         "Learned: Sorvan → Sorvane", true, 8, 16},
    };
    // Each row gets a fresh model, so a row checks what its state means by itself and not what an
    // earlier state left behind.
    for (const Shown& row : table) {
        PillModel model;
        model.setState(row.state);
        EXPECT_EQ(model.content(), row.content) << row.what;
        EXPECT_EQ(model.icon(), row.icon) << row.what;
        EXPECT_EQ(model.iconColor(), row.iconColor) << row.what;
        EXPECT_EQ(model.dotColor(), row.dotColor) << row.what;
        EXPECT_EQ(model.text(), QString::fromUtf8(row.text)) << row.what;
        EXPECT_EQ(model.emphasized(), row.emphasized) << row.what;
        EXPECT_EQ(model.spacing(), row.spacing) << row.what;
        EXPECT_EQ(model.horizontalPadding(), row.padding) << row.what;
        // Undo has no column of its own: it is expected for the learned state and refused for the
        // others.
        EXPECT_EQ(model.undoable(), row.state.which == Case::learned) << row.what;
    }
}

// Equality covers what a state carries, not just its case: error "a" to error "b" is a change. Of
// the five calls, the first "a", the "b" and the first learned state count, which makes 3.
TEST(PillModel, AnEqualStateIsNotAChange) {
    PillModel model;
    QSignalSpy changes(&model, &PillModel::stateChanged);
    model.setState(State::error("a"));
    model.setState(State::error("a"));
    model.setState(State::error("b"));
    const State learned = states::learned("x", "y");
    model.setState(learned);
    model.setState(learned);
    EXPECT_EQ(changes.size(), 3);
}

// The rows fit max(3, shape × (0.25 + 0.75 × min(1, 1.4 × level))). Shape 18 at 0.5 gives 18 ×
// 0.775 = 13.95; shape 6 at 0.1 gives 6 × 0.355 = 2.13, which is raised to 3; a level of 3 is
// capped like a level of 1.
TEST(Waveform, BarHeightForShapeAndLevel) {
    const struct {
        double shape, level, height;
    } table[] = {
        // Silence: a quarter of the shape, but never below 3.
        {6, 0, 3},
        {12, 0, 3},
        {18, 0, 4.5},
        {20, 0, 5},
        // In between: the level scaled by 1.4 takes three quarters of the range.
        {18, 0.5, 18 * (0.7 * 0.75 + 0.25)},
        {6, 0.1, 3},
        // From 1/1.4 on, the full shape.
        {20, 1 / 1.4, 20},
        {6, 0.72, 6},
        {20, 1, 20},
        {20, 3, 20},
    };
    for (const auto& row : table)
        EXPECT_DOUBLE_EQ(pill::barHeight(row.shape, row.level), row.height)
            << row.shape << " at " << row.level;
}

TEST(Waveform, TheModelGivesElevenBarsThatFollowTheLevel) {
    PillModel model;
    QSignalSpy changes(&model, &PillModel::levelChanged);
    // A new model is at silence, so these are quarters of the shapes listed below with the floor
    // of 3 applied: 18 gives 4.5, while 10 would give 2.5 and becomes 3.
    EXPECT_EQ(model.barHeights(), (QList<qreal>{3, 3, 4.5, 3, 4, 3, 3.5, 5, 3, 3, 3}));
    model.setLevel(0.8f);
    // 0.8 × 1.4 = 1.12 is over 1, so each bar stands at its full shape.
    EXPECT_EQ(model.barHeights(), (QList<qreal>{6, 12, 18, 10, 16, 8, 14, 20, 10, 6, 12}));
    model.setLevel(0.8f);
    EXPECT_EQ(changes.size(), 1);
}

// barHeights() is the target and shownBarHeights() is what is drawn. A level changes the target at
// once, and stepWaveform() then moves the drawn bars by the time passed on the model's clock,
// arriving after 80 ms. The test calls the steps itself instead of waiting for the frame timer.
TEST(Waveform, BarsEaseLinearlyToEachNewLevelAndThenStandStill) {
    QDateTime now = start;
    // The clock reads the local variable by reference, so moving "now" moves the model's time. The
    // variable is declared first because it must outlive the model.
    PillModel model([&now] { return now; });
    model.setState(states::listening(start));
    // Created after the change to listening, so the count at the end covers the steps alone.
    QSignalSpy frames(&model, &PillModel::shownBarHeightsChanged);
    const auto tallest = [&] { return model.shownBarHeights()[7]; }; // shape 20: 5 at silence
    ASSERT_EQ(tallest(), 5);

    model.setLevel(1);
    EXPECT_EQ(tallest(), 5) << "drawn by the next frame, not at once";
    EXPECT_TRUE(model.frameTimer().isActive());
    now = now.addMSecs(40);
    model.stepWaveform();
    // 5 + (20 − 5) × 40/80 = 12.5.
    EXPECT_DOUBLE_EQ(tallest(), 12.5) << "half way after half of 80 ms";
    // A new level half way: the bars set off from where they are.
    model.setLevel(0);
    now = now.addMSecs(40);
    model.stepWaveform();
    // The second ease runs from 12.5 down to 5 with a full 80 ms of its own, so 40 ms in it stands
    // at 12.5 − 7.5 / 2 = 8.75.
    EXPECT_DOUBLE_EQ(tallest(), 8.75);
    now = now.addMSecs(40);
    model.stepWaveform();
    EXPECT_EQ(model.shownBarHeights(), model.barHeights());
    EXPECT_FALSE(model.frameTimer().isActive()) << "no frames once the bars are there";
    // A step after arrival changes nothing and must not signal, which leaves the three steps that
    // moved the bars.
    model.stepWaveform();
    EXPECT_EQ(frames.size(), 3);
}

// With no waveform to animate, the drawn heights jump to the target. Easing here would keep the
// frame timer running for bars that nobody sees.
TEST(Waveform, WithoutTheWaveformOnScreenALevelAppliesAtOnce) {
    PillModel model;
    model.setState(State::transcribing());
    model.setLevel(1);
    EXPECT_EQ(model.shownBarHeights(), model.barHeights());
    EXPECT_FALSE(model.frameTimer().isActive());
}

// Seconds are cut, not rounded (59,999 ms is still 0:59), and minutes run on past the hour (3,600
// s is 60:00). A negative time reads 0:00, and so does a state other than listening, even 65 s
// after the start.
TEST(ElapsedTime, LabelAroundTheMinuteAndOutsideListening) {
    const auto at = [](qint64 ms) { return start.addMSecs(ms); };
    const struct {
        State state;
        QDateTime now;
        const char* label;
    } table[] = {
        {states::listening(start), at(0), "0:00"},
        {states::listening(start), at(999), "0:00"},
        {states::listening(start), at(5'000), "0:05"},
        {states::listening(start), at(59'999), "0:59"},
        {states::listening(start), at(60'000), "1:00"},
        {states::listening(start), at(61'000), "1:01"},
        {states::listening(start), at(65'500), "1:05"},
        {states::listening(start), at(600'000), "10:00"},
        {states::listening(start), at(3'600'000), "60:00"},
        {states::listening(start), at(-3'000), "0:00"}, // a clock set back
        {State::starting(), at(65'000), "0:00"},
        {State::transcribing(), at(65'000), "0:00"},
    };
    for (const auto& row : table)
        EXPECT_EQ(pill::elapsedLabel(row.state, row.now), row.label) << row.now.toString().toStdString();
}

// setState() updates the label itself; after that it moves when refreshClock() is called, here by
// hand in place of the timer. The three changes are 0:59, 1:00 and 1:01.
TEST(ElapsedTime, TheModelReadsTheClockOnEachTickWhileListening) {
    QDateTime now = start.addSecs(59);
    PillModel model([&now] { return now; });
    QSignalSpy changes(&model, &PillModel::elapsedTextChanged);
    model.setState(states::listening(start));
    EXPECT_EQ(model.elapsedText(), "0:59");
    for (const char* label : {"1:00", "1:01"}) {
        now = now.addSecs(1);
        model.refreshClock();
        EXPECT_EQ(model.elapsedText(), label);
    }
    model.refreshClock(); // same second: no change
    // Counted before the next state, since leaving listening sets the label back to 0:00.
    EXPECT_EQ(changes.size(), 3);
    model.setState(State::transcribing());
    EXPECT_EQ(model.elapsedText(), "0:00");
}

// The phase comes from the clock's time since the epoch, in quarter seconds modulo 3, and not from
// when processing began. The test therefore starts on an instant whose phase is 0.
TEST(ProcessingDots, TheBrightDotMovesOnePlaceEveryQuarterSecond) {
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'250); // a multiple of 3 quarters
    EXPECT_EQ(pill::dotsPhase(t0), 0);
    EXPECT_EQ(pill::dotsPhase(t0.addMSecs(249)), 0);
    EXPECT_EQ(pill::dotsPhase(t0.addMSecs(250)), 1);
    EXPECT_EQ(pill::dotsPhase(t0.addMSecs(500)), 2);
    EXPECT_EQ(pill::dotsPhase(t0.addMSecs(750)), 0);

    QDateTime now = t0;
    PillModel model([&now] { return now; });
    model.setState(State::transcribing());
    // The bright dot is followed by 0.6 and then 0.3, wrapping round at the end. The fourth row
    // equals the first because 750 ms is a whole turn.
    const QList<QList<qreal>> phases{{1.0, 0.6, 0.3}, {0.3, 1.0, 0.6}, {0.6, 0.3, 1.0}, {1.0, 0.6, 0.3}};
    for (const auto& opacities : phases) {
        EXPECT_EQ(model.dotOpacities(), opacities);
        now = now.addMSecs(250);
        model.refreshClock();
    }
}

TEST(PillModel, TimersRunOnlyWhileSomethingMoves) {
    PillModel model;
    // The elapsed-time timer comes first in the pair, the dots' timer second.
    const auto timers = [&] {
        return std::pair(model.elapsedTimer().isActive(), model.dotsTimer().isActive());
    };
    model.setLevel(0.5f); // the controller's level is 0 outside listening; a stray one starts nothing
    EXPECT_FALSE(model.frameTimer().isActive());
    EXPECT_EQ(timers(), std::pair(false, false)) << "idle";
    model.setState(State::starting());
    EXPECT_EQ(timers(), std::pair(false, false)) << "starting reads 0:00";
    // This model is given no clock, so listening starts at the present time instead of the fixed
    // one.
    model.setState(states::listening(QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(timers(), std::pair(true, false)) << "listening";
    EXPECT_EQ(model.elapsedTimer().interval(), 500);
    model.setState(State::transcribing());
    EXPECT_EQ(timers(), std::pair(false, true)) << "transcribing";
    // The same quarter second in which the bright dot moves one place, so a tick comes for each
    // phase.
    EXPECT_EQ(model.dotsTimer().interval(), 250);
    // Just the first of these follows a state with a running timer; the others check that a
    // resting state starts none.
    for (const State& resting : {states::done(Outcome::inserted), State::error("x"),
                                     states::learned("a", "b"), State::idle()}) {
        model.setState(resting);
        EXPECT_EQ(timers(), std::pair(false, false));
    }
}

// Walks the enum by number, so it counts on idle being the first case and learned the last. A case
// added after learned needs a new upper bound here.
TEST(PillController, ShownInEveryStateButIdleUnlessTheIdlePillIsOn) {
    for (int p = int(Case::idle); p <= int(Case::learned); ++p) {
        const auto phase = Case(p);
        EXPECT_EQ(PillController::shows(phase, false), phase != Case::idle) << p;
        EXPECT_TRUE(PillController::shows(phase, true)) << p;
    }
}

TEST(PillController, PlacedAtTheBottomCentreOfTheAvailableArea) {
    // Centred across, with 8 left free below: x = (1280 − 360) / 2 = 460 and y = 1024 − 64 − 8 =
    // 952.
    EXPECT_EQ(PillController::placement(QRect(0, 0, 1280, 1024), QSize(360, 64)), QPoint(460, 952));
    // A second screen to the right, with a panel of 40 at its bottom.
    EXPECT_EQ(PillController::placement(QRect(1920, 0, 2560, 1400), QSize(360, 64)), QPoint(3020, 1328));
    // A panel on top moves the area's origin down, not the pill.
    EXPECT_EQ(PillController::placement(QRect(0, 32, 1280, 992), QSize(360, 64)), QPoint(460, 952));
}

// The flag says whether there is a compositor, and the last argument is the shadow's margin.
// Without a compositor the region follows the capsule, whose ends are half circles of radius 36 /
// 2 = 18, so the straight top edge begins at x = 118.
TEST(PillController, WithoutACompositorTheWindowIsCutToTheCapsule) {
    const QRectF capsule(100, 14, 160, 36);
    const QRegion cut = PillController::shape(capsule, false, 10);
    EXPECT_TRUE(cut.contains(QPoint(180, 31))) << "middle";
    EXPECT_TRUE(cut.contains(QPoint(101, 31))) << "left end, at half height";
    // The left round's centre is at (118, 32). This point lies 17 away both across and down, about
    // 24 in all and so beyond the radius of 18.
    EXPECT_FALSE(cut.contains(QPoint(101, 15))) << "outside the rounded corner";
    EXPECT_TRUE(cut.contains(QPoint(118, 14))) << "top edge, where the round begins";
    EXPECT_FALSE(cut.contains(QPoint(99, 31)));
    EXPECT_EQ(cut.boundingRect(), QRect(100, 14, 160, 36));

    // With a compositor the region is a plain rectangle, the capsule grown by 10 on each side: 160
    // + 20 wide and 36 + 20 high.
    const QRegion withShadow = PillController::shape(capsule, true, 10);
    EXPECT_EQ(withShadow, QRegion(QRect(90, 4, 180, 56)));
}

} // namespace
