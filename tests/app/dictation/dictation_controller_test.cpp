// The dictation controller and the transcript delivery against scripted services: key events and buttons
// through every state, the failures and their texts, the timed displays, and the finishing of a transcript
// into delivered text, history, learning and undo. The stores are real, in scratch folders; time is a clock
// the test moves for the key rules (quick release, chords) and short real timers for the displays.
#include "app/dictation/DictationController.h"
#include "app/dictation/TranscriptDelivery.h"
#include "app/insertion/insertion_fakes.h"
#include "app/stores/store_fixture.h"
#include "support/FakeKeyboard.h"
#include "support/FixedLanguage.h"
#include "support/HistoryLoaded.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

using namespace sorvane;
namespace t = sorvane::testing;
using namespace std::chrono_literals;
using app::DictationController;
using app::DictationKeyMonitor;
using core::InsertionOutcome;
using Case = core::DictationState::Case;
using Event = DictationKeyMonitor::Event;

namespace {

// QCoro runs a task from the call up to its first suspension, so with a delay of zero this is
// finished when it returns and the event loop gets no turn. For a longer delay the timer lives in
// the coroutine's frame until the wait is over.
QCoro::Task<> pause(std::chrono::milliseconds delay) {
    if (delay <= 0ms) co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

// Fields set before a dictation decide how it goes: beginError and finishError make the two calls
// throw, and beginDelay keeps the opening pending. The counters and audioBytes add up over
// successive dictations until a test resets them, so checks either clear them first or compare
// with an earlier value.
struct FakeSpeech : app::SpeechService {
    bool ready = true;
    ipc::ModelStatus status{ipc::ModelStatus::State::ready, 1.0, std::nullopt};
    bool isRestarting = false;
    std::chrono::milliseconds beginDelay{0};
    std::optional<app::ASRError> beginError, finishError;
    QString transcript = QStringLiteral("we deploy the cooper netties cluster today");
    text::SoftBreaks breaks;
    int begins = 0, finishes = 0, cancels = 0;
    std::size_t audioBytes = 0;

    bool isReady() const override { return ready; }
    const ipc::ModelStatus& modelStatus() const override { return status; }
    bool restarting() const override { return isRestarting; }
    QCoro::Task<app::AudioSink> begin() override {
        // Counted before the wait and the possible error, so slow and refused openings count too.
        ++begins;
        auto waiting = pause(beginDelay);
        co_await waiting;
        if (beginError) throw *beginError;
        // The sink keeps a pointer to this fake, which therefore has to outlive whoever holds the
        // sink. It counts bytes and ignores their content: the transcript is fixed and does not
        // depend on the audio.
        co_return [this](std::span<const std::uint8_t> pcm) { audioBytes += pcm.size(); };
    }
    QCoro::Task<QString> finish() override {
        ++finishes;
        if (finishError) throw *finishError;
        // The copy leaves transcript intact for the next finish(); without it a second dictation
        // in the same test would get a moved-from string.
        co_return QString(transcript); // QCoro moves from an lvalue handed to co_return
    }
    void cancel() override { ++cancels; }
    const text::SoftBreaks& lastSoftBreaks() const override { return breaks; }
};

struct FakeInserter : app::Inserter {
    InsertionOutcome outcome = InsertionOutcome::inserted("Editor");
    std::vector<QString> inserted;
    platform::ElementPtr focused;
    QCoro::Task<InsertionOutcome> insert(QString text, text::KeepCasing) override {
        // The text is recorded whatever outcome says, so the size of the list is the number of
        // attempts, not of confirmed insertions.
        inserted.push_back(text);
        co_return outcome;
    }
    platform::ElementPtr focusedElement() override { return focused; }
};

struct FakeSounds : platform::SoundPlayer {
    std::vector<std::string> played;
    void play(const std::string& name) override { played.push_back(name); }
};

const std::optional<std::unordered_set<std::string>>& noWordList() {
    // Static, because the function returns a reference that has to stay valid after the call.
    static const std::optional<std::unordered_set<std::string>> none;
    return none;
}

// Starts unmuted with something playing, so the muting test needs no further setup to see the flag
// change.
struct FakeOutput : core::OutputDevice {
    bool muted = false, playing = true;
    bool isMuted() override { return muted; }
    bool isPlaying() override { return playing; }
    void setMuted(bool m) override { muted = m; }
};

// Members are destroyed from the bottom up: the controller goes before the delivery, and both go
// before the stores and fakes they refer to. A new member that either of them uses belongs above
// them.
class DictationTest : public sorvane::testing::StoreFixture {
protected:
    FakeSpeech speech;
    t::FixedLanguage nl;
    app::HistoryStore history{settings, data.path()};
    app::RulesStore rules{data.path()};
    app::LearnedStore learned{nl, noWordList, data.path()};
    FakeInserter inserter;
    t::FakeWorkspace workspace;
    t::FakeClipboard clipboard;
    FakeSounds sounds;
    // Not owned here: the object belongs to whoever received it from the factory in make(). Null
    // until the factory first runs, and not to be read after the controller is reset.
    FakeOutput* output = nullptr;
    t::FakeKeyboardHook* keyboard = nullptr;
    // Stands still unless a test calls advance(), so the time a key counts as held does not depend
    // on how fast the test runs.
    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<app::TranscriptDelivery> delivery;
    std::unique_ptr<DictationController> controller;
    // What the scripted runs' report counts, from the signals.
    int soundsPlayed = 0, pasteLastCalls = 0;
    QString lastOutcome, lastStyle;

    DictationTest() {
        t::settle(history);
        // With no device chosen, the fake engine takes its format from the source named by
        // defaultName. Without that name it would report a rate and a channel count of zero.
        world.addSource(1, "usb_mic", "USB Microphone");
        world.defaultName = "usb_mic";
        // One rule is enough to show that the rules reach the text: "we deploy the cooper netties
        // cluster today" is to come out as "We deploy the Kubernetes cluster today".
        core::DictionaryEntry kubernetes;
        kubernetes.word = "Kubernetes";
        kubernetes.soundsLike = {"cooper netties"};
        core::TextRules r;
        r.dictionary.push_back(kubernetes);
        rules.setRules(r);
    }

    // Builds a new delivery and controller around the fixture's stores and fakes. Those keep their
    // contents, so a test that calls this in a loop clears the inserted texts and counters itself,
    // while callbacks set on the delivery have to be set again after each call. Settings that
    // should hold from the start are changed before it.
    DictationController& make(DictationController::Timing timing = quick()) {
        auto hook = std::make_unique<t::FakeKeyboardHook>();
        keyboard = hook.get();
        // Replaces whatever clock the caller's timing carries, so that advance() works for every
        // controller built here.
        timing.clock = [this] { return now; };
        // The old controller refers to the old delivery, which the next statement destroys, so the
        // controller has to go first.
        controller.reset();
        delivery = std::make_unique<app::TranscriptDelivery>(app::TranscriptDelivery::Services{
            history, rules, learned, settings, inserter, workspace, clipboard, nl});
        controller = std::make_unique<DictationController>(
            DictationController::Services{speech, *delivery, settings, sounds,
                                          std::make_shared<t::FakeSystem>(world), std::move(hook),
                                          [this] {
                                              // The raw pointer is taken before ownership passes
                                              // on with the return, which leaves the test a way to
                                              // look at the device.
                                              auto o = std::make_unique<FakeOutput>();
                                              output = o.get();
                                              return o;
                                          }},
            timing);
        soundsPlayed = pasteLastCalls = 0;
        QObject::connect(controller.get(), &DictationController::soundPlayed, [this] { ++soundsPlayed; });
        QObject::connect(delivery.get(), &app::TranscriptDelivery::pasteLastRequested,
                         [this] { ++pasteLastCalls; });
        QObject::connect(delivery.get(), &app::TranscriptDelivery::delivered,
                         [this](const app::TranscriptDelivery::Report& report) {
                             lastOutcome = QString::fromStdString(report.outcome.describe());
                             lastStyle = report.style;
                         });
        // Emptied before the connection is made, so that states of an earlier controller cannot
        // satisfy a wait on the new one.
        passed.clear();
        QObject::connect(controller.get(), &DictationController::stateChanged, controller.get(),
                         [this] { passed.push_back(state()); });
        return *controller;
    }

    // Displays short enough to watch them end; the start sound waits long enough not to play in the
    // instant between a press and a quick release.
    static DictationController::Timing quick() {
        // Fields not set here, such as maxLength, keep the defaults of Timing. The 60 ms displays
        // are well below the 150 ms real waits some tests use to see that a display has ended.
        DictationController::Timing t;
        t.startSoundDelay = 150ms;
        t.cancelled = t.nothingHeard = t.notReady = t.error = 60ms;
        t.inserted = t.copied = t.unconfirmed = t.learned = 60ms;
        return t;
    }

    Case state() const { return controller->state().which; }
    // Whether the controller passes through `c` within `ms`; the states it went through are kept, so that
    // a short display is not missed between two looks.
    bool waitFor(Case c, int ms = 3000) {
        // A state counts if it is current or was entered since the last call, so true does not
        // mean the controller is still in it; tests that need that check state() as well. Each
        // call empties the record, even when it fails. If done and idle both went by already,
        // waiting for done succeeds, and waiting for idle then succeeds because it is the current
        // state.
        const auto seen = [&] { return std::find(passed.begin(), passed.end(), c) != passed.end(); };
        const bool reached = state() == c || QTest::qWaitFor(seen, ms);
        passed.clear();
        return reached;
    }
    std::vector<Case> passed;
    // Hands the event straight to the controller, past the keyboard hook, so it is handled during
    // the call, before the event loop runs again.
    void key(Event e) { controller->handle(e); }
    void advance(std::chrono::milliseconds d) { now += d; }
    // Holds the key for a second while audio comes in.
    void holdAndSpeak() {
        key(Event::pressed);
        // A failed assertion leaves this helper but not the calling test, which goes on and fails
        // at its own later checks. Listening has to be reached first, since the fake engine drops
        // audio while it is not running.
        ASSERT_TRUE(waitFor(Case::listening));
        world.engine()->feedSine(0.3, 4096);
        // One second on the test's clock makes the following release a real stop: releases after
        // 100 ms cancel, those after 400 ms deliver. No real time passes.
        advance(1s);
    }
};

} // namespace

TEST_F(DictationTest, HoldSpeakReleaseInsertsTheFinishedTextAndRecordsIt) {
    make();
    holdAndSpeak();
    QTest::qWait(200); // the start sound plays 0.15 s into listening
    key(Event::released);
    ASSERT_TRUE(waitFor(Case::done));
    // Read right after the wait, while the result is still on display; 60 ms later the state
    // returns to idle.
    EXPECT_EQ(controller->state().outcome, InsertionOutcome::inserted("Editor"));
    ASSERT_EQ(inserter.inserted.size(), 1u);
    EXPECT_EQ(inserter.inserted[0], "We deploy the Kubernetes cluster today")
        << "the pipeline ran with the rules";
    EXPECT_EQ(delivery->lastTranscript(), inserter.inserted[0]);
    ASSERT_EQ(history.entries().size(), 1u);
    EXPECT_EQ(history.entries()[0].appName, "Editor");
    EXPECT_GE(history.entries()[0].durationMs, 0);
    EXPECT_GT(speech.audioBytes, 0u);
    // The order shows that the start sound came first and the end sound second. The wait of 200 ms
    // above is what lets the delayed first one play at all.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"tink", "pop"}));
    EXPECT_EQ(soundsPlayed, 2);
    EXPECT_EQ(lastOutcome, "inserted(Editor)");
    EXPECT_EQ(lastStyle, "formal other");
    EXPECT_EQ(controller->recordingDevice(), "USB Microphone");
    EXPECT_FALSE(controller->recorder().isRecording());
    EXPECT_EQ(controller->level(), 0.0f);
    EXPECT_TRUE(waitFor(Case::idle)) << "the result is shown for a while, then idle";
}

// Each row is a script of key events and clock moves, with the state it should end in, the texts
// inserted and the calls of cancel() on the speech service. The last column tells a discarded
// dictation from one that is still running: both insert nothing, but only the discarded one
// cancels. The chord rows lie on either side of the 1.5 s limit, at 1000 and 1600 ms.
TEST_F(DictationTest, KeySequencesEndInTheirStates) {
    struct Step {
        enum { press, release, chord, escape, toggle, wait, later } kind;
        std::chrono::milliseconds amount{0}; // clock advance for later, real wait for wait
    };
    struct Case_ {
        const char* name;
        core::DictationKeyMode mode;
        std::vector<Step> steps;
        Case expected;
        int inserts;
        int cancels;
    } cases[] = {
        {"quick release cancels silently",
         core::DictationKeyMode::hold,
         {{Step::press}, {Step::later, 100ms}, {Step::release}},
         Case::idle,
         0,
         1},
        {"chord within 1.5 s discards",
         core::DictationKeyMode::hold,
         {{Step::press}, {Step::later, 1000ms}, {Step::chord}},
         Case::idle,
         0,
         1},
        {"chord after 1.5 s is ignored",
         core::DictationKeyMode::hold,
         {{Step::press}, {Step::later, 1600ms}, {Step::chord}},
         Case::listening,
         0,
         0},
        {"Escape cancels",
         core::DictationKeyMode::hold,
         {{Step::press}, {Step::later, 1000ms}, {Step::escape}},
         Case::cancelled,
         0,
         1},
        {"toggle: release ignored",
         core::DictationKeyMode::toggle,
         {{Step::press}, {Step::later, 100ms}, {Step::release}},
         Case::listening,
         0,
         0},
        {"toggle: second press stops",
         core::DictationKeyMode::toggle,
         {{Step::press}, {Step::later, 100ms}, {Step::release}, {Step::press}},
         Case::done,
         1,
         0},
        {"toggle from the interface stops",
         core::DictationKeyMode::hold,
         {{Step::toggle}, {Step::later, 50ms}, {Step::toggle}},
         Case::done,
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The inserter and the speech fake survive make(), so the counts of the previous row are
        // cleared by hand.
        inserter.inserted.clear();
        speech.cancels = 0;
        settings.setDictationKeyMode(c.mode);
        make();
        for (const auto& step : c.steps) {
            // Taken before the step, because the same press starts a dictation when none runs and
            // stops it in toggle mode. In "toggle: second press stops" the first press waits for
            // listening and the last one does not.
            const bool wasActive = controller->state().isActive();
            switch (step.kind) {
            case Step::press:
                key(Event::pressed);
                break;
            case Step::release:
                key(Event::released);
                break;
            case Step::chord:
                key(Event::chord);
                break;
            case Step::escape:
                key(Event::escape);
                break;
            case Step::toggle:
                controller->toggle();
                break;
            case Step::later:
                advance(step.amount);
                break;
            case Step::wait:
                QTest::qWait(int(step.amount.count()));
                break;
            }
            // Every step is taken in the state it leads to: a start settles in listening (the microphone
            // check and the opening are asynchronous), a stop in its result.
            if (!wasActive && (step.kind == Step::press || step.kind == Step::toggle)) {
                ASSERT_TRUE(waitFor(Case::listening));
            }
            (void)QTest::qWaitFor([&] { return state() != Case::starting && state() != Case::transcribing; },
                                  2000);
        }
        // A result shown for 60 ms may be over by now; the record of states since listening still
        // contains it.
        EXPECT_TRUE(waitFor(c.expected, 2000)) << "ended in " << controller->stateName().toStdString();
        EXPECT_EQ(int(inserter.inserted.size()), c.inserts);
        EXPECT_EQ(speech.cancels, c.cancels);
        EXPECT_FALSE(controller->recorder().isRecording() && c.expected != Case::listening);
        // Escape is taken from other programs just while a dictation listens; once it has ended,
        // even with "cancelled" on display, the key has to be free again.
        EXPECT_EQ(controller->keyMonitor().isCapturingEscape(), c.expected == Case::listening);
        // Ends a dictation that is still listening, as in the ignored chord, before the next row
        // changes the key mode and the counters.
        controller.reset();
    }
}

TEST_F(DictationTest, AReleaseWhileStartingTakesEffectWhenListeningBegins) {
    // Long enough that the release below is handled while the opening is still pending; the
    // assertion on the starting state confirms it.
    speech.beginDelay = 100ms;
    make();
    // Released after 0.4 s, while the dictation was still opening: it stops once listening begins.
    key(Event::pressed);
    ASSERT_TRUE(waitFor(Case::starting));
    // The hold is measured to the moment of the release, not to the start of listening: 0.4 s
    // counts as a real dictation although nothing was listening yet.
    advance(400ms);
    key(Event::released);
    ASSERT_EQ(state(), Case::starting);
    EXPECT_TRUE(waitFor(Case::done));
    EXPECT_EQ(inserter.inserted.size(), 1u);

    // Released at once: a silent cancel when listening begins. A chord while starting does the same.
    for (const Event second : {Event::released, Event::chord}) {
        waitFor(Case::idle);
        // The first part and the first round of this loop leave their own counts behind, so the
        // check is for one more cancel, not for a total.
        const auto cancels = speech.cancels;
        key(Event::pressed);
        ASSERT_TRUE(waitFor(Case::starting));
        // The clock has not moved since the press, so the hold is zero and the release counts as a
        // quick one.
        key(second);
        // Outlasts the 100 ms opening and leaves time for an unwanted insertion to show up before
        // the counts are checked.
        QTest::qWait(250);
        EXPECT_EQ(state(), Case::idle);
        EXPECT_EQ(speech.cancels, cancels + 1);
        EXPECT_EQ(inserter.inserted.size(), 1u);
    }
}

// A key event that comes while the microphone is asked for or the dictation opened (an XTest tap comes
// within a millisecond) takes effect once listening begins; a second start never runs beside the first.
TEST_F(DictationTest, KeyEventsWhileStartingAreNeverLost) {
    // Four sequences times three gaps give twelve runs. The gap is real time and decides how far
    // the start has come when the second event arrives; with 0 ms the event loop has not run in
    // between. The hold is measured by the test's clock, so a tap stays a tap at every gap.
    enum class Then { release, chord, longRelease, toggle };
    struct Sequence {
        const char* name;
        Then then;
        Case expected;
        int inserts;
    } sequences[] = {
        {"tap", Then::release, Case::idle, 0},
        {"chord", Then::chord, Case::idle, 0},
        {"held 0.4 s by the clock, released", Then::longRelease, Case::done, 1},
        {"a second start from the interface", Then::toggle, Case::listening, 0},
    };
    speech.beginDelay = 30ms; // the opening outlasts every gap: each event comes while starting
    for (const auto& sequence : sequences) {
        for (const auto gap : {0ms, 5ms, 20ms}) {
            SCOPED_TRACE(std::string(sequence.name) + ", gap " + std::to_string(gap.count()) + " ms");
            inserter.inserted.clear();
            // One begin per run is the proof that no second start ran beside the first, so the
            // counter has to start at zero each time.
            speech.begins = speech.cancels = 0;
            make();
            key(Event::pressed);
            if (gap > 0ms) QTest::qWait(int(gap.count()));
            switch (sequence.then) {
            case Then::release:
                key(Event::released);
                break;
            case Then::chord:
                key(Event::chord);
                break;
            case Then::longRelease:
                advance(400ms);
                key(Event::released);
                break;
            case Then::toggle:
                controller->toggle();
                break;
            }
            // Covers what is left of the 30 ms opening and gives a mistaken second start time to
            // reach begin(). A result shown for 60 ms may be over after this, and waitFor still
            // finds it among the states passed.
            QTest::qWait(150);
            EXPECT_TRUE(waitFor(sequence.expected, 2000))
                << "ended in " << controller->stateName().toStdString();
            // A tap or chord also opens the dictation once: the start runs to its end and is then
            // cancelled, which is why the idle runs expect one cancel.
            EXPECT_EQ(speech.begins, 1);
            EXPECT_EQ(int(inserter.inserted.size()), sequence.inserts);
            EXPECT_EQ(controller->recorder().isRecording(), sequence.expected == Case::listening);
            // The level may be anything while listening, but has to be zero once the recording is
            // over.
            EXPECT_TRUE(controller->level() == 0.0f || sequence.expected == Case::listening);
            if (sequence.expected == Case::idle) {
                EXPECT_EQ(speech.cancels, 1);
            }
            controller.reset();
        }
    }
}

// The microphone records from the start: what it hears while the dictation is still opening reaches the
// dictation, in order, ahead of what follows.
TEST_F(DictationTest, AudioFromThePressOnReachesTheDictation) {
    speech.beginDelay = 100ms;
    make();
    // The signal has to come while the state is still starting, and once per dictation; the check
    // inside the handler covers the moment, the counter the number.
    int capturesStarted = 0;
    QObject::connect(controller.get(), &DictationController::captureStarted, [&] {
        ++capturesStarted;
        EXPECT_EQ(state(), Case::starting);
    });
    key(Event::pressed);
    // No engine exists until the controller makes one, hence the null check. Waiting for running
    // matters because audio fed earlier would be dropped by the fake and the test would measure
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.engine() && world.engine()->running; }, 2000))
        << "capture begins before the dictation is open";
    ASSERT_EQ(state(), Case::starting);
    world.engine()->feedSine(0.3, 4800); // 0.1 s at 48 kHz, spoken while starting
    EXPECT_EQ(speech.audioBytes, 0u) << "nothing goes to a dictation that is not open";
    ASSERT_TRUE(waitFor(Case::listening));
    // Taken before more audio is fed, so it holds just what was kept back during the opening. At 2
    // bytes a sample the full 1,600 samples would be 3,200 bytes; the bound of 2,800 allows for
    // 200 samples still in the resampler.
    const auto heldBytes = speech.audioBytes;
    // 0.1 s is 1,600 samples at 16 kHz, less what the resampler still holds.
    EXPECT_GE(heldBytes, 2u * 1400) << "the 0.1 s captured while starting arrives once listening";
    world.engine()->feedSine(0.3, 4800);
    // The event loop does not run between feeding and this check: once listening, audio has to
    // reach the sink within the call that delivers it.
    EXPECT_GT(speech.audioBytes, heldBytes);
    EXPECT_EQ(capturesStarted, 1);
}

