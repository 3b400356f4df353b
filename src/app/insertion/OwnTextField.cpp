/*
 * Reads and edits the focused QML text control by property and method name through Qt's
 * meta-object system, so no Qt Quick type is needed here. focusedField() and replace() both look
 * the control up anew, so a range from the first holds for the second only while the same control
 * keeps the focus and its text.
 */
#include "app/insertion/OwnTextField.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QObject>
#include <QVariant>

namespace sorvane::app {

namespace {

// A QML text control: the properties and methods TextInput and TextEdit share.
bool isTextControl(const QObject* object) {
    if (!object) return false;
    const QMetaObject* meta = object->metaObject();
    // Qt looks methods up by normalized signature, without spaces or const references, so the
    // names pass through normalizedSignature first.
    return meta->indexOfProperty("readOnly") >= 0 && meta->indexOfProperty("cursorPosition") >= 0 &&
           meta->indexOfProperty("selectionStart") >= 0 && meta->indexOfProperty("selectionEnd") >= 0 &&
           meta->indexOfProperty("length") >= 0 &&
           meta->indexOfMethod(QMetaObject::normalizedSignature("getText(int,int)")) >= 0 &&
           meta->indexOfMethod(QMetaObject::normalizedSignature("insert(int,QString)")) >= 0 &&
           meta->indexOfMethod(QMetaObject::normalizedSignature("remove(int,int)")) >= 0;
}

QObject* focusedControl() {
    QObject* object = QGuiApplication::focusObject();
    return isTextControl(object) ? object : nullptr;
}

} // namespace

std::optional<OwnTextField::Field> FocusObjectTextField::focusedField() {
    QObject* control = focusedControl();
    if (!control || control->property("readOnly").toBool()) return std::nullopt;
    // getText gives plain text even where the control shows rich text.
    QString text;
    const int length = control->property("length").toInt();
    if (!QMetaObject::invokeMethod(control, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                   Q_ARG(int, length)))
        return std::nullopt;
    // With c and d selected in "abcdef", start 2 and end 4 give the range {2, 2}; without a
    // selection the range is the caret with length 0.
    const int start = control->property("selectionStart").toInt();
    const int end = control->property("selectionEnd").toInt();
    const int caret = control->property("cursorPosition").toInt();
    Field field{text, start < end ? platform::TextRange{start, end - start} : platform::TextRange{caret, 0}};
    return field;
}

bool FocusObjectTextField::replace(platform::TextRange range, const QString& text) {
    QObject* control = focusedControl();
    if (!control || control->property("readOnly").toBool()) return false;
    // remove takes a start and an end, not a length. Putting "X" over {2, 2} in "abcdef" first
    // leaves "abef", then "abXef" with the caret at 3.
    if (range.length > 0 && !QMetaObject::invokeMethod(control, "remove", Q_ARG(int, range.location),
                                                       Q_ARG(int, range.location + range.length)))
        return false;
    if (!QMetaObject::invokeMethod(control, "insert", Q_ARG(int, range.location), Q_ARG(QString, text)))
        return false;
    control->setProperty("cursorPosition", range.location + int(text.size()));
    return true;
}

} // namespace sorvane::app
