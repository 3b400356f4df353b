#pragma once
// The main window's kept frame: its size and position and the screen it was on, stored in the user
// defaults under the frame's name whenever the window hides, and placed back on the same screen (the
// primary one when that screen is gone), clamped to what the screen offers.

#include "core/settings/KeyValueStore.h"

#include <QRect>
#include <QString>
#include <optional>
#include <string>

class QObject;
class QWindow;

namespace sorvane::ui {

struct WindowFrame {
    QRect geometry; // the window's own area, without the desktop's decorations
    QString screen; // the screen's name ("" when unknown)

    // The stored frame, or none when there is none or it does not read as one.
    static std::optional<WindowFrame> read(const core::KeyValueStore& store, const std::string& key);
    void write(core::KeyValueStore& store, const std::string& key) const;

    // The geometry placed within a screen's available area: the size at least the minimum and at most
    // the area, the position moved just far enough for the whole window to lie inside.
    static QRect placed(QRect geometry, QRect available, QSize minimum);

    // Puts a window back where the frame under the key was (nothing without one), and keeps its frame
    // there each time it hides, for as long as the context lives and stays connected.
    static void keep(QWindow& window, core::KeyValueStore& store, const std::string& key, QObject* context);
    // The window's frame now.
    static WindowFrame of(const QWindow& window);
};

} // namespace sorvane::ui
