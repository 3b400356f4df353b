/*
 * Builds the interface's wording from values passed in, without keeping state; apart from the
 * locale, a result depends only on the arguments. Larger texts are put together from smaller ones:
 * the tray line falls back to the general status, and the onboarding row reuses the download
 * amount, which reuses the percentage. Times are passed in as well, so a caller decides what
 * counts as now.
 */
#include "ui/models/Texts.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace sorvane::ui::texts {

namespace {

// The length is passed along because a string_view need not end in a zero byte; the result is a
// copy that outlives the view.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

using Case = core::DictationState::Case;
using State = ipc::ModelStatus::State;

QString percentText(const ipc::ModelStatus& status) {
    return QString::number(status.percent()) + u'%';
}

} // namespace

// Divides by 1024 twice and rounds to the nearest whole: 148,000,000 bytes are 141.14 mebibytes
// and give "141 MB".
QString megabytes(std::uint64_t bytes) {
    return QString::number(std::lround(double(bytes) / (1024.0 * 1024.0))) + QStringLiteral(" MB");
}

QString storedModels(std::uint64_t bytes, ipc::ModelStatus::State state) {
    if (bytes == 0)
        return state == ipc::ModelStatus::State::loading ? QString()
                                                         : QStringLiteral("None stored on this computer");
    // Less than half a mebibyte is still something stored.
    return megabytes(std::max<std::uint64_t>(bytes, 1024 * 1024)) +
           QStringLiteral(" stored on this computer");
}

// The amount is worked out from the progress fraction, not from counted bytes: 0.42 of 135 MB is
// 56.7 and shows as 57. The total is rounded only for display, after the multiplication has used
// its exact value. Missing progress counts as 0.
QString downloaded(const ipc::ModelStatus& status, std::uint64_t totalBytes) {
    QString text = percentText(status);
    if (totalBytes > 0) {
        const double mb = double(totalBytes) / (1024.0 * 1024.0);
        text += QStringLiteral(" · %1 of %2 MB")
                    .arg(std::lround(status.progress.value_or(0) * mb))
                    .arg(std::lround(mb));
    }
    return text;
}

// The order is the priority: a dictation under way hides the engine's state, and a restart hides
// the model's. Starting already reads as listening.
QString describe(const SpeechFacts& asr, const core::DictationState& dictation) {
    if (dictation.which == Case::transcribing) return QStringLiteral("Transcribing…");
    if (dictation.which == Case::starting || dictation.which == Case::listening)
        return QStringLiteral("Listening…");
    if (asr.restarting) return QStringLiteral("Restarting speech engine…");
    switch (asr.status.state) {
    case State::loading:
        return QStringLiteral("Loading model…");
    case State::downloading:
        return QStringLiteral("Downloading model… ") + percentText(asr.status);
    case State::paused:
        return QStringLiteral("Model download paused");
    case State::ready:
        return QStringLiteral("Ready");
    case State::error:
        return QStringLiteral("Model not available");
    }
    // Reached only by a value outside the listed states. The switch has no default label, so a
    // compiler with switch warnings can point out a state added later.
    return {};
}

QString statusLine(const SpeechFacts& asr, const core::DictationState& dictation, bool needsAttention,
                   bool accessibilityGranted, core::DictationKey key, core::DictationKeyMode mode) {
    // Attention needed for another reason, with accessibility granted, does not stop here and gets
    // the ordinary status below.
    if (needsAttention && !accessibilityGranted) return QStringLiteral("Needs Accessibility permission");
    if (asr.ready && !dictation.isActive())
        return QStringLiteral("Ready — ") +
               (mode == core::DictationKeyMode::hold ? QStringLiteral("hold") : QStringLiteral("tap")) +
               u' ' + qs(core::DictationKeys::spoken(key)) + QStringLiteral(" to talk");
    return describe(asr, dictation);
}

// Splits at spaces only, so words joined by a line break count as one. Runs of spaces shrink to
// one in a shortened text, while a text of up to five words comes back untouched.
QString snippet(const QString& text) {
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 6) return text;
    return words.mid(0, 5).join(u' ') + QStringLiteral("…");
}

// Fractions are dropped, never rounded up: 3599.9 seconds are "59m", 3600 are "1h", 86399 are
// "23h" and 86400 are "1d". A negative age, from an entry dated after now, reads "now".
QString age(double seconds) {
    const auto s = static_cast<long long>(seconds);
    if (s < 60) return QStringLiteral("now");
    if (s <= 3599) return QString::number(s / 60) + u'm';
    if (s >= 86400) return QString::number(s / 86400) + u'd';
    return QString::number(s / 3600) + u'h';
}

QString recentTitle(const QString& text, double seconds) {
    return QStringLiteral("“") + snippet(text) + QStringLiteral("”   ") + age(seconds);
}

QString greeting(const QDateTime& now) {
    const int hour = now.time().hour();
    if (hour >= 5 && hour <= 11) return QStringLiteral("Good morning");
    if (hour >= 12 && hour <= 17) return QStringLiteral("Good afternoon");
    // Hours 18 to 23 and 0 to 4 miss both ranges and end here.
    return QStringLiteral("Good evening");
}

