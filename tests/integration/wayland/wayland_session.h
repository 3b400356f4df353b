#pragma once
// Helpers for tests in the Wayland session (tests/session/run-in-session --wayland): native programs
// started with the toolkits' Wayland backends, the compositor's own view of which window has the focus
// (sway's IPC), the clipboard as a native client sees it (wl-clipboard), and Sorvane's command line.

#include "../desktop_programs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <optional>

namespace sorvane::testing {

// The environment of a program that runs natively on the Wayland display, whatever its toolkit.
inline QProcessEnvironment nativeWayland() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GDK_BACKEND", "wayland");
    env.insert("QT_QPA_PLATFORM", "wayland");
    return env;
}

// sway's node (window) that has the focus, as the compositor sees its tree; none when no window has it.
inline std::optional<QJsonObject> focusedNode(const QJsonObject& node) {
    if (node["focused"].toBool() && node.contains("pid")) return node;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const auto& child : node[children].toArray())
            if (auto found = focusedNode(child.toObject())) return found;
    return std::nullopt;
}
inline std::optional<QJsonObject> focusedWindow() {
    const auto tree = runWithEvents("swaymsg", {"-r", "-t", "get_tree"});
    if (!tree) return std::nullopt;
    return focusedNode(QJsonDocument::fromJson(*tree).object());
}

// Every window of a process in sway's tree, with its "shell" ("xdg_shell" native, "xwayland").
inline QJsonArray windowsOf(qint64 pid, const QJsonObject& node) {
    QJsonArray out;
    if (node["pid"].toInteger() == pid) out.append(node);
    for (const char* children : {"nodes", "floating_nodes"})
        for (const auto& child : node[children].toArray())
            for (const auto& found : windowsOf(pid, child.toObject()))
                out.append(found);
    return out;
}
inline QJsonArray windowsOf(qint64 pid) {
    const auto tree = runWithEvents("swaymsg", {"-r", "-t", "get_tree"});
    return tree ? windowsOf(pid, QJsonDocument::fromJson(*tree).object()) : QJsonArray();
}

// Waits until the compositor has given the program's native window the focus and one of its elements
// has the focus on the accessibility bus.
inline bool waitForNativeFocus(qint64 pid, int timeoutMs = 30000) {
    return QTest::qWaitFor(
        [&] {
            const auto window = focusedWindow();
            return window && (*window)["pid"].toInteger() == pid && (*window)["shell"] == "xdg_shell" &&
                   focusedText(pid).has_value();
        },
        timeoutMs);
}

// The clipboard's text as a native Wayland client reads it; none when it is empty.
inline std::optional<QByteArray> waylandClipboard() {
    return runWithEvents("wl-paste", {"--no-newline"});
}
inline bool setWaylandClipboard(const QString& text) {
    // wl-copy serves the selection from a process of its own, which stays until someone else copies.
    return runWithEvents("wl-copy", {text}).has_value();
}

// `sorvane ARGUMENTS` asking the running instance over the session bus.
inline bool sorvaneCommand(const QStringList& arguments) {
    return runWithEvents(SORVANE_APP_PROGRAM, arguments).has_value();
}

} // namespace sorvane::testing