// A level the audio thread queued before its recording ended never shows after it.
TEST_F(DictationTest, NoLevelOutlivesItsRecording) {
    make();
    holdAndSpeak();
    // The order is the point of the test: the event loop must not run between this and the cancel,
    // or the level would be applied while the recording still exists and nothing late would be
    // left to arrive.
    world.engine()->feedSine(0.5, 4096); // queued on the main thread, not yet applied
    controller->cancel(DictationController::CancelDisplay::silent);
    // Delivers the queued level now, after the recording has ended; the short wait then catches
    // anything that would arrive through a timer.
    QCoreApplication::sendPostedEvents();
    QTest::qWait(20);
    EXPECT_EQ(controller->level(), 0.0f);
}

// A display lasts its whole time: it outlasts a precise timer started with it at 98 % of its length. A
// timer of Qt's default kind may fire up to 5 % early, to the next round second if one is that near: the
// display starts 35 ms past a second of the monotonic clock, which such a timer would end 35 ms early.
TEST_F(DictationTest, ADisplayEndsOnlyAfterItsTime) {
    auto timing = quick();
    // With a length of 1000 ms, 5 % is 50 ms. A display started 35 ms past a second is due 35 ms
    // past the next one; a coarse timer may move it to the full second, after 965 ms. That is
    // before the reference at 980 ms, so the order of the two entries would be reversed.
    timing.notReady = 1000ms;
    speech.ready = false;
    make(timing);
    std::vector<std::string> order;
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    reference.setSingleShot(true);
    QObject::connect(&reference, &QTimer::timeout, [&] { order.push_back("98 %"); });
    QObject::connect(controller.get(), &DictationController::stateChanged, [&] {
        if (state() == Case::idle) order.push_back("idle");
    });
    // Milliseconds into the current second of the steady clock. The system clock would not do,
    // since its seconds do not line up with those the timers are rounded to.
    const auto fraction = [] {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
    };
    // Polls without sleeping, for up to about a second, as a sleep could overshoot the window of
    // 33 to 37 ms.
    for (auto f = fraction(); f < 33 || f > 37; f = fraction()) {
    }
    controller->toggle(); // not ready: the display starts at once
    // Started after the display, so its 980 ms end a little later than 98 % of the display's time;
    // the remaining margin is just under 20 ms.
    reference.start(980ms);
    ASSERT_EQ(state(), Case::notReady);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 3000));
    EXPECT_EQ(order, (std::vector<std::string>{"98 %", "idle"}));
}

