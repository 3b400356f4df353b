// The text inserter against real programs in the headless session: GTK fields (zenity), Qt fields (our
// test program), a terminal (lxterminal), and the clipboard as other programs see it. Which path each
// program takes is part of what is checked: GTK and Qt fields take the text through the accessibility
// bus, a browser (here a Qt field marked with a browser's application id) and the terminal are pasted
// into.

#include "app/insertion/OwnTextField.h"
#include "desktop_programs.h"
#include "support/AwaitTask.h"
#include "support/RealInserter.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QRegularExpression>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::testing;
using Outcome = core::InsertionOutcome;

namespace {

class InsertionTest : public ::testing::Test {
protected:
    RealInserter real;
    platform::Workspace& workspace = *real.workspace;
    platform::Clipboard& clipboard = *real.clipboard;
    app::TextInserter& inserter = real.inserter;
    TempFolder scratch;

    Outcome insert(const QString& text) { return real.insert(text); }
    std::optional<std::string> frontName() { return real.frontName(); }

    QString file(const std::string& name, const std::string& contents) {
        scratch.write(name, contents);
        return QString::fromStdString((scratch / name).string());
    }

    // A small PNG picture.
    QByteArray png() {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Another program owns the clipboard with text and a picture, as after the user copied there.
    std::unique_ptr<Program> usersClipboard(const QByteArray& picture) {
        scratch.write("picture.png", picture.toStdString());
        auto owner = std::make_unique<Program>(
            testProgram("sorvane-test-fields"),
            QStringList{"own-clipboard", "text/plain=" + file("copied.txt", "the user's own words"),
                        "image/png=" + QString::fromStdString((scratch / "picture.png").string())});
        EXPECT_TRUE(owner->waitForLine("ready"));
        // Wait until this process has been told about the new owner.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard.contents().formats.size() >= 2; }, 10000));
        return owner;
    }
};

} // namespace

TEST_F(InsertionTest, TextLandsAtTheCaretWithTheRightSpacing) {
    struct Case {
        const char* what;
        QString program;
        QStringList args;
        int caret; // in the toolkit's offsets; -1: the end
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"GTK entry, after a word",
         "zenity",
         {"--entry", "--entry-text=I think"},
         -1,
         "Great idea.",
         "I think great idea."},
        {"GTK entry, after an emoji",
         "zenity",
         {"--entry", "--entry-text=Great 👍"},
         -1,
         "see you",
         "Great 👍 see you"},
        {"GTK entry, before a word", "zenity", {"--entry", "--entry-text=world"}, 0, "hello", "hello world"},
        {"Qt line edit, after an emoji",
         testProgram("sorvane-test-fields"),
         {"fields", "--line", "Sounds good 👍", "--focus", "line"},
         -1,
         "see you soon",
         "Sounds good 👍 see you soon"},
        {"Qt text edit, between two words",
         testProgram("sorvane-test-fields"),
         {"fields", "--area", "Hello world", "--focus", "area"},
         6,
         "big",
         "Hello big world"},
    };
    for (const auto& c : cases) {
        Program program(c.program, c.args);
        ASSERT_TRUE(program.waitForFocus()) << c.what;
        ASSERT_TRUE(probe({"caret", QString::number(program.pid()), QString::number(c.caret)})) << c.what;
        const auto name = frontName();
        EXPECT_EQ(insert(c.text), Outcome::inserted(name)) << c.what;
        EXPECT_EQ(focusedText(program.pid())->text, QString(c.expected)) << c.what;
    }
}

TEST_F(InsertionTest, AListStartsOnANewLine) {
    Program zenity("zenity", {"--text-info", "--editable", "--filename=" + file("notes.txt", "Shopping:")});
    ASSERT_TRUE(zenity.waitForFocus());
    ASSERT_TRUE(probe({"caret", QString::number(zenity.pid()), "-1"}));
    EXPECT_EQ(insert("1. Milk\n2. Eggs"), Outcome::inserted("Zenity"));
    EXPECT_EQ(focusedText(zenity.pid())->text, "Shopping:\n1. Milk\n2. Eggs");
}

TEST_F(InsertionTest, PasswordFieldsAreNeverTypedInto) {
    const auto picture = png();
    const auto owner = usersClipboard(picture);
    struct Case {
        const char* what;
        QString program;
        QStringList args;
    };
    const Case cases[] = {
        {"GTK", "zenity", {"--password"}},
        {"Qt", testProgram("sorvane-test-fields"), {"fields", "--focus", "password"}},
    };
    for (const auto& c : cases) {
        Program program(c.program, c.args);
        ASSERT_TRUE(program.waitForFocus()) << c.what;
        ASSERT_EQ(focusedText(program.pid())->role, "password text") << c.what;
        EXPECT_EQ(insert("open sesame"), Outcome::copied()) << c.what;
        EXPECT_EQ(focusedText(program.pid())->text, "") << c.what;
        const auto seen = clipboardSeenElsewhere();
        EXPECT_EQ(seen.count("text/plain") ? seen.at("text/plain") : QByteArray(), "open sesame") << c.what;
        EXPECT_EQ(seen.count(platform::Clipboard::transientFormat), 0u) << c.what;
    }
}

TEST_F(InsertionTest, TextNeverSeenInTheFieldIsUnconfirmed) {
    // A read-only text view: writing to it reports no error, but the text never shows.
    Program zenity("zenity", {"--text-info", "--filename=" + file("terms.txt", "Terms and conditions")});
    ASSERT_TRUE(zenity.waitForFocus());
    ASSERT_EQ(focusedText(zenity.pid())->role, "text");
    EXPECT_EQ(insert("I agree"), Outcome::unconfirmed("Zenity"));
    EXPECT_EQ(focusedText(zenity.pid())->text, "Terms and conditions");
    EXPECT_EQ(clipboardSeenElsewhere()["text/plain"], "I agree");
}

