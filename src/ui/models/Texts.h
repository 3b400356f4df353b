#pragma once
// The texts the views derive from the application's state, in one place so the tests reach them: the
// speech model's one-line status (tray menu, sidebar, onboarding), the tray menu's status line, snippets
// and ages of recent transcripts, the home page's greeting, durations and row dates, and the model
// status texts of the settings page and the onboarding's model row.

#include "core/dictation/DictationState.h"
#include "core/settings/DictationKey.h"
#include "ipc/Messages.h"

#include <QDateTime>
#include <QString>

namespace sorvane::ui::texts {

// What the status line needs of the speech service.
struct SpeechFacts {
    bool ready = false;
    bool restarting = false;
    ipc::ModelStatus status;
};

// "Transcribing…", "Listening…", "Restarting speech engine…", or the model status ("Loading model…",
// "Downloading model… 42%", "Model download paused", "Ready", "Model not available").
QString describe(const SpeechFacts& asr, const core::DictationState& dictation);

// The tray menu's status line: the accessibility warning when it is what needs attention, "Ready — hold
// right Ctrl to talk" while ready and no dictation is under way, else describe().
QString statusLine(const SpeechFacts& asr, const core::DictationState& dictation, bool needsAttention,
                   bool accessibilityGranted, core::DictationKey key, core::DictationKeyMode mode);

// The first five words and "…" for a longer text; the whole text up to five words.
QString snippet(const QString& text);
// "now", "5m", "2h", "3d" for an entry `seconds` old.
QString age(double seconds);
// "“snippet”   age".
QString recentTitle(const QString& text, double seconds);

// "Good morning" (5–11 h), "Good afternoon" (12–17 h), "Good evening".
QString greeting(const QDateTime& now);
// "45s", "59 min", "2h 5m".
QString duration(double seconds);
// The time for today, "Yesterday", the weekday within six days, else "Mar 4".
QString when(const QDateTime& date, const QDateTime& now);
// "Hold" or "Tap".
QString holdOrTap(core::DictationKeyMode mode);
// The home page's subtitle: "Hold right Ctrl anywhere to dictate. Audio never leaves this computer."
QString homeSubtitle(core::DictationKey key, core::DictationKeyMode mode);

// The settings page's model status: "Loading…", "Downloading 42%", "Download paused at 42%", "Ready ·
// works offline", the error message or "Not available".
QString settingsModelStatus(const ipc::ModelStatus& status);
// The onboarding model row's status and progress.
QString onboardingModelStatus(const ipc::ModelStatus& status, std::uint64_t downloadBytes = 0);
// A size in whole mebibytes, as downloads count them: "141 MB".
QString megabytes(std::uint64_t bytes);
// The downloaded models' row: "36 MB stored on this computer", "None stored on this computer"; nothing
// while the model loads with nothing counted yet (the model row says "Loading…", and "none" would
// read as if it had to be downloaded).
QString storedModels(std::uint64_t bytes, ipc::ModelStatus::State state);
// A download's progress: "42% · 57 of 135 MB" for one of about totalBytes, "42%" when its size is unknown.
QString downloaded(const ipc::ModelStatus& status, std::uint64_t totalBytes);
double onboardingModelProgress(const ipc::ModelStatus& status);
// The practice step's instruction for the key and mode.
QString practiceInstruction(core::DictationKey key, core::DictationKeyMode mode);
// "Nice! 7 words in 3 seconds." for a dictation of that many words and milliseconds.
QString practiceResult(int words, std::int64_t durationMs);

} // namespace sorvane::ui::texts
