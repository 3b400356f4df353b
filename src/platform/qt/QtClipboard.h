#pragma once
// The desktop clipboard through Qt (QClipboard on X11 or Wayland). Needs a QGuiApplication. While this
// program has put something on the clipboard it owns it and serves it to whoever pastes, until another
// program copies; Qt hands the last contents to a clipboard manager when the program quits.

#include "platform/Clipboard.h"

#include <QObject>

namespace sorvane::platform {

class QtClipboard : public QObject, public Clipboard {
    Q_OBJECT

public:
    explicit QtClipboard(QObject* parent = nullptr);

    ClipboardContents contents() override;
    void setContents(const ClipboardContents& contents) override;
    void setText(const QString& text, bool transient) override;
    std::uint64_t changeCount() override { return changes_; }

private:
    std::uint64_t changes_ = 0;
};

} // namespace sorvane::platform
