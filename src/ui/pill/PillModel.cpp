/*
 * Turns the dictation state, the input level and the clock into the values the pill's view binds
 * to. setState() picks which timer runs and refreshes the clock-driven values before it emits
 * stateChanged; content, icon, colours and text are not stored but derived from state_ on each
 * read. setLevel() gives the bars a new destination, and stepWaveform() moves the drawn heights
 * towards it until the easing ends and the frame timer stops. Time is read through now(), so an
 * injected clock governs both the labels and the easing.
 */
#include "ui/pill/PillModel.h"

#include <algorithm>
#include <cmath>

namespace sorvane::ui {

using Case = core::DictationState::Case;
using Outcome = core::InsertionOutcome::Case;

namespace pill {

// A quarter of the shape remains at level 0, and levels above about 0.71 no longer raise the bar.
// Shape 20 gives 5 at level 0 and 15.5 at level 0.5; shape 6 at level 0 would give 1.5 and is
// lifted to 3.
double barHeight(double shape, double level) {
    return std::max(shape * (std::min(level * 1.4, 1.0) * 0.75 + 0.25), 3.0);
}

QString elapsedLabel(const core::DictationState& state, const QDateTime& now) {
    if (state.which != core::DictationState::Case::listening) return QStringLiteral("0:00");
    const auto since = QDateTime::fromMSecsSinceEpoch(qint64(state.since.unixSeconds() * 1000), Qt::UTC);
    // A clock that reads earlier than the start gives 0. A span of 125.9 s becomes 125 and reads
    // "2:05"; minutes are not carried into hours, so one hour reads "60:00".
    const qint64 seconds = std::max<qint64>(0, since.msecsTo(now) / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int dotsPhase(const QDateTime& now) {
    // Quarter seconds since the epoch; the epoch and the reference date of 2001 are a multiple of three
    // quarter seconds apart, so either gives the same phase.
    const qint64 quarters = now.toMSecsSinceEpoch() * 4 / 1000;
    // The C++ remainder keeps the sign of the dividend, so -1 quarter gives -1 first and 2 after
    // the correction.
    return int(((quarters % 3) + 3) % 3);
}

double dotOpacity(int dot, int phase) {
    static constexpr std::array<double, 3> opacities{1.0, 0.6, 0.3};
    // In phase 1, dot 1 gets 1.0, dot 2 gets 0.6 and dot 0 wraps from -1 to index 2, which is 0.3.
    return opacities[std::size_t(((dot - phase) % 3 + 3) % 3)];
}

} // namespace pill

PillModel::PillModel(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {
    elapsedTimer_.setInterval(500);
    dotsTimer_.setInterval(250);
    connect(&elapsedTimer_, &QTimer::timeout, this, &PillModel::refreshClock);
    connect(&dotsTimer_, &QTimer::timeout, this, &PillModel::refreshClock);
    frameTimer_.setInterval(frameMs);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &PillModel::stepWaveform);
    // level_ is 0 here, so the view starts with the resting heights instead of an empty list.
    shown_ = barHeights();
}

void PillModel::setState(const core::DictationState& state) {
    // An equal state must not reach the timers below, as start() on a running timer begins its
    // interval anew.
    if (state == state_) return;
    state_ = state;
    // Each timeline starts now, and only in the state that shows it.
    if (state_.which == Case::listening)
        elapsedTimer_.start();
    else
        elapsedTimer_.stop();
    if (state_.which == Case::transcribing)
        dotsTimer_.start();
    else
        dotsTimer_.stop();
    // Runs before the signal so that a view reacting to stateChanged already reads the new state's
    // label; leaving listening puts it back to "0:00".
    refreshClock();
    emit stateChanged();
}

PillModel::Content PillModel::content() const {
    switch (state_.which) {
    case Case::idle:
        return IdleBar;
    case Case::starting:
    case Case::listening:
        return Recording;
    case Case::transcribing:
        return Processing;
    default:
        return Message;
    }
}

QString PillModel::icon() const {
    switch (state_.which) {
    case Case::starting:
    case Case::listening:
        return QStringLiteral("mic");
    case Case::done:
        return state_.outcome.kind == Outcome::inserted || state_.outcome.kind == Outcome::pasted
                   ? QStringLiteral("check")
                   : QStringLiteral("copy");
    case Case::learned:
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
    if (state_.which == Case::error) return QStringLiteral("statusDanger");
    if (state_.which == Case::notReady) return QStringLiteral("statusWarning");
    return {};
}

QString PillModel::text() const {
    switch (state_.which) {
    case Case::transcribing:
        return QStringLiteral("Transcribing…");
    case Case::done:
        switch (state_.outcome.kind) {
        case Outcome::inserted:
        case Outcome::pasted:
            return QStringLiteral("Inserted");
        case Outcome::unconfirmed:
            return QStringLiteral("If nothing appeared, press Ctrl+V");
        case Outcome::copied:
            return QStringLiteral("Copied to clipboard");
        }
        return {};
    case Case::nothingHeard:
        return QStringLiteral("Didn't catch that");
    case Case::cancelled:
        return QStringLiteral("Cancelled");
    case Case::error:
    case Case::notReady:
        return QString::fromStdString(state_.message);
    case Case::learned:
        if (!state_.entry) return {};
        return QStringLiteral("Learned: ") + QString::fromStdString(state_.entry->heard) + QStringLiteral(" → ") +
               QString::fromStdString(state_.entry->written);
    default:
        return {};
    }
}

bool PillModel::emphasized() const {
    return state_.which != Case::nothingHeard && state_.which != Case::cancelled;
}

int PillModel::spacing() const {
    switch (content()) {
    case IdleBar:
        return 0;
    case Recording:
        return 12;
    default:
        // The two unemphasized notices have neither an icon nor a status dot, so there is nothing
        // to space from the text.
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
    // Must come before level_ changes, because heightsAt() eases towards the heights of the
    // current level_. A bar halfway from 4 to 12 sets off again from 8, without a jump.
    easeFrom_ = heightsAt(time);
    level_ = level;
    easeStart_ = time;
    // A running timer is left alone: restarting it at each level would postpone the next frame,
    // and levels arriving faster than the frame interval would freeze the bars.
    if (!frameTimer_.isActive()) frameTimer_.start();
    emit levelChanged();
}

QList<qreal> PillModel::heightsAt(qint64 time) const {
    const QList<qreal> target = barHeights();
    // An empty easeFrom_ marks bars at rest; otherwise it has one entry per bar, as it was filled
    // from this function.
    if (easeFrom_.isEmpty()) return target;
    // 20 ms into the 80 ms easing, progress is 0.25. The clamp holds late frames at the target and
    // a clock set back at the start.
    const double progress = std::clamp(double(time - easeStart_) / levelEasingMs, 0.0, 1.0);
    QList<qreal> heights(target.size());
    for (qsizetype i = 0; i < target.size(); ++i)
        heights[i] = easeFrom_[i] + (target[i] - easeFrom_[i]) * progress;
    return heights;
}

void PillModel::stepWaveform() {
    const qint64 time = now().toMSecsSinceEpoch();
    const QList<qreal> shown = heightsAt(time);
    // This frame's heights were taken above, at progress 1, so the final position is still
    // published after the easing is cleared.
    if (time - easeStart_ >= levelEasingMs) {
        easeFrom_.clear();
        frameTimer_.stop();
    }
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
    if (state_.which == Case::transcribing) setDotsPhase(pill::dotsPhase(time));
}

void PillModel::setElapsedText(const QString& text) {
    // The timer fires twice per second while the label changes once, so unchanged text raises no
    // signal.
    if (text == elapsedText_) return;
    elapsedText_ = text;
    emit elapsedTextChanged();
}

void PillModel::setDotsPhase(int phase) {
    if (phase == dotsPhase_) return;
    dotsPhase_ = phase;
    emit dotOpacitiesChanged();
}

} // namespace sorvane::ui