TEST_F(InsertionTest, PasteRestoresTheClipboardTextAndPicture) {
    const auto picture = png();
    const auto owner = usersClipboard(picture);
    Program fields(testProgram("sorvane-test-fields"), {"fields", "--line", "Dear Ann", "--focus", "line"});
    ASSERT_TRUE(fields.waitForFocus());
    // A browser's field: pasted into, then checked by reading it back.
    ASSERT_TRUE(setActiveWindowAppId("org.mozilla.firefox"));
    ASSERT_EQ(workspace.frontmost()->appId, "org.mozilla.firefox");

    // Right after the keys, as the field pastes: the text is on the clipboard, marked transient.
    std::map<QString, QByteArray> duringPaste;
    real.observed.afterPaste = [&] { duringPaste = clipboardSeenElsewhere(); };
    EXPECT_EQ(insert("thanks for the photo"), Outcome::pasted(frontName()));
    EXPECT_EQ(focusedText(fields.pid())->text, "Dear Ann thanks for the photo");
    EXPECT_EQ(duringPaste["text/plain"], " thanks for the photo");
    EXPECT_EQ(duringPaste[platform::Clipboard::transientFormat], platform::Clipboard::transientValue);

    const auto seen = clipboardSeenElsewhere();
    EXPECT_EQ(seen.count("text/plain") ? seen.at("text/plain") : QByteArray(), "the user's own words");
    ASSERT_EQ(seen.count("image/png"), 1u);
    EXPECT_EQ(seen.at("image/png"), picture);
    EXPECT_EQ(seen.count(platform::Clipboard::transientFormat), 0u);
}

TEST_F(InsertionTest, ACopyMadeDuringThePasteIsLeftAlone) {
    const auto owner = usersClipboard(png());
    Program fields(testProgram("sorvane-test-fields"), {"fields", "--focus", "line"});
    ASSERT_TRUE(fields.waitForFocus());
    ASSERT_TRUE(setActiveWindowAppId("chromium"));

    // The user copies in another program once the field took the paste, while the inserter still
    // waits to see it.
    bool copiedDuringPaste = false;
    real.observed.afterPaste = [&] {
        if (!QTest::qWaitFor([&] { return focusedText(fields.pid())->text == "hello"; }, 10000)) return;
        owner->write("copy copied meanwhile\n");
        copiedDuringPaste = QTest::qWaitFor(
            [&] {
                for (const auto& [format, bytes] : clipboard.contents().formats)
                    if (format == "text/plain" && bytes == "copied meanwhile") return true;
                return false;
            },
            10000);
    };
    EXPECT_EQ(insert("hello"), Outcome::pasted(frontName()));
    EXPECT_TRUE(copiedDuringPaste);
    EXPECT_EQ(focusedText(fields.pid())->text, "hello");
    const auto seen = clipboardSeenElsewhere();
    EXPECT_EQ(seen.count("text/plain") ? seen.at("text/plain") : QByteArray(), "copied meanwhile");
    EXPECT_EQ(seen.count("image/png"), 0u);
}

TEST_F(InsertionTest, TerminalGetsCtrlShiftVInTheShellLine) {
    const auto picture = png();
    const auto owner = usersClipboard(picture);
    Program terminal("lxterminal", {});
    ASSERT_TRUE(terminal.waitForFocus());
    ASSERT_EQ(focusedText(terminal.pid())->role, "terminal");
    // The shell's prompt is up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return focusedText(terminal.pid())->text.contains(QRegularExpression("[#$] ")); }, 20000));
    EXPECT_EQ(workspace.frontmost()->appId, "Lxterminal");

    EXPECT_EQ(insert("echo dictated words"), Outcome::pasted("LXTerminal"));
    // The text stands in the shell's input line, after the prompt, not run.
    const auto screen = focusedText(terminal.pid())->text;
    EXPECT_TRUE(screen.contains(QRegularExpression("[#$] echo dictated words *\n"))) << screen.toStdString();
    EXPECT_FALSE(screen.contains(QRegularExpression("\ndictated words"))) << screen.toStdString();

    const auto seen = clipboardSeenElsewhere();
    EXPECT_EQ(seen.count("text/plain") ? seen.at("text/plain") : QByteArray(), "the user's own words");
    EXPECT_EQ(seen.count("image/png") ? seen.at("image/png") : QByteArray(), picture);
}

TEST_F(InsertionTest, OwnWindowTakesTheTextDirectly) {
    // A window of this process in front, with a QML text field (as Sorvane's own windows have).
    qputenv("QT_QUICK_BACKEND", "software");
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        Window {
            visible: true; width: 400; height: 80
            TextInput { objectName: "field"; anchors.fill: parent; text: "Try it"; focus: true
                        Component.onCompleted: cursorPosition = length }
            Component.onCompleted: requestActivate()
        })");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    QObject* field = engine.rootObjects().front()->findChild<QObject*>("field");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto front = workspace.frontmost();
            return front && front->pid == ::getpid() && QGuiApplication::focusObject() == field;
        },
        20000));

    app::FocusObjectTextField own;
    app::TextInserter withOwnField({workspace, *real.accessibility, clipboard, *real.keys, &own}, *real.nl,
                                   false);
    EXPECT_EQ(awaitTask(withOwnField.insert("Hello there.", {})), Outcome::inserted(frontName()));
    EXPECT_EQ(field->property("text").toString(), "Try it hello there.");
    EXPECT_EQ(field->property("cursorPosition").toInt(), 19);
}
