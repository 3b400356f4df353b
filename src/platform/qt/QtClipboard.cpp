#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace sorvane::platform {

namespace {

// Formats Qt derives from others (an image it decodes from image/png and the like) rather than holds.
bool derived(const QString& format) {
    return format == QLatin1String("application/x-qt-image");
}

} // namespace

QtClipboard::QtClipboard(QObject* parent) : QObject(parent) {
    // Qt reports this program's own writes at once and other programs' through the X server (XFixes).
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) ++changes_;
    });
}

ClipboardContents QtClipboard::contents() {
    ClipboardContents out;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data) return out;
    for (const QString& format : data->formats()) {
        if (derived(format)) continue;
        // Qt cannot tell an empty format from one whose data could not be read; both are left out.
        QByteArray bytes = data->data(format);
        if (!bytes.isEmpty()) out.formats.emplace_back(format, std::move(bytes));
    }
    return out;
}

void QtClipboard::setContents(const ClipboardContents& contents) {
    if (contents.empty()) {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : contents.formats)
        data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void QtClipboard::setText(const QString& text, bool transient) {
    auto* data = new QMimeData;
    data->setText(text);
    if (transient) data->setData(QString::fromLatin1(transientFormat), QByteArray(transientValue));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

} // namespace sorvane::platform
