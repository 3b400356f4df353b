#pragma once
// The correct-last shortcut's recorder: while it records, the global shortcuts are paused and the
// windows hand it every key press; a strong combination that no other shortcut holds becomes the
// setting, a weak or taken one is refused with a beep and a message (recording goes on), Escape cancels,
// Backspace or Delete turns the shortcut off.

#include "app/shortcuts/GlobalShortcuts.h"
#include "app/stores/AppSettings.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <functional>

namespace sorvane::ui {

class ShortcutRecorder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The interface makes the recorder")
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // Why the last combination was refused; empty when none was.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    // The settings and shortcuts must outlive the recorder; beep is the desktop's attention sound.
    ShortcutRecorder(app::AppSettings& settings, app::GlobalShortcuts& shortcuts, std::function<void()> beep,
                     QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    bool recording() const { return recording_; }
    QString problem() const { return problem_; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // A key pressed while recording: the X keysym of the unshifted key, Qt's modifiers and the key's
    // text. Gives whether the recorder took it (every key while recording).
    bool keyPressed(std::uint32_t keysym, Qt::KeyboardModifiers modifiers, const QString& text);

    // Qt's key code as the X keysym of the unshifted key, for letters, digits, F-keys and the keys the
    // recorder names; 0 when unknown.
    static std::uint32_t keysymOf(int key);

signals:
    void recordingChanged();
    void problemChanged();

private:
    void setRecording(bool on);
    void setProblem(QString problem);

    app::AppSettings& settings_;
    app::GlobalShortcuts& shortcuts_;
    std::function<void()> beep_;
    bool recording_ = false;
    QString problem_;
};

} // namespace sorvane::ui
