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

QClipboard::Mode mode(Selection which) {
    return which == Selection::clipboard ? QClipboard::Clipboard : QClipboard::Selection;
}

// Text that counts how often another program fetches it: Qt asks the data for every request it serves
// (any text target: UTF8_STRING, STRING, text/plain…), and for its formats when a program asks for the
// targets.
class ServedText : public QMimeData {
public:
    explicit ServedText(std::shared_ptr<QtClipboard::Served> served) : served_(std::move(served)) {}
    QStringList formats() const override {
        if (!served_->ownRead) ++served_->formatsAsked;
        return QMimeData::formats();
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (!served_->ownRead && mimeType.startsWith(QLatin1String("text/"))) ++served_->count;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<QtClipboard::Served> served_;
};

} // namespace

QtClipboard::QtClipboard(QObject* parent) : QObject(parent) {
    // Qt reports this program's own writes at once and other programs' through the X server (XFixes).
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode changed) {
        if (changed == QClipboard::Clipboard) ++changes_;
        if (changed == QClipboard::Selection) ++primaryChanges_;
    });
}

bool QtClipboard::usable(Selection which) const {
    return which == Selection::clipboard || QGuiApplication::clipboard()->supportsSelection();
}

ClipboardContents QtClipboard::contents(Selection which) {
    ClipboardContents out;
    if (!usable(which)) return out;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode(which));
    if (!data) return out;
    // Our own text read back here is no paste.
    served_->ownRead = true;
    for (const QString& format : data->formats()) {
        if (derived(format)) continue;
        // Qt cannot tell an empty format from one whose data could not be read; both are left out.
        QByteArray bytes = data->data(format);
        if (!bytes.isEmpty()) out.formats.emplace_back(format, std::move(bytes));
    }
    served_->ownRead = false;
    return out;
}

void QtClipboard::setContents(const ClipboardContents& contents, Selection which) {
    if (!usable(which)) return;
    if (contents.empty()) {
        QGuiApplication::clipboard()->clear(mode(which));
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : contents.formats)
        data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data, mode(which));
}

void QtClipboard::setText(const QString& text, bool transient, Selection which) {
    if (!usable(which)) return;
    auto* data = new ServedText(served_);
    data->setText(text);
    if (transient) data->setData(QString::fromLatin1(transientFormat), QByteArray(transientValue));
    // Qt may look at the formats itself while taking the clipboard: that is no other program asking.
    served_->ownRead = true;
    QGuiApplication::clipboard()->setMimeData(data, mode(which));
    served_->ownRead = false;
}

} // namespace sorvane::platform
