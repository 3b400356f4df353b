#include "app/insertion/TextInserter.h"

#include "app/insertion/Utf16.h"
#include "core/dictation/PasteTargets.h"
#include "text/Casing.h"
#include "text/Chars.h"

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
    const bool mayRegainFocus = !element && pid && platform_.accessibility.hasTree(*pid);
    for (int retry = 0; mayRegainFocus && !element && retry < timing_.focusRetries; ++retry) {
        co_await QCoro::sleepFor(timing_.focusInterval);
        element = platform_.accessibility.focusedElement(pid);
    }
    if (element && element->role() == AccessibleRole::passwordText) {
        putOnClipboard(text);
        co_return Outcome::copied();
    }

    const Strategy plan = strategy(element, appId);
    const auto chord = core::PasteTargets::isTerminal(appId) ? platform::PasteChord::ctrlShiftV
                                                             : platform::PasteChord::ctrlV;
    switch (plan.kind) {
    case Strategy::Kind::clipboard:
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
        // Refused: paste the same text instead; what the paste did is not checked, but a chord that
        // could not even be sent leaves the (unspaced) text on the clipboard and says so.
        auto pasting = paste(t, false, nullptr, text, chord);
        const PasteResult pasted = co_await std::move(pasting);
        co_return pasted == PasteResult::notSent ? Outcome::unconfirmed(app) : Outcome::pasted(app);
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
        auto pasting = paste(t, !plan.restoresClipboard, verify, text, chord);
        const PasteResult pasted = co_await std::move(pasting);
        co_return pasted == PasteResult::pasted ? Outcome::pasted(app) : Outcome::unconfirmed(app);
    }
    }
    co_return Outcome::copied();
}

TextInserter::Strategy TextInserter::strategy(const Element& element, std::string_view appId) {
    const auto pasteInto = [](const Element& e) {
        if (!e) return Strategy{Strategy::Kind::paste, nullptr, false};
        if (isTextInput(*e)) return Strategy{Strategy::Kind::paste, e, true};
        return Strategy{Strategy::Kind::paste, e, isEditableWebContent(e)};
    };
    if (core::PasteTargets::needsPaste(appId)) return pasteInto(element);
    if (element && isInWebArea(element)) return pasteInto(element);
    if (element && isTextInput(*element)) return Strategy{Strategy::Kind::accessibility, element, false};
    return Strategy{Strategy::Kind::clipboard, nullptr, false};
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
    if (location < 0 || range.length < 0 || end > existing.size()) return text;

    const icu::UnicodeString before = toIcu(existing.left(location));
    const icu::UnicodeString after = toIcu(existing.mid(end));
    const QString fitted = toQt(text::Casing::fit(toIcu(text), before, after, keepCasing, nl_));
    const icu::UnicodeString prev = lastCharacter(before);

    QString result = fitted;
    if (text::Casing::isList(toIcu(fitted)) && !prev.isEmpty() &&
        !text::Chars::isLineBreak(prev.char32At(0))) {
        result = QChar(u'\n') + fitted;
    } else if (location >= 1 && !isBlank(existing[location - 1]) && text::Casing::spaceAfter(prev) &&
               !fitted.isEmpty() && !isBlank(fitted[0])) {
        result = QChar(u' ') + fitted;
    }
    if (end < existing.size() && !isBlank(existing[end]) && !after.isEmpty()) {
        const UChar32 next = after.char32At(0);
        if ((text::Chars::isLetter(next) || u_isdigit(next)) && !fitted.isEmpty() && !isBlank(fitted.back()))
            result += QChar(u' ');
    }
    return result;
}

QCoro::Task<TextInserter::AXInsert> TextInserter::insertViaAccessibility(QString text, Element element) {
    const auto before = element->text();
    const auto range = element->selectedRange();
    const bool written = element->replaceSelection(text);
    if (!before) co_return written ? AXInsert::inserted : AXInsert::refused;

    const auto seen = [&] {
        const auto value = element->text();
        if (!value || *value == *before) return false;
        if (!range) return true;
        if (value->size() < range->location + text.size()) return true;
        return value->mid(range->location, text.size()) == text;
    };
    for (int check = 0; check <= timing_.confirmRetries; ++check) {
        if (check > 0) co_await QCoro::sleepFor(timing_.confirmInterval);
        if (seen()) co_return AXInsert::inserted;
    }
    co_return written ? AXInsert::unconfirmed : AXInsert::refused;
}

QCoro::Task<TextInserter::PasteResult> TextInserter::paste(QString text, bool keepOnClipboard,
                                                           std::function<bool()> verify,
                                                           std::optional<QString> fallback,
                                                           platform::PasteChord chord) {
    platform::Clipboard& clipboard = platform_.clipboard;
    const platform::ClipboardContents saved = clipboard.contents();
    clipboard.setText(text, true);
    const std::uint64_t ours = clipboard.changeCount();
    if (!platform_.keys.paste(chord)) {
        clipboard.setText(fallback.value_or(text), false);
        co_return PasteResult::notSent;
    }
    co_await sleepFully(timing_.pasteWait);

    if (!verify || verify()) {
        // Whatever someone else put on the clipboard meanwhile stays there.
        if (clipboard.changeCount() == ours) {
            if (keepOnClipboard)
                clipboard.setText(text, false);
            else
                clipboard.setContents(saved);
        }
        co_return PasteResult::pasted;
    }
    clipboard.setText(fallback.value_or(text), false);
    co_return PasteResult::notSeen;
}

bool TextInserter::isTextInput(AccessibleElement& element) {
    if (element.isEditable() && element.hasText()) return true;
    const AccessibleRole role = element.role();
    return role == AccessibleRole::entry || role == AccessibleRole::text || role == AccessibleRole::comboBox;
}

bool TextInserter::isInWebArea(const Element& element) {
    Element e = element;
    for (int looked = 0; e && looked < ancestorLimit; ++looked) {
        if (e->role() == AccessibleRole::documentWeb) return true;
        e = e->parent();
    }
    return false;
}

bool TextInserter::isEditableWebContent(const Element& element) {
    if (element->selectedRange()) return true;
    Element e = element->parent();
    for (int looked = 0; e && looked < ancestorLimit; ++looked) {
        if (e->isEditable()) return true;
        e = e->parent();
    }
    return false;
}

} // namespace sorvane::app
