#pragma once
// Stand-ins for the platform pieces the text inserter and the correction watcher use: a workspace with a
// fixed frontmost program, accessible elements that hold text and a selection and can be told to refuse
// or ignore writes, a clipboard and PRIMARY selection with change counts that counts the pastes taking
// its text, and a key synthesizer whose paste can act like the target program (or like a user copying
// at that moment) and that records what it types.

#include "platform/Accessibility.h"
#include "platform/Clipboard.h"
#include "platform/KeySynthesizer.h"
#include "platform/Workspace.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane::testing {

class FakeWorkspace : public platform::Workspace {
public:
    std::optional<platform::FrontmostApplication> app;
    std::optional<platform::FrontmostApplication> frontmost() override { return app; }
};

class FakeElement : public platform::AccessibleElement {
public:
    enum class Writes {
        apply,     // the text replaces the selection
        refuse,    // the write fails
        ignore,    // the write "succeeds" and nothing changes
        elsewhere, // the write succeeds, but the program puts the text at the start instead
    };

    platform::AccessibleRole kind = platform::AccessibleRole::entry;
    bool editable = true;
    bool textInterface = true;
    std::optional<QString> value = QString();
    std::optional<platform::TextRange> selection = platform::TextRange{0, 0};
    Writes writes = Writes::apply;
    std::shared_ptr<platform::AccessibleElement> up;
    int writeCount = 0;

    FakeElement() = default;
    FakeElement(QString text, std::int32_t caret)
        : value(std::move(text)), selection(platform::TextRange{caret, 0}) {}

    platform::AccessibleRole role() override { return kind; }
    bool isEditable() override { return editable; }
    bool hasText() override { return textInterface; }
    std::optional<QString> text() override { return value; }
    std::optional<platform::TextRange> selectedRange() override { return selection; }
    bool replaceSelection(const QString& text) override {
        ++writeCount;
        switch (writes) {
        case Writes::refuse:
            return false;
        case Writes::ignore:
            return true;
        case Writes::elsewhere:
            if (value) value = text + *value;
            return true;
        case Writes::apply:
            break;
        }
        const auto range =
            selection.value_or(platform::TextRange{value ? std::int32_t(value->size()) : 0, 0});
        if (value) value->replace(range.location, range.length, text);
        selection = platform::TextRange{range.location + std::int32_t(text.size()), 0};
        return true;
    }
    // Types text at the caret as a user (or a paste) would.
    void type(const QString& text) {
        const Writes saved = writes;
        writes = Writes::apply;
        replaceSelection(text);
        --writeCount;
        writes = saved;
    }
    std::shared_ptr<platform::AccessibleElement> parent() override { return up; }
    bool sameAs(const platform::AccessibleElement& other) const override { return this == &other; }
};

class FakeAccessibility : public platform::Accessibility {
public:
    platform::ElementPtr focused;
    std::vector<std::optional<std::int64_t>> asked;
    bool tree = true;     // the program asked for is on the bus
    int focusLostFor = 0; // answers without a focus before focused is shown (a key grab ending)
    platform::ElementPtr focusedElement(std::optional<std::int64_t> pid) override {
        asked.push_back(pid);
        if (focusLostFor > 0) {
            --focusLostFor;
            return nullptr;
        }
        return focused;
    }
    bool hasTree(std::int64_t) override { return tree; }
};

class FakeClipboard : public platform::Clipboard {
public:
    using Selection = platform::Selection;
    platform::ClipboardContents data;
    platform::ClipboardContents primary;
    std::uint64_t changes = 0;
    std::uint64_t primaryChanges = 0;
    std::uint64_t served = 0;
    int writes = 0;

    platform::ClipboardContents contents(Selection which = Selection::clipboard) override {
        return which == Selection::clipboard ? data : primary;
    }
    void setContents(const platform::ClipboardContents& contents,
                     Selection which = Selection::clipboard) override {
        slot(which) = contents;
        ++count(which);
        ++writes;
    }
    void setText(const QString& text, bool transient, Selection which = Selection::clipboard) override {
        auto& target = slot(which);
        target.formats = {{"text/plain", text.toUtf8()}};
        if (transient) target.formats.emplace_back(transientFormat, transientValue);
        ++count(which);
        ++writes;
    }
    std::uint64_t changeCount(Selection which = Selection::clipboard) override { return count(which); }
    std::uint64_t textServed() override { return served; }
    std::uint64_t asked = 0; // how often a bridge asked for the formats
    std::uint64_t formatsAsked() override { return asked; }

    // What another program does when the user copies there.
    void copiedElsewhere(const QString& text) {
        data.formats = {{"text/plain", text.toUtf8()}};
        ++changes;
    }
    // What a program that pastes does: fetches the text.
    QString paste(Selection which = Selection::clipboard) {
        ++served;
        return textOf(slot(which)).value_or(QString());
    }
    std::optional<QString> text(Selection which = Selection::clipboard) const {
        return textOf(which == Selection::clipboard ? data : primary);
    }
    bool transient() const {
        for (const auto& [format, bytes] : data.formats)
            if (format == transientFormat && bytes == transientValue) return true;
        return false;
    }

private:
    static std::optional<QString> textOf(const platform::ClipboardContents& contents) {
        for (const auto& [format, bytes] : contents.formats)
            if (format == "text/plain") return QString::fromUtf8(bytes);
        return std::nullopt;
    }
    platform::ClipboardContents& slot(Selection which) {
        return which == Selection::clipboard ? data : primary;
    }
    std::uint64_t& count(Selection which) { return which == Selection::clipboard ? changes : primaryChanges; }
};

class FakeKeys : public platform::KeySynthesizer {
public:
    bool sends = true;
    bool types = true;
    bool nativeFocus = false; // the keys go to a native Wayland window no X window stands for
    std::vector<platform::PasteChord> chords;
    std::vector<QString> typed;
    std::function<void()> onPaste; // what the target program does with the chord
    bool paste(platform::PasteChord chord) override {
        if (!sends) return false;
        chords.push_back(chord);
        if (onPaste) onPaste();
        return true;
    }
    bool type(const QString& text) override {
        if (!sends || !types) return false;
        typed.push_back(text);
        return true;
    }
    bool reachesNativeFocus() const override { return nativeFocus; }
    core::NativeKeys nativePath = core::NativeKeys::portalAllowed; // the path for native windows
    core::NativeKeys nativeKeys() const override { return nativePath; }
};

} // namespace sorvane::testing
