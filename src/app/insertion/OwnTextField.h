#pragma once
// The text field of this application that has the keyboard focus, for dictating into Sorvane's own
// windows (where the accessibility bus cannot be asked: this thread would have to answer itself).
// FocusObjectTextField finds it through the focus object of the focused window, which for QML text
// controls (TextInput, TextEdit and the controls built on them) offers text, selection and editing.

#include "platform/Accessibility.h"

#include <QString>
#include <optional>

namespace sorvane::app {

class OwnTextField {
public:
    struct Field {
        QString text;
        platform::TextRange selection; // UTF-16 units
    };

    virtual ~OwnTextField() = default;
    // The focused editable text control with its text and selection (the caret when nothing is
    // selected); none when the focus is elsewhere or the control is read-only.
    virtual std::optional<Field> focusedField() = 0;
    // Replaces range of the focused control's text with text and leaves the caret after it.
    virtual bool replace(platform::TextRange range, const QString& text) = 0;
};

class FocusObjectTextField : public OwnTextField {
public:
    std::optional<Field> focusedField() override;
    bool replace(platform::TextRange range, const QString& text) override;
};

} // namespace sorvane::app
