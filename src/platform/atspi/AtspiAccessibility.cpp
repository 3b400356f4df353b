/*
 * Finds the focused element by walking the applications listed on the accessibility bus, and wraps
 * it in an object that reads and edits its text. Offsets are the delicate part: callers get ranges
 * in UTF-16 units, while the toolkit may count code points, so selectedRange() converts and
 * replaceSelection() stays in the toolkit's own offsets throughout. Failed bus calls mostly end as
 * none, null or false, so a program that does not answer looks like one without the element.
 */
#include "platform/atspi/AtspiAccessibility.h"

#include "platform/atspi/AtspiTree.h"

#include <algorithm>
#include <atspi/atspi.h>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace sorvane::platform {

using namespace atspi;

namespace {

// Counts a surrogate pair once and a lone surrogate once: "a" followed by an emoji has size 3 and
// gives 2.
std::int32_t codePoints(const QString& s) {
    std::int32_t n = 0;
    for (qsizetype i = 0; i < s.size(); ++i, ++n)
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
    return n;
}

// The UTF-16 offset of the code-point offset chars in s; offsets past the end keep counting past it.
std::int32_t unitsOf(const QString& s, std::int32_t chars) {
    // For an emoji followed by "b" (three units), chars 1 gives 2; chars 3 runs out of text at i =
    // 3 with one left over and gives 4.
    qsizetype i = 0;
    for (; chars > 0 && i < s.size(); --chars, ++i)
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
    return std::int32_t(i) + chars;
}

class AtspiElement : public AccessibleElement {
public:
    // Takes a reference of its own, so the caller's may be dropped as soon as the element exists.
    explicit AtspiElement(AtspiAccessible* accessible)
        : accessible_(static_cast<AtspiAccessible*>(g_object_ref(accessible))) {}

    AtspiAccessible* raw() const { return accessible_.get(); }

    AccessibleRole role() override {
        Error error;
        switch (atspi_accessible_get_role(raw(), &error)) {
        case ATSPI_ROLE_ENTRY:
        case ATSPI_ROLE_EDITBAR:
            return AccessibleRole::entry;
        case ATSPI_ROLE_TEXT:
            return AccessibleRole::text;
        case ATSPI_ROLE_COMBO_BOX:
            return AccessibleRole::comboBox;
        case ATSPI_ROLE_PASSWORD_TEXT:
            return AccessibleRole::passwordText;
        case ATSPI_ROLE_DOCUMENT_WEB:
            return AccessibleRole::documentWeb;
        case ATSPI_ROLE_TERMINAL:
            return AccessibleRole::terminal;
        default:
            return AccessibleRole::other;
        }
    }

    bool isEditable() override { return hasState(raw(), ATSPI_STATE_EDITABLE); }

    // Tells whether the element offers the text interface, not whether it holds any characters; an
    // empty field still counts.
    bool hasText() override { return Ref<AtspiText>(atspi_accessible_get_text_iface(raw())) != nullptr; }

    std::optional<QString> text() override {
        Ref<AtspiText> text(atspi_accessible_get_text_iface(raw()));
        if (!text) return std::nullopt;
        return read(text.get());
    }

    // None means there is no text interface or the bus call failed; a bare caret is a range of
    // length 0.
    std::optional<TextRange> selectedRange() override {
        Ref<AtspiText> text(atspi_accessible_get_text_iface(raw()));
        if (!text) return std::nullopt;
        const auto raw = rawSelection(text.get());
        if (!raw) return std::nullopt;
        if (countsUnits()) return raw;
        const auto value = read(text.get());
        if (!value) return std::nullopt;
        // Both ends are converted, because the length in units depends on what is selected. In
        // emoji, "b", emoji, the raw range 1 + 2 starts at unit 2 and ends at unit 5, so its
        // length becomes 3.
        const std::int32_t start = unitsOf(*value, raw->location);
        return TextRange{start, unitsOf(*value, raw->location + raw->length) - start};
    }

    // Deletes the selection, inserts at its start, then places the caret. These are separate calls
    // to the other program, so false can also come after the deletion has been done.
    bool replaceSelection(const QString& value) override {
        Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(raw()));
        Ref<AtspiText> text(atspi_accessible_get_text_iface(raw()));
        if (!editable || !text) return false;
        const auto range = rawSelection(text.get());
        if (!range) return false;
        if (range->length > 0) {
            Error error;
            if (!atspi_editable_text_delete_text(editable.get(), range->location,
                                                 range->location + range->length, &error) ||
                error)
                return false;
        }
        // The insertion takes its length in UTF-8 bytes, but the caret moves in the toolkit's
        // units: one emoji is 4 bytes, yet advances the caret by 2 in Qt and by 1 elsewhere.
        const QByteArray utf8 = value.toUtf8();
        Error error;
        if (!atspi_editable_text_insert_text(editable.get(), range->location, utf8.constData(),
                                             int(utf8.size()), &error) ||
            error)
            return false;
        // Toolkits differ in where they leave the caret after an inserted text; typing leaves it after.
        const std::int32_t length = countsUnits() ? std::int32_t(value.size()) : codePoints(value);
        // The text is already in place here, so a caret that cannot be moved does not turn the
        // result into false.
        Error ignored;
        atspi_text_set_caret_offset(text.get(), range->location + length, &ignored);
        return true;
    }

    ElementPtr parent() override {
        Error error;
        Ref<AtspiAccessible> parent(atspi_accessible_get_parent(raw(), &error));
        if (error || !parent) return nullptr;
        return std::make_shared<AtspiElement>(parent.get());
    }

