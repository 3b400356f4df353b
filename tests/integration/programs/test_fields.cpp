// sorvane-test-fields: a small Qt program the insertion tests type into and use as "another program"
// on the clipboard.
//
//   sorvane-test-fields fields [--line TEXT] [--area TEXT] [--focus line|area|password]
//       a window with a line edit, a text edit and a password line edit (accessible names "line",
//       "area", "password"); prints "ready" once the focused field has the keyboard focus, and on
//       standard input's end prints the fields as JSON {"line": …, "area": …} and quits.
//   sorvane-test-fields own-clipboard MIME=FILE... [primary:TEXT]
//       puts the files' bytes on the clipboard under those MIME types (and TEXT on the PRIMARY
//       selection, as a user selecting it), prints "ready" and keeps
//       serving them until killed; a line "copy TEXT" on standard input copies TEXT instead (as a user
//       copying in this program) and prints "copied".
//   sorvane-test-fields dump-clipboard [primary]
//       prints the clipboard's (or PRIMARY's) formats as JSON {MIME: base64 of the data} and quits.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString option(const QStringList& args, const QString& name, const QString& fallback = {}) {
    const auto i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

int fields(QApplication& app, const QStringList& args) {
    QWidget window;
    window.setWindowTitle("Sorvane test fields");
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit(option(args, "--line"));
    line->setAccessibleName("line");
    auto* area = new QTextEdit;
    area->setAcceptRichText(false);
    area->setPlainText(option(args, "--area"));
    area->setAccessibleName("area");
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName("password");
    layout->addWidget(line);
    layout->addWidget(area);
    layout->addWidget(password);
    window.resize(600, 400);
    window.show();

    const QString focus = option(args, "--focus", "line");
    QWidget* target = focus == "area" ? static_cast<QWidget*>(area) : focus == "password" ? password : line;
    if (target == area)
        area->moveCursor(QTextCursor::End);
    else
        static_cast<QLineEdit*>(target)->end(false);
    window.activateWindow();
    target->setFocus();
    auto* ready = new QTimer(&app);
    QObject::connect(ready, &QTimer::timeout, [&] {
        if (!target->hasFocus()) {
            window.activateWindow();
            target->setFocus();
            return;
        }
        ready->stop();
        say("ready");
    });
    ready->start(20);

    // Standard input's end (the test closes it) asks for the fields' text.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) return;
        input.setEnabled(false);
        say(QJsonDocument(QJsonObject{{"line", line->text()}, {"area", area->toPlainText()}})
                .toJson(QJsonDocument::Compact));
        app.quit();
    });
    return app.exec();
}

int ownClipboard(QApplication& app, const QStringList& args) {
    auto* data = new QMimeData;
    for (const auto& arg : args.mid(2)) {
        if (arg.startsWith("primary:")) {
            QApplication::clipboard()->setText(arg.mid(8), QClipboard::Selection);
            continue;
        }
        const auto eq = arg.indexOf('=');
        QFile file(arg.mid(eq + 1));
        if (eq <= 0 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(arg));
            return 2;
        }
        data->setData(arg.left(eq), file.readAll());
    }
    QApplication::clipboard()->setMimeData(data);
    say("ready");

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const auto n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        for (auto end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.startsWith("copy ")) {
                QApplication::clipboard()->setText(QString::fromUtf8(line.mid(5)));
                say("copied");
            }
        }
    });
    return app.exec();
}

int dumpClipboard(QClipboard::Mode mode) {
    QJsonObject out;
    if (const QMimeData* data = QApplication::clipboard()->mimeData(mode)) {
        for (const auto& format : data->formats())
            out[format] = QString::fromLatin1(data->data(format).toBase64());
    }
    say(QJsonDocument(out).toJson(QJsonDocument::Compact));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == "fields") return fields(app, args);
    if (mode == "own-clipboard") return ownClipboard(app, args);
    if (mode == "dump-clipboard")
        return dumpClipboard(args.value(2) == "primary" ? QClipboard::Selection : QClipboard::Clipboard);
    std::fprintf(stderr, "usage: sorvane-test-fields fields|own-clipboard|dump-clipboard …\n");
    return 2;
}