// Each row spoils one condition of an otherwise working setup and names the state and the text the
// user gets. The not-ready rows must not even open a dictation; the error rows leave that open,
// because the failure may come before or after the opening.
TEST_F(DictationTest, AStartThatCannotHappenShowsWhyAndRecordsNothing) {
    struct Setup {
        const char* name;
        std::function<void()> arrange;
        Case expected;
        std::string message;
    } cases[] = {
        {"model downloading",
         [&] {
             speech.ready = false;
             speech.status.state = ipc::ModelStatus::State::downloading;
         },
         Case::notReady, "Downloading model…"},
        {"model failed",
         [&] {
             speech.ready = false;
             speech.status.state = ipc::ModelStatus::State::error;
         },
         Case::notReady, "Speech model unavailable — see Settings"},
        {"engine restarting",
         [&] {
             speech.ready = false;
             speech.status.state = ipc::ModelStatus::State::loading;
             // Differs from the "model loading" row in this flag alone, which shows that a restart
             // takes precedence over the loading message.
             speech.isRestarting = true;
         },
         Case::notReady, "Restarting speech engine…"},
        {"model loading",
         [&] {
             speech.ready = false;
             speech.status.state = ipc::ModelStatus::State::loading;
         },
         Case::notReady, "Model loading…"},
        {"no microphone", [&] { world.removeSource("usb_mic"); }, Case::error, "Microphone access is off"},
        {"speech service busy", [&] { speech.beginError = app::ASRError::busy(); }, Case::error,
         "Still finishing the previous dictation."},
        {"microphone will not start", [&] { world.refuseStarts = 1; }, Case::error, "Access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake drops the errors and flags set by the previous row. The controller that
        // used the old one is already gone at this point, and arrange() has to come after the
        // reset or its changes would be lost.
        speech = FakeSpeech{};
        world.sources.clear();
        world.addSource(1, "usb_mic", "USB Microphone");
        world.defaultName = "usb_mic";
        world.refuseStarts = 0;
        c.arrange();
        make();
        const int begins = speech.begins;
        controller->toggle();
        ASSERT_TRUE(waitFor(c.expected));
        EXPECT_EQ(controller->state().message, c.message);
        EXPECT_FALSE(controller->recorder().isRecording());
        EXPECT_TRUE(waitFor(Case::idle)) << "shown for a while only";
        // Checked after every row, over one shared history, so a single failed start that left an
        // entry would show from then on.
        EXPECT_TRUE(history.entries().empty());
        if (c.expected == Case::notReady) {
            EXPECT_EQ(speech.begins, begins);
        }
        controller.reset();
    }
}

// Blank text and text made of filler words alone, with or without punctuation, count as nothing
// heard. A failing finish() is an error with a message instead. None of these may reach the
// inserter, the history or the text kept for pasting.
TEST_F(DictationTest, TranscriptsThatSayNothingOrFailDeliverNothing) {
    make();
    for (const QString& transcript :
         {QStringLiteral("   "), QStringLiteral("uh, hmm"), QStringLiteral("Um.")}) {
        speech.transcript = transcript;
        holdAndSpeak();
        key(Event::released);
        EXPECT_TRUE(waitFor(Case::nothingHeard)) << transcript.toStdString();
        // The display has to be over before the next round, so that each dictation starts from
        // idle.
        waitFor(Case::idle);
    }
    // The fake throws this from finish(), after the recording has ended normally, so it tests the
    // path from a failed transcription to the display.
    speech.finishError = app::ASRError::workerRestarted();
    holdAndSpeak();
    key(Event::released);
    ASSERT_TRUE(waitFor(Case::error));
    EXPECT_EQ(controller->state().message, DictationController::engineRestarted);
    EXPECT_TRUE(inserter.inserted.empty());
    EXPECT_TRUE(history.entries().empty());
    EXPECT_FALSE(delivery->lastTranscript());
}

TEST_F(DictationTest, DeliveryToTheClipboardOrToThePracticeField) {
    make();
    // No audio is fed here: the fake returns its transcript regardless, and what is tested is
    // where the text goes.
    controller->toggle(DictationController::Destination::clipboard); // copy only
    ASSERT_TRUE(waitFor(Case::listening));
    controller->toggle(DictationController::Destination::clipboard);
    ASSERT_TRUE(waitFor(Case::done));
    EXPECT_EQ(controller->state().outcome, InsertionOutcome::copied());
    EXPECT_EQ(clipboard.text(), "We deploy the Kubernetes cluster today");
    EXPECT_FALSE(clipboard.transient());
    // No program received the text, so the entry carries no program name, unlike an insertion,
    // which records "Editor".
    EXPECT_EQ(history.entries().at(0).appName, std::nullopt);
    EXPECT_TRUE(inserter.inserted.empty());

    // The onboarding's practice field takes the text while its window is visible; no watcher starts.
    std::vector<QString> captured;
    // Set after make(), since these belong to the delivery built there. The target takes the text
    // just while the second callback returns true.
    delivery->captureTarget = [&](const QString& text) { captured.push_back(text); };
    delivery->isCaptureTargetVisible = [] { return true; };
    // Provides a focused element so that the missing watcher below is due to the practice field
    // and not to there being nothing to watch.
    inserter.focused = std::make_shared<t::FakeElement>(QStringLiteral(""), 0);
    key(Event::pressed); // a press clears copy-only
    ASSERT_TRUE(waitFor(Case::listening));
    advance(1s);
    key(Event::released);
    ASSERT_TRUE(waitFor(Case::done));
    EXPECT_EQ(controller->state().outcome, InsertionOutcome::inserted("Sorvane"));
    EXPECT_EQ(captured.size(), 1u);
    EXPECT_FALSE(delivery->watcher().watching());
    // Both the copy and the practice text are recorded, although neither went through the
    // inserter.
    EXPECT_EQ(history.entries().size(), 2u);
}

TEST_F(DictationTest, TheStyleFollowsTheFrontmostProgramsCategory) {
    // Changes a copy and stores it back; the tone is set for the work category alone, so a program
    // of another category would not show it.
    core::StyleSettings style = settings.style();
    style.setTone(text::Tone::casual, core::AppCategory::work);
    settings.setStyle(style);
    workspace.app = platform::FrontmostApplication{"Slack", "com.slack.Slack", 42};
    make();
    holdAndSpeak();
    key(Event::released);
    ASSERT_TRUE(waitFor(Case::done));
    EXPECT_EQ(lastStyle, "casual work");
    // The tone leaves this sentence as it was, so lastStyle above is what shows that another style
    // was chosen; without this frontmost program the first test gets "formal other".
    EXPECT_EQ(inserter.inserted.at(0), "We deploy the Kubernetes cluster today");
}

TEST_F(DictationTest, AResultOnDisplayNeverEndsTheNextDictation) {
    make();
    holdAndSpeak();
    key(Event::released);
    ASSERT_TRUE(waitFor(Case::done));
    key(Event::pressed); // a new dictation replaces the result at once
    ASSERT_TRUE(waitFor(Case::listening));
    // The first result's 60 ms run out during this wait. If its timer were not stopped or ignored,
    // it would set the new dictation to idle.
    QTest::qWait(150); // longer than the result's display
    EXPECT_EQ(state(), Case::listening);
}

TEST_F(DictationTest, LostRecordingsAudioLimitAndMaximumLength) {
    auto timing = quick();
    // Applies to all three dictations below, so the first two have to be ended by their events
    // within 200 ms of real time.
    timing.maxLength = 200ms;
    make(timing);
    holdAndSpeak();
    // Called as the service would call it when its process is lost while recording; no key event
    // is involved.
    speech.onRecordingLost();
    ASSERT_TRUE(waitFor(Case::error));
    EXPECT_EQ(controller->state().message, DictationController::engineRestarted);
    EXPECT_FALSE(controller->recorder().isRecording());

    waitFor(Case::idle);
    holdAndSpeak();
    speech.onAudioLimit(); // stops as if the key went up
    EXPECT_TRUE(waitFor(Case::done));

    waitFor(Case::idle);
    holdAndSpeak();
    // No key event or callback follows the speaking, so the 200 ms limit is all that can end this
    // dictation.
    EXPECT_TRUE(waitFor(Case::done, 2000)) << "the maximum length stops the dictation by itself";
    // The dictations ended by the audio limit and by the maximum length each deliver their text;
    // the lost one adds nothing.
    EXPECT_EQ(inserter.inserted.size(), 2u);
}

TEST_F(DictationTest, SoundsOffAndMutingOtherMedia) {
    settings.setSounds(false);
    settings.setMuteMediaWhileDictating(true);
    make();
    holdAndSpeak();
    // The pointer is set when the controller asks for an output device, so null here would mean
    // that muting was never attempted.
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->muted) << "another program plays: muted while listening";
    // Longer than the 150 ms delay of the start sound: a sound that ignored the setting would have
    // played by the time it is checked.
    QTest::qWait(200);
    key(Event::released);
    ASSERT_TRUE(waitFor(Case::done));
    EXPECT_FALSE(output->muted) << "unmuted when the recording ends";
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(soundsPlayed, 0);
}

