/*
 * Derives what the pill shows from one PillState, one input level and the clock. setState starts
 * or stops the two redraw timers, refreshes the clock texts and then announces the change; the
 * content, icon, colour and text getters compute their answers from the stored state when asked.
 * The waveform runs apart from that: setLevel records where the bars stand and starts the frame
 * timer, and stepWaveform moves them until they arrive and stops it.
 */
#include "ui/pill/PillModel.h"

#include <algorithm>
#include <cmath>

namespace sorvane::ui {

namespace pill {

double barHeight(double shape, double level) {
    // Silence leaves a quarter of the shape and the level reaches full height at about 0.71. For
    // shape 20 and level 0.5 the result is 20 × (0.7 × 0.75 + 0.25) = 15.5; for shape 6 at level 0
    // it is 1.5, raised to 3.
    return std::max(shape * (std::min(level * 1.4, 1.0) * 0.75 + 0.25), 3.0);
}

QString elapsedLabel(const PillState& state, const QDateTime& now) {
    if (state.phase != DictationPhase::listening || !state.since.isValid()) return QStringLiteral("0:00");
    // A clock that stands before the start counts as 0. 65 seconds give "1:05", and minutes are
    // not carried into hours, so an hour reads "60:00".
    const qint64 seconds = std::max<qint64>(0, state.since.msecsTo(now) / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int dotsPhase(const QDateTime& now) {
    // Quarter seconds since the epoch; the epoch and the reference date of 2001 are a multiple of three
    // quarter seconds apart, so either gives the same phase.
    const qint64 quarters = now.toMSecsSinceEpoch() * 4 / 1000;
    // In C++ the remainder of a negative number is negative or zero; adding 3 keeps the phase in 0
    // to 2 for times before the epoch too.
    return int(((quarters % 3) + 3) % 3);
}

double dotOpacity(int dot, int phase) {
    static constexpr std::array<double, 3> opacities{1.0, 0.6, 0.3};
    // In phase 1 the dots 0, 1 and 2 get 0.3, 1.0 and 0.6: the bright one is the dot whose number
    // equals the phase.
    return opacities[std::size_t(((dot - phase) % 3 + 3) % 3)];
}

} // namespace pill

PillModel::PillModel(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {
    elapsedTimer_.setInterval(500);
    dotsTimer_.setInterval(250);
    connect(&elapsedTimer_, &QTimer::timeout, this, &PillModel::refreshClock);
    connect(&dotsTimer_, &QTimer::timeout, this, &PillModel::refreshClock);
    frameTimer_.setInterval(frameMs);
    // A coarse timer may drift by some percent, which matters for steps this short.
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &PillModel::stepWaveform);
    // The drawn bars start at rest, at the heights for level 0, so the view has a full list before
    // any level arrives.
    shown_ = barHeights();
}

void PillModel::setState(const PillState& state) {
    // An equal state must not restart the timers or make the views read everything again.
    if (state == state_) return;
    state_ = state;
    // Each timeline starts now, and only in the state that shows it.
    if (state_.phase == DictationPhase::listening)
        elapsedTimer_.start();
    else
        elapsedTimer_.stop();
    if (state_.phase == DictationPhase::transcribing)
        dotsTimer_.start();
    else
        dotsTimer_.stop();
    // Runs before the signal, so a view that reacts to the new state already finds the matching
    // time label and dots.
    refreshClock();
    emit stateChanged();
}

PillModel::Content PillModel::content() const {
    switch (state_.phase) {
    case DictationPhase::idle:
        return IdleBar;
    case DictationPhase::starting:
    case DictationPhase::listening:
        return Recording;
    case DictationPhase::transcribing:
        return Processing;
    // The outcomes and notices: done, nothing heard, cancelled, error, not ready and learned.
    default:
        return Message;
    }
}

QString PillModel::icon() const {
    switch (state_.phase) {
    case DictationPhase::starting:
    case DictationPhase::listening:
        return QStringLiteral("mic");
    case DictationPhase::done:
        // The check mark stands for text that was inserted or pasted; the unconfirmed and copied
        // outcomes, where the user may still have to paste, get the copy icon.
        return state_.outcome == InsertOutcome::inserted || state_.outcome == InsertOutcome::pasted
                   ? QStringLiteral("check")
                   : QStringLiteral("copy");
    case DictationPhase::learned:
        return QStringLiteral("book");
    default:
        return {};
    }
}

QString PillModel::iconColor() const {
    if (icon().isEmpty()) return {};
    return icon() == QLatin1String("check") ? QStringLiteral("statusSuccess") : QStringLiteral("iconOnPill");
}

QString PillModel::dotColor() const {
    if (state_.phase == DictationPhase::error) return QStringLiteral("statusDanger");
    if (state_.phase == DictationPhase::notReady) return QStringLiteral("statusWarning");
    return {};
}

QString PillModel::text() const {
    switch (state_.phase) {
    case DictationPhase::transcribing:
        return QStringLiteral("Transcribing…");
    case DictationPhase::done:
        switch (state_.outcome) {
        case InsertOutcome::inserted:
        case InsertOutcome::pasted:
            return QStringLiteral("Inserted");
        case InsertOutcome::unconfirmed:
            return QStringLiteral("If nothing appeared, press Ctrl+V");
        case InsertOutcome::copied:
            return QStringLiteral("Copied to clipboard");
        }
        return {};
    case DictationPhase::nothingHeard:
        return QStringLiteral("Didn't catch that");
    case DictationPhase::cancelled:
        return QStringLiteral("Cancelled");
    case DictationPhase::error:
    case DictationPhase::notReady:
        return state_.message;
    case DictationPhase::learned:
        return QStringLiteral("Learned: ") + state_.heard + QStringLiteral(" → ") + state_.written;
    default:
        return {};
    }
}

bool PillModel::emphasized() const {
    return state_.phase != DictationPhase::nothingHeard && state_.phase != DictationPhase::cancelled;
}

int PillModel::spacing() const {
    switch (content()) {
    case IdleBar:
        return 0;
    case Recording:
        return 12;
    default:
        // Emphasized messages may carry an icon, dot or button and need the gap; the two plain
        // notices are text alone.
        return emphasized() ? 8 : 0;
    }
}

int PillModel::horizontalPadding() const {
    return content() == Recording ? 12 : 16;
}

void PillModel::setLevel(float level) {
    if (level == level_) return;
    if (content() != Recording) {
        // No waveform on screen: nothing to ease.
        level_ = level;
        easeFrom_.clear();
        frameTimer_.stop();
        shown_ = barHeights();
        emit levelChanged();
        emit shownBarHeightsChanged();
        return;
    }
    // A new destination: the bars set off from where they are now (the next frame draws them).
    const qint64 time = now().toMSecsSinceEpoch();
    // Must come before level_ and easeStart_ change, because heightsAt uses both to find where the
    // bars are on their old way. A level that arrives in mid-move thus bends the motion instead of
    // making it jump.
    easeFrom_ = heightsAt(time);
    level_ = level;
    easeStart_ = time;
    if (!frameTimer_.isActive()) frameTimer_.start();
    emit levelChanged();
}

QList<qreal> PillModel::heightsAt(qint64 time) const {
    const QList<qreal> target = barHeights();
    if (easeFrom_.isEmpty()) return target;
    // Clamped at both ends: a clock set back holds the bars at their start, and a late frame does
    // not overshoot. A bar going from 4 to 12 stands at 8 after 40 ms. easeFrom_ has as many
    // entries as the target, as both stem from waveformShape; empty means no move is under way.
    const double progress = std::clamp(double(time - easeStart_) / levelEasingMs, 0.0, 1.0);
    QList<qreal> heights(target.size());
    for (qsizetype i = 0; i < target.size(); ++i)
        heights[i] = easeFrom_[i] + (target[i] - easeFrom_[i]) * progress;
    return heights;
}

void PillModel::stepWaveform() {
    const qint64 time = now().toMSecsSinceEpoch();
    const QList<qreal> shown = heightsAt(time);
    // Frames come every 33 ms, so a move normally ends on the third, at about 99 ms. The heights
    // were taken above with progress 1, so the last frame lands exactly on the target before the
    // timer stops.
    if (time - easeStart_ >= levelEasingMs) {
        easeFrom_.clear();
        frameTimer_.stop();
    }
    // When the new level gives the same heights, as between two levels above 0.72, the views are
    // not told to redraw.
    if (shown == shown_) return;
    shown_ = shown;
    emit shownBarHeightsChanged();
}

QList<qreal> PillModel::barHeights() const {
    QList<qreal> heights;
    heights.reserve(qsizetype(pill::waveformShape.size()));
    for (const double shape : pill::waveformShape)
        heights.append(pill::barHeight(shape, level_));
    return heights;
}

QList<qreal> PillModel::dotOpacities() const {
    return {pill::dotOpacity(0, dotsPhase_), pill::dotOpacity(1, dotsPhase_),
            pill::dotOpacity(2, dotsPhase_)};
}

void PillModel::refreshClock() {
    const QDateTime time = now();
    setElapsedText(pill::elapsedLabel(state_, time));
    // Outside transcribing the phase keeps its last value, while the label above falls back to
    // "0:00" as soon as listening ends.
    if (state_.phase == DictationPhase::transcribing) setDotsPhase(pill::dotsPhase(time));
}

void PillModel::setElapsedText(const QString& text) {
    if (text == elapsedText_) return;
    elapsedText_ = text;
    emit elapsedTextChanged();
}

void PillModel::setDotsPhase(int phase) {
    // The timer ticks as often as the phase advances, so a tick can fall in the same quarter
    // second as the last one and then emits nothing.
    if (phase == dotsPhase_) return;
    dotsPhase_ = phase;
    emit dotOpacitiesChanged();
}

} // namespace sorvane::ui
