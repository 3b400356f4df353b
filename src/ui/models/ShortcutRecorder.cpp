/*
 * Records the correct-last shortcut from key presses. start pauses the global shortcuts, so that
 * their combinations reach the recorder instead of acting, and each press then goes through
 * keyPressed, whose result tells the caller whether the key was used up. Recording ends with Esc,
 * with Backspace or Delete, or with an accepted combination; a refused one leaves it running with
 * a problem text. keysymOf turns Qt keys into the keysyms keyPressed takes.
 */
#include "ui/models/ShortcutRecorder.h"

#include "platform/KeyTable.h"

namespace sorvane::ui {

ShortcutRecorder::ShortcutRecorder(app::AppSettings& settings, app::GlobalShortcuts& shortcuts,
                                   std::function<void()> beep, QObject* parent)
    : QObject(parent), settings_(settings), shortcuts_(shortcuts), beep_(std::move(beep)) {}

ShortcutRecorder::~ShortcutRecorder() {
    // Lifts the pause if the recorder goes away in the middle of a recording.
    stop();
}

void ShortcutRecorder::setRecording(bool on) {
    // The flag and the pause change only here, so they stay in step, and a stop without a
    // recording leaves the shortcuts alone.
    if (on == recording_) return;
    recording_ = on;
    shortcuts_.setPaused(on);
    emit recordingChanged();
}

void ShortcutRecorder::setProblem(QString problem) {
    if (problem == problem_) return;
    problem_ = std::move(problem);
    emit problemChanged();
}

void ShortcutRecorder::start() {
    if (recording_) return;
    setProblem({});
    setRecording(true);
}

void ShortcutRecorder::stop() {
    // The problem text is kept; start clears it.
    setRecording(false);
}

bool ShortcutRecorder::keyPressed(std::uint32_t keysym, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (!recording_) return false;
    std::uint32_t bits = 0;
    if (modifiers & Qt::ControlModifier) bits |= core::ModifierBits::control;
    if (modifiers & Qt::AltModifier) bits |= core::ModifierBits::option;
    if (modifiers & Qt::ShiftModifier) bits |= core::ModifierBits::shift;
    if (modifiers & Qt::MetaModifier) bits |= core::ModifierBits::command;
    const auto code = platform::KeyTable::keyCode(keysym);
    // Esc counts only without modifiers; with one it is checked as a shortcut like other keys.
    if (bits == 0 && code == core::KeyCodes::escape) {
        stop();
        return true;
    }
    if (bits == 0 && (code == core::KeyCodes::deleteBackward || code == core::KeyCodes::deleteForward)) {
        settings_.setCorrectShortcut(std::nullopt);
        setProblem({});
        stop();
        return true;
    }
    if (!code) return true; // a modifier alone, or a key no shortcut can use: keep listening
    // Control combinations can deliver a control character as text, such as U+0001 for Ctrl+A.
    // That is no name to show, so keyName then gets the key code alone.
    const std::optional<std::string> character =
        text.isEmpty() || text.at(0).isSpace() || text.at(0).category() == QChar::Other_Control
            ? std::nullopt
            : std::optional(text.toLower().toStdString());
    const core::RecordedShortcut shortcut(*code, bits, core::RecordedShortcut::keyName(*code, character));
    const auto problem = shortcut.problem({{"Start/stop dictation", settings_.toggleShortcut()},
                                           {"Paste last transcript", settings_.pasteShortcut()}});
    if (problem) {
        setProblem(QString::fromStdString(*problem));
        if (beep_) beep_();
        return true;
    }
    setProblem({});
    // Stored before stop, so the new shortcut is already set when the pause ends.
    settings_.setCorrectShortcut(shortcut);
    stop();
    return true;
}

std::uint32_t ShortcutRecorder::keysymOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::uint32_t('a' + (key - Qt::Key_A));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space) return std::uint32_t(key);
    // The function keys are consecutive in both numberings: F5 is 0xFFBE + 4 = 0xFFC2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 0xFFBE + std::uint32_t(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return 0xFF1B;
    case Qt::Key_Backspace:
        return 0xFF08;
    case Qt::Key_Delete:
        return 0xFFFF;
    case Qt::Key_Return:
        return 0xFF0D;
    case Qt::Key_Tab:
        return 0xFF09;
    default:
        // Stands for a key without a keysym here.
        return 0;
    }
}

} // namespace sorvane::ui