TEST_F(DictationTest, PasteLastUsesTheLastTranscriptThenTheNewestHistoryEntry) {
    make();
    delivery->pasteLast();
    EXPECT_TRUE(inserter.inserted.empty()) << "nothing to paste";
    // The request is announced even when there is nothing to paste, which is why the final count
    // below is 3 for two pasted texts.
    EXPECT_EQ(pasteLastCalls, 1);

    // Added before the dictation, so it is the older of the two entries and becomes the newest
    // once the other is removed.
    history.add("an older dictation", 1000, std::nullopt);
    holdAndSpeak();
    key(Event::released);
    ASSERT_TRUE(waitFor(Case::done));
    // A copy, so the comparison below does not depend on what the delivery keeps afterwards.
    const QString last = *delivery->lastTranscript();
    delivery->pasteLast();
    // The paste may finish in a later turn of the event loop. The assertion that follows protects
    // the access to element 1 if it never comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inserter.inserted.size() == 2; }, 1000));
    ASSERT_EQ(inserter.inserted.size(), 2u);
    EXPECT_EQ(inserter.inserted[1], last);

    // Deleting the entry of the last transcript forgets it; the newest remaining entry is pasted.
    history.remove(history.entries().front().id);
    EXPECT_FALSE(delivery->lastTranscript());
    delivery->pasteLast();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inserter.inserted.size() == 3; }, 1000));
    EXPECT_EQ(inserter.inserted.back(), "an older dictation");
    EXPECT_EQ(pasteLastCalls, 3);
}