    // Two wrappers can stand for one element, so differing pointers are not enough to tell
    // elements apart. An object path is unique only within its bus connection, hence the bus name
    // is compared too; if either is missing, the elements count as different.
    bool sameAs(const AccessibleElement& other) const override {
        const auto* that = dynamic_cast<const AtspiElement*>(&other);
        if (!that) return false;
        if (that->raw() == raw()) return true;
        const AtspiObject* a = ATSPI_OBJECT(raw());
        const AtspiObject* b = ATSPI_OBJECT(that->raw());
        return a->app && b->app && a->path && b->path && std::strcmp(a->path, b->path) == 0 &&
               a->app->bus_name && b->app->bus_name && std::strcmp(a->app->bus_name, b->app->bus_name) == 0;
    }

private:
    // Qt's bridge counts offsets in UTF-16 units; AT-SPI and every other toolkit in code points.
    bool countsUnits() {
        // Asked once per element, and a failed query is remembered as well: such an element is
        // treated as counting code points from then on.
        if (!toolkitKnown_) {
            // The toolkit is a property of the program's root element (Qt answers it nowhere else).
            Error appError;
            Ref<AtspiAccessible> application(atspi_accessible_get_application(raw(), &appError));
            Error error;
            std::unique_ptr<gchar, GFree> name(
                application ? atspi_accessible_get_toolkit_name(application.get(), &error) : nullptr);
            unitsToolkit_ = !appError && !error && name && std::strcmp(name.get(), "Qt") == 0;
            toolkitKnown_ = true;
        }
        return unitsToolkit_;
    }

    // A failed count, a negative count and a missing string all give none, so callers can tell a
    // failed read from an empty text.
    static std::optional<QString> read(AtspiText* text) {
        Error countError;
        const gint count = atspi_text_get_character_count(text, &countError);
        if (countError || count < 0) return std::nullopt;
        Error error;
        std::unique_ptr<gchar, GFree> chars(atspi_text_get_text(text, 0, count, &error));
        if (error || !chars) return std::nullopt;
        return QString::fromUtf8(chars.get());
    }

    // The first selection, else the caret, in the toolkit's own offsets.
    static std::optional<TextRange> rawSelection(AtspiText* text) {
        Error countError;
        const gint selections = atspi_text_get_n_selections(text, &countError);
        // An unusable selection does not end the search; control falls through to the caret below.
        if (!countError && selections > 0) {
            Error error;
            std::unique_ptr<AtspiRange, GFree> range(atspi_text_get_selection(text, 0, &error));
            if (!error && range && range->start_offset >= 0 && range->end_offset >= 0) {
                // The ends may arrive reversed: 7 and 3 become location 3, length 4. The two names
                // refer into range, so they must be used while it is alive.
                const auto [from, to] = std::minmax(range->start_offset, range->end_offset);
                return TextRange{from, to - from};
            }
        }
        Error error;
        const gint caret = atspi_text_get_caret_offset(text, &error);
        if (error || caret < 0) return std::nullopt;
        return TextRange{caret, 0};
    }

    Ref<AtspiAccessible> accessible_;
    // Set by the first countsUnits() call; until then unitsToolkit_ has no meaning.
    bool toolkitKnown_ = false;
    bool unitsToolkit_ = false;
};

} // namespace

AtspiAccessibility::AtspiAccessibility() {
    // 0: connected now; 1: already connected by someone else in this process.
    available_ = atspi_init() <= 1;
}

// Null stays null, so a lookup's result can be passed on unchecked.
ElementPtr AtspiAccessibility::wrap(AtspiAccessible* accessible) {
    if (!accessible) return nullptr;
    return std::make_shared<AtspiElement>(accessible);
}

// Works in two passes. The first searches the programs whose process id is pid and collects the
// rest; the second searches the rest, and only those with an active window. Without a pid every
// usable program lands in the second pass.
ElementPtr AtspiAccessibility::focusedElement(std::optional<std::int64_t> pid) {
    if (!available_) return nullptr;
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    const auto self = static_cast<std::int64_t>(::getpid());
    Error error;
    const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
    if (error) return nullptr;
    std::vector<Ref<AtspiAccessible>> others;
    bool pidOnBus = false;
    for (gint i = 0; i < count; ++i) {
        Error childError;
        Ref<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), i, &childError));
        // One program that fails to answer is passed over, so it does not spoil the search of the
        // others.
        if (childError || !application) continue;
        Error pidError;
        const auto owner =
            static_cast<std::int64_t>(atspi_accessible_get_process_id(application.get(), &pidError));
        // Our own tree is answered by this very thread, which is busy asking.
        if (pidError || owner == self) continue;
        if (pid && owner == *pid) {
            pidOnBus = true;
            // The requested program is searched without asking for an active window. If it has no
            // focus, the loop goes on, as another bus entry may carry the same process id.
            if (auto focus = focusIn(application.get())) return wrap(focus.get());
        } else {
            others.push_back(std::move(application));
        }
    }
    // A program on the bus without a focused element has none; another program's focus is not its.
    if (pidOnBus) return nullptr;
    for (const auto& application : others)
        if (hasActiveWindow(application.get()))
            if (auto focus = focusIn(application.get())) return wrap(focus.get());
    return nullptr;
}

// True as soon as an application with this process id is listed on the bus; its elements are not
// looked at. Unlike focusedElement(), it does not leave out our own process.
bool AtspiAccessibility::hasTree(std::int64_t pid) {
    if (!available_) return false;
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return false;
    Error error;
    const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
    for (gint i = 0; !error && i < count; ++i) {
        Error childError, pidError;
        Ref<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), i, &childError));
        if (childError || !application) continue;
        // The error is checked along with the number, so a value returned by a failed call cannot
        // pass for a match.
        if (static_cast<std::int64_t>(atspi_accessible_get_process_id(application.get(), &pidError)) == pid &&
            !pidError)
            return true;
    }
    return false;
}

} // namespace sorvane::platform
