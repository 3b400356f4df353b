#include "app/insertion/TextInserter.h"

#include "app/insertion/Utf16.h"
#include "core/dictation/PasteTargets.h"
#include "text/Casing.h"
#include "text/Chars.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <qcoro/qcorotimer.h>
#include <unistd.h>

namespace sorvane::app {

using platform::AccessibleElement;
using platform::AccessibleRole;
using platform::TextRange;

namespace {

bool isBlank(QChar unit) {
    return text::Chars::isWhitespace(unit.unicode());
}

// Waits the full time: the default (coarse) timers may end a second's wait 50 ms early.
QCoro::Task<> sleepFully(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// The last character (grapheme cluster) of s.
icu::UnicodeString lastCharacter(const icu::UnicodeString& s) {
    // Walks forward cluster by cluster and keeps the start of the latest one, so a letter with a
    // combining accent comes back whole. An empty string skips the loop and gives an empty result.
    std::int32_t start = 0;
    for (std::int32_t i = 0; i < s.length(); i = text::Chars::clusterEnd(s, i))
        start = i;
    return icu::UnicodeString(s, start);
}

} // namespace

TextInserter::TextInserter(Platform platform, const text::NaturalLanguage& nl, bool dryRun, Timing timing)
    : platform_(platform), nl_(nl), dryRun_(dryRun), timing_(timing) {}

TextInserter::TextInserter(Platform platform, const text::NaturalLanguage& nl, bool dryRun)
    : TextInserter(platform, nl, dryRun, Timing()) {}

bool TextInserter::dryRunFromEnvironment() {
    return std::getenv("SORVANE_NO_INSERT") != nullptr;
}

void TextInserter::putOnClipboard(const QString& text) {
    platform_.clipboard.setText(text, false);
}

TextInserter::Element TextInserter::focusedElement() {
    const auto front = platform_.workspace.frontmost();
    std::optional<std::int64_t> pid;
    // A pid of 0 counts as unknown and is not passed on.
    if (front && front->pid != 0) pid = front->pid;
    return platform_.accessibility.focusedElement(pid);
}

QCoro::Task<TextInserter::Outcome> TextInserter::insert(QString text, text::KeepCasing keepCasing) {
    if (dryRun_) co_return Outcome::copied();

    const auto front = platform_.workspace.frontmost();
    const std::optional<std::string> app = front ? front->name : std::nullopt;
    const std::string appId = front ? front->appId : std::string();

    if (front && front->pid == static_cast<std::int64_t>(::getpid())) {
        if (platform_.ownField) {
            if (const auto field = platform_.ownField->focusedField()) {
                const QString t = spaced(text, field->text, field->selection, keepCasing);
                if (platform_.ownField->replace(field->selection, t)) co_return Outcome::inserted(app);
            }
        }
        putOnClipboard(text);
        co_return Outcome::copied();
    }

    std::optional<std::int64_t> pid;
    if (front && front->pid != 0) pid = front->pid;
    Element element = platform_.accessibility.focusedElement(pid);
    const bool onBus = pid && platform_.accessibility.hasTree(*pid);
    const bool mayRegainFocus = !element && onBus;
    for (int retry = 0; mayRegainFocus && !element && retry < timing_.focusRetries; ++retry) {
        co_await QCoro::sleepFor(timing_.focusInterval);
        element = platform_.accessibility.focusedElement(pid);
    }
    if (element && element->role() == AccessibleRole::passwordText) {
        putOnClipboard(text);
        co_return Outcome::copied();
    }

    // No window in front and nothing focused: there is nowhere to paste or type — unless the keys go to
    // a native Wayland window, which no X window stands for and which may take them all the same.
    if (!front && !element && !platform_.keys.reachesNativeFocus()) {
        putOnClipboard(text);
        co_return Outcome::copied();
    }

    const Strategy plan = strategy(element, appId, onBus);
    const auto chord = core::PasteTargets::isXTerminal(appId)  ? platform::PasteChord::shiftInsert
                       : core::PasteTargets::isTerminal(appId) ? platform::PasteChord::ctrlShiftV
                                                               : platform::PasteChord::ctrlV;
    switch (plan.kind) {
    case Strategy::Kind::type:
        if (platform_.keys.type(text)) co_return Outcome::pasted(app);
        putOnClipboard(text);
        co_return Outcome::copied();

    case Strategy::Kind::accessibility: {
        const QString t = fittedFor(*plan.element, text, keepCasing);
        auto writing = insertViaAccessibility(t, plan.element);
        const AXInsert result = co_await std::move(writing);
        if (result == AXInsert::inserted) co_return Outcome::inserted(app);
        if (result == AXInsert::unconfirmed) {
            putOnClipboard(text);
            co_return Outcome::unconfirmed(app);
        }
        // Refused: paste the same text instead. A paste the program never took, or a chord that could
        // not even be sent, leaves the (unspaced) text on the clipboard and says so.
        auto pasting = paste(t, nullptr, text, chord);
        const PasteResult pasted = co_await std::move(pasting);
        co_return pasted == PasteResult::pasted ? Outcome::pasted(app) : Outcome::unconfirmed(app);
    }

    case Strategy::Kind::paste: {
        QString t = text;
        std::function<bool()> verify;
        if (plan.element) {
            t = fittedFor(*plan.element, text, keepCasing);
            if (isTextInput(*plan.element)) {
                if (const auto before = plan.element->text()) {
                    verify = [element = plan.element, before = *before, t] {
                        const QString after = element->text().value_or(before);
                        return text::Casing::landed(toIcu(t), toIcu(before), toIcu(after));
                    };
                }
            }
        }
        auto pasting = paste(t, verify, text, chord);
        const PasteResult pasted = co_await std::move(pasting);
        co_return pasted == PasteResult::pasted ? Outcome::pasted(app) : Outcome::unconfirmed(app);
    }
    }
    co_return Outcome::copied();
}

TextInserter::Strategy TextInserter::strategy(const Element& element, std::string_view appId, bool onBus) {
    if (core::PasteTargets::needsPaste(appId)) return Strategy{Strategy::Kind::paste, element};
    if (element && isInWebArea(element)) return Strategy{Strategy::Kind::paste, element};
    if (element && isTextInput(*element)) return Strategy{Strategy::Kind::accessibility, element};
    // No accessible text in a program on the bus (GTK 4 may show none): it may still take a paste,
    // which tells by fetching the text. A program off the bus shows nothing and has no known paste key:
    // its window gets the keys of the text.
    if (element || onBus) return Strategy{Strategy::Kind::paste, element};
    return Strategy{Strategy::Kind::type, nullptr};
}

QString TextInserter::fittedFor(AccessibleElement& element, const QString& text,
                                const text::KeepCasing& keepCasing) const {
    const auto value = element.text();
    if (!value) return text;
    const auto range = element.selectedRange();
    if (!range) return text;
    return spaced(text, *value, *range, keepCasing);
}

QString TextInserter::spaced(const QString& text, const QString& existing, TextRange range,
                             const text::KeepCasing& keepCasing) const {
    const std::int32_t location = range.location;
    const std::int32_t end = range.location + range.length;
    // Text and selection come from separate reads and may not match; a range outside the text
    // would make the indexing below run past the ends.
    if (location < 0 || range.length < 0 || end > existing.size()) return text;

    const icu::UnicodeString before = toIcu(existing.left(location));
    const icu::UnicodeString after = toIcu(existing.mid(end));
    const QString fitted = toQt(text::Casing::fit(toIcu(text), before, after, keepCasing, nl_));
    const icu::UnicodeString prev = lastCharacter(before);

    // At most one separator goes in front, and a list's line break wins over a blank. With the
    // caret at the end of "Hello", a fitted "there" becomes " there" if spaceAfter allows a blank
    // after "o"; at location 0 nothing is added.
    QString result = fitted;
    if (text::Casing::isList(toIcu(fitted)) && !prev.isEmpty() &&
        !text::Chars::isLineBreak(prev.char32At(0))) {
        result = QChar(u'\n') + fitted;
    } else if (location >= 1 && !isBlank(existing[location - 1]) && text::Casing::spaceAfter(prev) &&
               !fitted.isEmpty() && !isBlank(fitted[0])) {
        result = QChar(u' ') + fitted;
    }
    // With the caret before "dog" in "a dog", a fitted "big" becomes "big "; before a comma or at
    // the end of the text nothing is added.
    if (end < existing.size() && !isBlank(existing[end]) && !after.isEmpty()) {
        const UChar32 next = after.char32At(0);
        if ((text::Chars::isLetter(next) || u_isdigit(next)) && !fitted.isEmpty() && !isBlank(fitted.back()))
            result += QChar(u' ');
    }
    return result;
}

QCoro::Task<TextInserter::AXInsert> TextInserter::insertViaAccessibility(QString text, Element element) {
    // Both are read before the write: the old text is what a change is measured against, and the
    // old location is where the new text should appear. Without the old text, the result of
    // replaceSelection alone decides.
    const auto before = element->text();
    const auto range = element->selectedRange();
    const bool written = element->replaceSelection(text);
    if (!before) co_return written ? AXInsert::inserted : AXInsert::refused;

    // A change is not enough when the location is known: the text must stand there. If the field
    // is now too short to hold it, say 6 units for 5 units written at 3, a change alone counts.
    const auto seen = [&] {
        const auto value = element->text();
        if (!value || *value == *before) return false;
        if (!range) return true;
        if (value->size() < range->location + text.size()) return true;
        return value->mid(range->location, text.size()) == text;
    };
    // The first look is immediate, then by default up to 12 more follow 20 ms apart, about a
    // quarter of a second. Text that is seen counts as inserted even if replaceSelection returned
    // false.
    for (int check = 0; check <= timing_.confirmRetries; ++check) {
        if (check > 0) co_await QCoro::sleepFor(timing_.confirmInterval);
        if (seen()) co_return AXInsert::inserted;
    }
    co_return written ? AXInsert::unconfirmed : AXInsert::refused;
}

QCoro::Task<TextInserter::PasteResult> TextInserter::paste(QString text, std::function<bool()> verify,
                                                           QString leave, platform::PasteChord chord) {
    using platform::Selection;
    platform::Clipboard& clipboard = platform_.clipboard;
    platform::KeySynthesizer& keys = platform_.keys;
    // A native Wayland window reads the clipboard through XWayland's bridge. On wlroots desktops (the
    // virtual keyboard's) the bridge takes over the clipboard of a focused X window only, never ours
    // while a native window is focused: there the text is typed, and the clipboard is left alone.
    const bool native = keys.reachesNativeFocus();
    if (native && keys.nativeKeys() == core::NativeKeys::virtualKeyboard) {
        if (keys.type(text)) co_return PasteResult::pasted;
        putOnClipboard(leave);
        co_return PasteResult::notSent;
    }
    // X terminals paste PRIMARY; the clipboard gets the text too, for whatever reads that instead.
    const bool primary = chord == platform::PasteChord::shiftInsert;
    const platform::ClipboardContents saved = clipboard.contents();
    const platform::ClipboardContents savedPrimary =
        primary ? clipboard.contents(Selection::primary) : platform::ClipboardContents{};
    const std::uint64_t askedBefore = clipboard.formatsAsked();
    clipboard.setText(text, true);
    if (primary) clipboard.setText(text, true, Selection::primary);
    const std::uint64_t ours = clipboard.changeCount();
    const std::uint64_t oursPrimary = clipboard.changeCount(Selection::primary);
    const std::uint64_t servedBefore = clipboard.textServed();

    // Puts the user's selections back, or leaves the given text on the clipboard; whatever someone
    // else put on either meanwhile stays there.
    const auto finish = [&](const QString* left) {
        if (clipboard.changeCount() == ours) {
            if (left)
                clipboard.setText(*left, false);
            else
                clipboard.setContents(saved);
        }
        if (primary && clipboard.changeCount(Selection::primary) == oursPrimary)
            clipboard.setContents(savedPrimary, Selection::primary);
    };

    // Elsewhere the bridge offers our text only after asking this program for its formats: keys sent
    // before that would paste what the clipboard held before. Once asked, the compositor gets a moment
    // to take the offer over; never asked, the text is typed instead and the user's clipboard given back.
    if (native) {
        QElapsedTimer bridged;
        bridged.start();
        while (clipboard.formatsAsked() == askedBefore && bridged.elapsed() < timing_.bridgeWait.count())
            co_await sleepFully(timing_.confirmInterval);
        if (clipboard.formatsAsked() == askedBefore) {
            finish(nullptr);
            if (keys.type(text)) co_return PasteResult::pasted;
            putOnClipboard(leave);
            co_return PasteResult::notSent;
        }
        co_await sleepFully(timing_.confirmInterval);
    }
    if (!keys.paste(chord)) {
        finish(&leave);
        co_return PasteResult::notSent;
    }
    // Where the field can be read, the text standing in it ends the wait. Elsewhere the program fetching
    // the text is the sign that it pasted; a program may fetch it more than once for one paste (Chromium
    // asks again for the form it pastes), so the wait ends once no fetch came for pasteSettle.
    bool taken = false, seen = false;
    std::uint64_t served = servedBefore;
    QElapsedTimer waited, quiet;
    waited.start();
    do {
        co_await sleepFully(timing_.confirmInterval);
        if (clipboard.textServed() != served) {
            served = clipboard.textServed();
            taken = true;
            quiet.start();
        }
        seen = verify ? verify() : taken && quiet.elapsed() >= timing_.pasteSettle.count();
    } while (!seen && waited.elapsed() < timing_.pasteWait.count());
    // A program still fetching at the end of the wait took the paste.
    if (!verify && taken) seen = true;

    if (seen) {
        finish(nullptr);
        co_return PasteResult::pasted;
    }
    finish(&leave);
    co_return taken ? PasteResult::notSeen : PasteResult::notTaken;
}

bool TextInserter::isTextInput(AccessibleElement& element) {
    // The role decides where the element does not present itself as editable text, so an entry
    // passes on its role alone.
    if (element.isEditable() && element.hasText()) return true;
    const AccessibleRole role = element.role();
    return role == AccessibleRole::entry || role == AccessibleRole::text || role == AccessibleRole::comboBox;
}

bool TextInserter::isInWebArea(const Element& element) {
    Element e = element;
    // The element itself is the first of the 40 looked at. The limit keeps a very deep or circular
    // parent chain from holding up the main thread.
    for (int looked = 0; e && looked < ancestorLimit; ++looked) {
        if (e->role() == AccessibleRole::documentWeb) return true;
        e = e->parent();
    }
    return false;
}

} // namespace sorvane::app