TEST_F(DictationTest, CorrectionsLearnAnnounceAndUndo) {
    make();
    holdAndSpeak();
    key(Event::released);
    ASSERT_TRUE(waitFor(Case::done));
    // A copy, since the corrections below change the entry in the store while this one keeps the
    // text as delivered.
    const core::HistoryEntry entry = history.entries().front();

    delivery->corrected(entry, QStringLiteral("   "));
    delivery->corrected(entry, QString::fromStdString(entry.text));
    EXPECT_EQ(history.entries().front().text, entry.text) << "empty or unchanged: nothing happens";

    // Rewording is not a misheard word: nothing is learned, but the history takes the edit.
    delivery->corrected(entry, QStringLiteral("We deploy the Kubernetes cluster tomorrow"));
    EXPECT_EQ(history.entries().front().text, "We deploy the Kubernetes cluster tomorrow");
    EXPECT_TRUE(learned.learned().entries.empty());

    // Passes the entry as stored now, with "tomorrow", so that "cluster" to "Kluster" is the one
    // difference. Compared with the first copy, "today" to "tomorrow" would count as a change too.
    // The trailing space of the edit is not kept.
    delivery->corrected(history.entries().front(),
                        QStringLiteral("We deploy the Kubernetes Kluster tomorrow "));
    EXPECT_EQ(history.entries().front().text, "We deploy the Kubernetes Kluster tomorrow");
    EXPECT_EQ(delivery->lastTranscript(), "We deploy the Kubernetes Kluster tomorrow");
    ASSERT_TRUE(waitFor(Case::learned, 500));
    // Copied at once, because the entry belongs to a display that lasts 60 ms and is gone from the
    // state after it.
    const auto learnedEntry = *controller->state().entry;
    EXPECT_EQ(learnedEntry.heard, "cluster");
    EXPECT_EQ(learnedEntry.written, "Kluster");
    ASSERT_EQ(learned.learned().entries.size(), 1u);

    // Undo does two things that are checked separately: it ends the display at once and takes the
    // entry out of the store.
    controller->undoLearned();
    EXPECT_EQ(state(), Case::idle);
    EXPECT_TRUE(learned.learned().entries.empty());

    // A fix in another program while a dictation runs is learned but not announced.
    controller->toggle();
    ASSERT_TRUE(waitFor(Case::listening));
    delivery->fixedInApp(QStringLiteral("meet jon there"), QStringLiteral("meet John there"));
    // The earlier entry was undone, so this one is the pair from the line above; the state check
    // shows that no announcement interrupts the dictation.
    EXPECT_EQ(learned.learned().entries.size(), 1u);
    EXPECT_EQ(state(), Case::listening);

    // With learning off, a correction still updates the history but learns nothing.
    controller->cancel(DictationController::CancelDisplay::silent);
    settings.setLearnFromCorrections(false);
    delivery->corrected(history.entries().front(), QStringLiteral("Something else entirely"));
    EXPECT_EQ(history.entries().front().text, "Something else entirely");
    delivery->fixedInApp(QStringLiteral("see anna"), QStringLiteral("see Anna"));
    // Still the one entry learned during the dictation: neither the edit in the history nor the
    // fix in another program added to it.
    EXPECT_EQ(learned.learned().entries.size(), 1u);
    EXPECT_EQ(state(), Case::idle);
}

