#pragma once
// The status pill's view-model: what the pill shows for the dictation's state (the kind of content, its
// icon, colours and text), the waveform's bar heights for the input level, the elapsed-time label and the
// processing dots' phase. The dictation controller feeds it; the pill's buttons come back as signals.

#include "core/dictation/DictationState.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <functional>

namespace sorvane::ui {

namespace pill {

// The waveform's bar heights at full level.
inline constexpr std::array<double, 11> waveformShape{6, 12, 18, 10, 16, 8, 14, 20, 10, 6, 12};
// A bar's height for an input level: max(shape × (min(level × 1.4, 1) × 0.75 + 0.25), 3).
double barHeight(double shape, double level);
// "m:ss" since the start of listening, whole seconds, never negative; "0:00" in any other state.
QString elapsedLabel(const core::DictationState& state, const QDateTime& now);
// Which of the three processing dots is bright: the quarter seconds since the epoch, modulo 3.
int dotsPhase(const QDateTime& now);
// Dot `dot`'s opacity in a phase: [1.0, 0.6, 0.3][(dot − phase + 3) mod 3].
double dotOpacity(int dot, int phase);

} // namespace pill

class PillModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the pill's model")
    Q_PROPERTY(Content content READ content NOTIFY stateChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY stateChanged)
    Q_PROPERTY(QString iconColor READ iconColor NOTIFY stateChanged)
    Q_PROPERTY(QString dotColor READ dotColor NOTIFY stateChanged)
    Q_PROPERTY(QString text READ text NOTIFY stateChanged)
    Q_PROPERTY(bool emphasized READ emphasized NOTIFY stateChanged)
    Q_PROPERTY(bool undoable READ undoable NOTIFY stateChanged)
    Q_PROPERTY(int spacing READ spacing NOTIFY stateChanged)
    Q_PROPERTY(int horizontalPadding READ horizontalPadding NOTIFY stateChanged)
    Q_PROPERTY(float level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(QList<qreal> barHeights READ barHeights NOTIFY levelChanged)
    Q_PROPERTY(QList<qreal> shownBarHeights READ shownBarHeights NOTIFY shownBarHeightsChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
    Q_PROPERTY(QList<qreal> dotOpacities READ dotOpacities NOTIFY dotOpacitiesChanged)

public:
    // What the pill's row holds: the idle bar; the microphone, waveform, timer and stop button; the
    // processing dots and "Transcribing…"; or a message with an optional icon, status dot or Undo button.
    enum Content { IdleBar, Recording, Processing, Message };
    Q_ENUM(Content)

    using Clock = std::function<QDateTime()>;

    // Without a clock the system clock tells the time.
    explicit PillModel(Clock clock = {}, QObject* parent = nullptr);

    const core::DictationState& state() const { return state_; }
    void setState(const core::DictationState& state);

    Content content() const;
    // The IconName raw value shown before the text ("" for none).
    QString icon() const;
    // The theme colours (property names of `Theme`) of that icon and of the status dot ("" for none).
    QString iconColor() const;
    QString dotColor() const;
    QString text() const;
    // Emphasized text is the pill's usual label (PillText); plain text is for the short notices.
    bool emphasized() const;
    bool undoable() const { return state_.which == core::DictationState::Case::learned; }
    int spacing() const;
    int horizontalPadding() const;

    float level() const { return level_; }
    void setLevel(float level);
    // The bar heights for the current level, and the heights drawn now: they move linearly to each new
    // level's heights over 80 ms, one step per frame, and stand still (no frames) once there.
    QList<qreal> barHeights() const;
    QList<qreal> shownBarHeights() const { return shown_; }
    static constexpr int levelEasingMs = 80;
    static constexpr int frameMs = 33;
    QString elapsedText() const { return elapsedText_; }
    QList<qreal> dotOpacities() const;

    // The timers that redraw the elapsed time (every 0.5 s while listening) and the dots (every 0.25 s
    // while transcribing); neither runs in any other state.
    const QTimer& elapsedTimer() const { return elapsedTimer_; }
    const QTimer& dotsTimer() const { return dotsTimer_; }
    // The timer that steps the waveform while its bars move.
    const QTimer& frameTimer() const { return frameTimer_; }
    // Reads the clock again for the elapsed time and the dots (what the timers do).
    void refreshClock();
    // Moves the drawn bars on to where they are now (what the frame timer does).
    void stepWaveform();

    // The pill's buttons.
    Q_INVOKABLE void startDictation() { emit startRequested(); }
    Q_INVOKABLE void stopAndInsert() { emit stopRequested(); }
    Q_INVOKABLE void undoLearned() { emit undoLearnedRequested(); }

signals:
    void stateChanged();
    void levelChanged();
    void shownBarHeightsChanged();
    void elapsedTextChanged();
    void dotOpacitiesChanged();
    void startRequested();
    void stopRequested();
    void undoLearnedRequested();

private:
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }
    void setElapsedText(const QString& text);
    void setDotsPhase(int phase);
    // Where the bars are at a time: on their way from easeFrom_ to the level's heights.
    QList<qreal> heightsAt(qint64 time) const;

    Clock clock_;
    core::DictationState state_;
    float level_ = 0;
    QList<qreal> shown_;
    QList<qreal> easeFrom_;
    qint64 easeStart_ = 0;
    QTimer frameTimer_;
    QString elapsedText_ = QStringLiteral("0:00");
    int dotsPhase_ = 0;
    QTimer elapsedTimer_;
    QTimer dotsTimer_;
};

} // namespace sorvane::ui