// Cuts off the unfinished unit: 59.9 seconds give "59s" and 3599 give "59 min". From 60 minutes on
// it splits into hours and the rest, so 7500 seconds are 125 minutes and give "2h 5m".
QString duration(double seconds) {
    if (seconds < 60) return QString::number(static_cast<long long>(seconds)) + u's';
    const auto minutes = static_cast<long long>(seconds / 60);
    if (minutes > 59) return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
    return QString::number(minutes) + QStringLiteral(" min");
}

// Today and yesterday go by the calendar, not by elapsed hours: an entry from 23:50 reads
// "Yesterday" at 00:10.
QString when(const QDateTime& date, const QDateTime& now) {
    const QDate day = date.date(), today = now.date();
    if (day == today) {
        // The locale's short time, without seconds where its short form has them (the C locale does).
        QString format = QLocale().timeFormat(QLocale::ShortFormat);
        // Turns "HH:mm:ss" into "HH:mm" and "HH.mm.ss" into "HH.mm"; a format without seconds
        // passes unchanged.
        format.remove(QStringLiteral(":ss")).remove(QStringLiteral(".ss"));
        return QLocale().toString(date.time(), format);
    }
    if (day == today.addDays(-1)) return QStringLiteral("Yesterday");
    // Whole days between the two moments.
    const qint64 days = date.secsTo(now) / 86400;
    // A date a full day or more ahead gives a negative count and takes this form too. The C locale
    // keeps the month's name English whatever the user's locale.
    if (days < 0 || days > 6) return QLocale::c().toString(day, QStringLiteral("MMM d"));
    return QLocale().dayName(day.dayOfWeek(), QLocale::LongFormat);
}

QString holdOrTap(core::DictationKeyMode mode) {
    return mode == core::DictationKeyMode::hold ? QStringLiteral("Hold") : QStringLiteral("Tap");
}

QString homeSubtitle(core::DictationKey key, core::DictationKeyMode mode) {
    return holdOrTap(mode) + u' ' + qs(core::DictationKeys::spoken(key)) +
           QStringLiteral(" anywhere to dictate. Audio never leaves this computer.");
}

QString settingsModelStatus(const ipc::ModelStatus& status) {
    switch (status.state) {
    case State::loading:
        return QStringLiteral("Loading…");
    case State::downloading:
        return QStringLiteral("Downloading ") + percentText(status);
    case State::paused:
        return QStringLiteral("Download paused at ") + percentText(status);
    case State::ready:
        return QStringLiteral("Ready · works offline");
    case State::error:
        return status.message ? QString::fromStdString(*status.message) : QStringLiteral("Not available");
    }
    return {};
}

QString onboardingModelStatus(const ipc::ModelStatus& status, std::uint64_t downloadBytes) {
    switch (status.state) {
    case State::loading:
        return QStringLiteral("Preparing…");
    case State::downloading:
        return downloaded(status, downloadBytes);
    case State::paused:
        return QStringLiteral("Paused at ") + downloaded(status, downloadBytes);
    case State::ready:
        // The size comes from the model in the status, not from downloadBytes. One that is absent
        // or not above zero is left out before the cast to unsigned.
        if (status.model && status.model->bytes > 0)
            return QStringLiteral("Ready. ") + megabytes(std::uint64_t(status.model->bytes)) +
                   QStringLiteral(" on this computer.");
        return QStringLiteral("Ready.");
    case State::error:
        return QStringLiteral("Download failed: ") +
               (status.message ? QString::fromStdString(*status.message) : QStringLiteral("unknown error")) +
               QStringLiteral(". Check your connection.");
    }
    return {};
}

// A paused download keeps its fraction, so the bar stays where it stopped; loading and error show
// an empty one.
double onboardingModelProgress(const ipc::ModelStatus& status) {
    switch (status.state) {
    case State::downloading:
    case State::paused:
        return status.progress.value_or(0);
    case State::ready:
        return 1;
    default:
        return 0;
    }
}

QString practiceInstruction(core::DictationKey key, core::DictationKeyMode mode) {
    const QString name = qs(core::DictationKeys::spoken(key));
    if (mode == core::DictationKeyMode::hold)
        return QStringLiteral("Click in the box, hold ") + name +
               QStringLiteral(" and read the sentence below. Release to insert.");
    return QStringLiteral("Click in the box, tap ") + name +
           QStringLiteral(", read the sentence below, then tap ") + name + QStringLiteral(" again.");
}

QString practiceResult(int words, std::int64_t durationMs) {
    // At least one second is shown, even for 200 ms. The plural follows the rounded number: 1499
    // ms give "1 second", 1500 ms give "2 seconds". The 1L matches the long that lround returns,
    // as std::max needs both arguments of one type.
    const long seconds = std::max(1L, std::lround(double(durationMs) / 1000.0));
    return QStringLiteral("Nice! %1 words in %2 second%3.")
        .arg(words)
        .arg(seconds)
        .arg(seconds >= 2 ? "s" : "");
}

} // namespace sorvane::ui::texts