TEST_F(DictationTest, TheWatcherStartsOnlyAfterATypedInsertionWithLearningOn) {
    // The element already holds the text the dictation will deliver, as if the insertion had
    // worked; 38 is the length of that text.
    inserter.focused =
        std::make_shared<t::FakeElement>(QStringLiteral("We deploy the Kubernetes cluster today"), 38);
    // practice: the onboarding's practice field is registered, and whether its window shows; a field
    // registered behind a closed window takes nothing and must not keep learning off.
    enum class Practice { none, hidden, showing };
    // Each row changes one condition against the first, which watches. An unconfirmed insertion,
    // learning switched off and a visible practice field each prevent it; a pasted text and a
    // hidden practice field do not.
    for (const auto& [outcome, learning, practice, watches] :
         {std::tuple{InsertionOutcome::inserted("Editor"), true, Practice::none, true},
          std::tuple{InsertionOutcome::pasted("Editor"), true, Practice::none, true},
          std::tuple{InsertionOutcome::unconfirmed("Editor"), true, Practice::none, false},
          std::tuple{InsertionOutcome::inserted("Editor"), false, Practice::none, false},
          std::tuple{InsertionOutcome::inserted("Editor"), true, Practice::hidden, true},
          std::tuple{InsertionOutcome::inserted("Editor"), true, Practice::showing, false}}) {
        inserter.outcome = outcome;
        settings.setLearnFromCorrections(learning);
        // Gives each row a new delivery, so neither a running watcher nor the practice callbacks
        // of an earlier row carry over.
        make();
        QString practiceBox;
        if (practice != Practice::none) {
            delivery->captureTarget = [&](const QString& text) { practiceBox += text; };
            const bool showing = practice == Practice::showing;
            // Captures the flag by value, as the callback is stored in the delivery and outlives
            // this block.
            delivery->isCaptureTargetVisible = [showing] { return showing; };
        }
        holdAndSpeak();
        key(Event::released);
        ASSERT_TRUE(waitFor(Case::done));
        EXPECT_EQ(delivery->watcher().watching(), watches)
            << outcome.describe() << " learning " << learning << " practice " << int(practice);
        // The field gets the text in the showing row alone; when hidden, the text goes to the
        // inserter and the box stays empty.
        EXPECT_EQ(practiceBox.isEmpty(), practice != Practice::showing);
        controller.reset();
    }
}
