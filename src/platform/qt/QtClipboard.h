#pragma once
// The desktop clipboard and the PRIMARY selection through Qt (QClipboard on X11 or Wayland). Needs a
// QGuiApplication. While this program has put something on a selection it owns it and serves it to
// whoever pastes, until another program copies; the text it puts there counts each fetch by another
// program. Qt hands the last clipboard contents to a clipboard manager when the program quits.

#include "platform/Clipboard.h"

#include <QObject>
#include <memory>

namespace sorvane::platform {

class QtClipboard : public QObject, public Clipboard {
    Q_OBJECT

public:
    explicit QtClipboard(QObject* parent = nullptr);

    ClipboardContents contents(Selection which = Selection::clipboard) override;
    void setContents(const ClipboardContents& contents, Selection which = Selection::clipboard) override;
    void setText(const QString& text, bool transient, Selection which = Selection::clipboard) override;
    std::uint64_t changeCount(Selection which = Selection::clipboard) override {
        return which == Selection::clipboard ? changes_ : primaryChanges_;
    }
    std::uint64_t textServed() override { return served_->count; }
    std::uint64_t formatsAsked() override { return served_->formatsAsked; }

    // What the served text's data shares with the clipboard (it may outlive this object inside Qt).
    struct Served {
        std::uint64_t count = 0;
        std::uint64_t formatsAsked = 0;
        bool ownRead = false; // this program reading its own data, not a paste
    };

private:
    bool usable(Selection which) const;

    std::uint64_t changes_ = 0;
    std::uint64_t primaryChanges_ = 0;
    std::shared_ptr<Served> served_ = std::make_shared<Served>();
};

} // namespace sorvane::platform
