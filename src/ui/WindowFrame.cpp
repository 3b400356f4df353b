/*
 * Stores a window's frame as a JSON object in a key-value store and puts it back later. keep()
 * ties the parts together: it reads the stored frame, fits it to a screen with placed(), and
 * writes a new one whenever the window hides.
 */
#include "ui/WindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace sorvane::ui {

std::optional<WindowFrame> WindowFrame::read(const core::KeyValueStore& store, const std::string& key) {
    const auto value = store.value(key);
    if (!value || !value->is_object()) return std::nullopt;
    const auto number = [&](const char* name) -> std::optional<int> {
        const auto it = value->find(name);
        // A number such as 120.5, or a text, counts as missing, and the whole frame is then
        // rejected.
        if (it == value->end() || !it->is_number_integer()) return std::nullopt;
        return it->get<int>();
    };
    const auto x = number("x"), y = number("y"), width = number("width"), height = number("height");
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    WindowFrame frame{QRect(*x, *y, *width, *height), {}};
    // The screen is optional; without it the frame still reads, with an empty name.
    if (const auto it = value->find("screen"); it != value->end() && it->is_string())
        frame.screen = QString::fromStdString(it->get<std::string>());
    return frame;
}

void WindowFrame::write(core::KeyValueStore& store, const std::string& key) const {
    store.setValue(key, nlohmann::json{{"x", geometry.x()},
                                       {"y", geometry.y()},
                                       {"width", geometry.width()},
                                       {"height", geometry.height()},
                                       {"screen", screen.toStdString()}});
}

QRect WindowFrame::placed(QRect geometry, QRect available, QSize minimum) {
    // With no usable area there is nothing to fit to.
    if (available.isEmpty()) return geometry;
    // The area wins over the minimum, which also keeps the clamp ranges below from turning
    // negative.
    const int width = std::min(std::max(geometry.width(), minimum.width()), available.width());
    const int height = std::min(std::max(geometry.height(), minimum.height()), available.height());
    // For example, x 1500 with width 1040 in an area from 0 to 1920 becomes 880.
    const int x = std::clamp(geometry.x(), available.left(), available.left() + available.width() - width);
    const int y = std::clamp(geometry.y(), available.top(), available.top() + available.height() - height);
    return {x, y, width, height};
}

WindowFrame WindowFrame::of(const QWindow& window) {
    const QScreen* screen = window.screen();
    return {window.geometry(), screen ? screen->name() : QString()};
}

void WindowFrame::keep(QWindow& window, core::KeyValueStore& store, const std::string& key,
                       QObject* context) {
    if (const auto frame = read(store, key)) {
        QScreen* screen = QGuiApplication::primaryScreen();
        for (QScreen* candidate : QGuiApplication::screens())
            if (candidate->name() == frame->screen) screen = candidate;
        if (screen) {
            window.setScreen(screen);
            window.setGeometry(placed(frame->geometry, screen->availableGeometry(), window.minimumSize()));
        }
    }
    // The window and the store are held by reference, so the store must outlive this connection;
    // the key is copied.
    QObject::connect(&window, &QWindow::visibleChanged, context, [&window, &store, key](bool visible) {
        if (!visible) of(window).write(store, key);
    });
}

} // namespace sorvane::ui
