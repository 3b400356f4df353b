// sorvane-atspi-probe: a second accessibility client for the insertion tests and benchmarks, written
// straight on libatspi (apart from the code under test). It finds the focused element of a process by
// walking its tree and reads or edits it.
//
//   sorvane-atspi-probe text PID          prints {"text": …, "role": …, "name": …} of the focused element
//   sorvane-atspi-probe caret PID OFFSET  moves the caret (-1: to the end)
//   sorvane-atspi-probe edit PID FROM TO  replaces the first FROM in the focused text with TO, as a user
//   sorvane-atspi-probe clear PID         empties the focused field
//   sorvane-atspi-probe wait PID NEEDLE   prints "ready", then polls the focused element until its text
//                                         contains NEEDLE and prints the CLOCK_MONOTONIC time in ns
//   sorvane-atspi-probe wait-text PID     the same, until the focused element holds any text at all
//   sorvane-atspi-probe press PID NAME    runs the first action of the showing push button named NAME
//                                         and prints its actions' names
//   sorvane-atspi-probe find PID NAME     whether a push button named NAME is showing
//   sorvane-atspi-probe described PID NEEDLE  whether a showing element's description holds NEEDLE
// Exit status 0 on success, 1 when there is no focused element (or NEEDLE never came within 60 s).
#include <atspi/atspi.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// The focused element. Qt marks a container that holds the focus (a scroll view's panel) as focused too:
// from such a container the search goes on to the focused element inside it.
AtspiAccessible* findFocused(AtspiAccessible* node, int depth) {
    if (!node || depth > 40) return nullptr;
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    if (states) g_object_unref(states);
    bool container = false;
    if (focused) {
        const AtspiRole role = atspi_accessible_get_role(node, nullptr);
        container = role == ATSPI_ROLE_PANEL || role == ATSPI_ROLE_FILLER || role == ATSPI_ROLE_SCROLL_PANE;
        if (!container) return static_cast<AtspiAccessible*>(g_object_ref(node));
    }
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count && i < 200; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        AtspiAccessible* found = findFocused(child, depth + 1);
        if (child) g_object_unref(child);
        if (found) return found;
    }
    return container ? static_cast<AtspiAccessible*>(g_object_ref(node)) : nullptr;
}

AtspiAccessible* focusedOf(guint pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* result = nullptr;
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && !result; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == pid) result = findFocused(app, 0);
        if (app) g_object_unref(app);
    }
    g_object_unref(desktop);
    return result;
}

std::string textOf(AtspiAccessible* element) {
    AtspiText* text = atspi_accessible_get_text_iface(element);
    if (!text) return {};
    const int count = atspi_text_get_character_count(text, nullptr);
    gchar* chars = atspi_text_get_text(text, 0, count, nullptr);
    std::string out = chars ? chars : "";
    g_free(chars);
    g_object_unref(text);
    return out;
}

std::string json(const std::string& s) {
    std::string out = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Offsets of the probe's own edits are in the toolkit's units; the tests edit ASCII stretches only.
bool edit(AtspiAccessible* element, const std::string& from, const std::string& to) {
    const std::string text = textOf(element);
    const auto at = text.find(from);
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(element);
    if (at == std::string::npos || !editable) return false;
    const long start = g_utf8_pointer_to_offset(text.c_str(), text.c_str() + at);
    const long length = g_utf8_strlen(from.c_str(), -1);
    const bool ok =
        atspi_editable_text_delete_text(editable, int(start), int(start + length), nullptr) &&
        atspi_editable_text_insert_text(editable, int(start), to.c_str(), int(to.size()), nullptr);
    g_object_unref(editable);
    return ok;
}

// The first showing element that matches, searched through the whole tree of a process.
template <typename Matches>
AtspiAccessible* elementWhere(AtspiAccessible* node, const Matches& matches, int depth) {
    if (!node || depth > 40) return nullptr;
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states) g_object_unref(states);
    if (depth > 1 && !showing) return nullptr;
    if (matches(node)) return static_cast<AtspiAccessible*>(g_object_ref(node));
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count && i < 200; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        AtspiAccessible* found = elementWhere(child, matches, depth + 1);
        if (child) g_object_unref(child);
        if (found) return found;
    }
    return nullptr;
}

template <typename Matches>
AtspiAccessible* elementOf(guint pid, const Matches& matches) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* element = nullptr;
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && !element; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == pid)
            element = elementWhere(app, matches, 0);
        if (app) g_object_unref(app);
    }
    g_object_unref(desktop);
    return element;
}

AtspiAccessible* buttonOf(guint pid, const std::string& name) {
    return elementOf(pid, [&](AtspiAccessible* node) {
        if (atspi_accessible_get_role(node, nullptr) != ATSPI_ROLE_PUSH_BUTTON) return false;
        gchar* own = atspi_accessible_get_name(node, nullptr);
        const bool same = own && name == own;
        g_free(own);
        return same;
    });
}

// A showing element whose accessible description holds the needle.
AtspiAccessible* describedAs(guint pid, const std::string& needle) {
    return elementOf(pid, [&](AtspiAccessible* node) {
        gchar* description = atspi_accessible_get_description(node, nullptr);
        const bool holds = description && std::string(description).find(needle) != std::string::npos;
        g_free(description);
        return holds;
    });
}

int press(guint pid, const std::string& name) {
    AtspiAccessible* button = buttonOf(pid, name);
    if (!button) return 1;
    AtspiAction* action = atspi_accessible_get_action_iface(button);
    if (!action) return 1;
    const int actions = atspi_action_get_n_actions(action, nullptr);
    for (int i = 0; i < actions; ++i) {
        gchar* actionName = atspi_action_get_action_name(action, i, nullptr);
        std::printf("%s\n", actionName ? actionName : "");
        g_free(actionName);
    }
    const bool done = actions > 0 && atspi_action_do_action(action, 0, nullptr);
    g_object_unref(action);
    g_object_unref(button);
    return done ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sorvane-atspi-probe text|caret|edit|clear|wait PID …\n");
        return 2;
    }
    atspi_init();
    const std::string command = argv[1];
    const auto pid = guint(std::strtoul(argv[2], nullptr, 10));

    if ((command == "wait" && argc == 4) || (command == "wait-text" && argc == 3)) {
        const std::string needle = argc == 4 ? argv[3] : "";
        std::printf("ready\n");
        std::fflush(stdout);
        const long long deadline = monotonicNs() + 60'000'000'000LL;
        AtspiAccessible* element = nullptr;
        while (monotonicNs() < deadline) {
            if (!element) element = focusedOf(pid);
            const std::string text = element ? textOf(element) : std::string();
            if (element && (needle.empty() ? !text.empty() : text.find(needle) != std::string::npos)) {
                std::printf("%lld\n", monotonicNs());
                return 0;
            }
            usleep(200);
        }
        return 1;
    }

    if (command == "press" && argc == 4) return press(pid, argv[3]);
    if ((command == "find" || command == "described") && argc == 4) {
        AtspiAccessible* found = command == "find" ? buttonOf(pid, argv[3]) : describedAs(pid, argv[3]);
        if (found) g_object_unref(found);
        return found ? 0 : 1;
    }

    AtspiAccessible* element = focusedOf(pid);
    if (!element) return 1;
    if (command == "text") {
        gchar* role = atspi_accessible_get_role_name(element, nullptr);
        gchar* name = atspi_accessible_get_name(element, nullptr);
        std::printf("{\"text\":%s,\"role\":%s,\"name\":%s}\n", json(textOf(element)).c_str(),
                    json(role ? role : "").c_str(), json(name ? name : "").c_str());
        g_free(role);
        g_free(name);
        return 0;
    }
    if (command == "caret" && argc == 4) {
        AtspiText* text = atspi_accessible_get_text_iface(element);
        if (!text) return 1;
        int offset = std::atoi(argv[3]);
        if (offset < 0) offset = atspi_text_get_character_count(text, nullptr);
        return atspi_text_set_caret_offset(text, offset, nullptr) ? 0 : 1;
    }
    if (command == "edit" && argc == 5) return edit(element, argv[3], argv[4]) ? 0 : 1;
    if (command == "clear") {
        AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(element);
        return editable && atspi_editable_text_set_text_contents(editable, "", nullptr) ? 0 : 1;
    }
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
