// Dictation into programs of other kinds, each dictation read back from the program itself: a GTK 4
// editor (gnome-text-editor), an X terminal without accessibility (xterm, the bytes a reader running in
// it receives), Chromium's <textarea> and <input> with its accessibility tree and without, text typed as
// keys into a window that is not on the accessibility bus on German and French layouts, and paste-last
// from the real X11 shortcut. Every case also checks that the clipboard and PRIMARY hold what they held
// before.

#include "app/shortcuts/GlobalShortcuts.h"
#include "desktop_programs.h"
#include "platform/x11/X11ShortcutGrabber.h"
#include "support/AwaitTask.h"
#include "support/RealInserter.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

using namespace sorvane;
using namespace sorvane::testing;
using Outcome = core::InsertionOutcome;

namespace {

constexpr const char* usersClipboardText = "the user's own words";
constexpr const char* usersSelection = "selected words";

class ProgramsTest : public ::testing::Test {
protected:
    RealInserter real;
    platform::Workspace& workspace = *real.workspace;
    platform::Clipboard& clipboard = *real.clipboard;
    app::TextInserter& inserter = real.inserter;
    TempFolder scratch;
    std::unique_ptr<Program> owner;

    // Another program holds the user's clipboard and PRIMARY selection, as after copying and selecting.
    void SetUp() override {
        owner = std::make_unique<Program>(testProgram("sorvane-test-fields"),
                                          QStringList{"own-clipboard",
                                                      "text/plain=" + file("copied.txt", usersClipboardText),
                                                      QString("primary:") + usersSelection});
        ASSERT_TRUE(owner->waitForLine("ready"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return clipboard.contents().formats.size() >= 1 &&
                       !clipboard.contents(platform::Selection::primary).empty();
            },
            10000));
    }

    Outcome insert(const QString& text) { return real.insert(text); }
    std::optional<std::string> frontName() { return real.frontName(); }

    QString file(const std::string& name, const std::string& contents) {
        scratch.write(name, contents);
        return path(name);
    }
    QString path(const std::string& name) { return QString::fromStdString((scratch / name).string()); }

    bool waitForWindow(qint64 pid, int timeoutMs = 30000) {
        return QTest::qWaitFor(
            [&] {
                const auto front = workspace.frontmost();
                return front && front->pid == pid;
            },
            timeoutMs);
    }

    // The clipboard and PRIMARY as another program sees them hold what the user put there.
    void expectSelectionsIntact(const char* what) {
        auto seen = clipboardSeenElsewhere();
        EXPECT_EQ(seen["text/plain"], usersClipboardText) << what;
        EXPECT_EQ(seen.count(platform::Clipboard::transientFormat), 0u) << what;
        EXPECT_EQ(clipboardSeenElsewhere(true)["text/plain"], usersSelection) << what;
    }

    // An xterm running a reader that writes every byte it receives to a file; waits until it is in front
    // and reading. windowClass names the program to the inserter.
    std::unique_ptr<Program> xtermReader(const std::string& out, const QString& windowClass = "XTerm") {
        const QString ready = path(out + ".ready");
        auto xterm = std::make_unique<Program>(
            "xterm", QStringList{"-class", windowClass, "-u8", "-e", "sh", "-c",
                                 "stty raw -echo; touch '" + ready + "'; exec cat > '" + path(out) + "'"});
        EXPECT_TRUE(waitForWindow(xterm->pid()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ready); }, 20000));
        return xterm;
    }

    // Waits until the reader's file holds expected, then a moment more for anything that would follow
    // (a second copy); what it holds.
    QByteArray received(const std::string& out, const QByteArray& expected) {
        QByteArray bytes;
        (void)QTest::qWaitFor(
            [&] {
                QFile f(path(out));
                bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                return bytes.size() >= expected.size();
            },
            10000);
        QTest::qWait(300);
        QFile f(path(out));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Chromium on a page with a <textarea> (focused) and an <input>; each shows its value in the window
    // title as "area:…" or "line:…", which is how the text is read back without accessibility.
    std::unique_ptr<Program> chromium(bool accessible) {
        const QString page = file("page.html", R"(<html><head><title>start</title></head><body>
<textarea id="area" autofocus oninput="document.title='area:'+this.value"></textarea>
<input id="line" oninput="document.title='line:'+this.value">
</body></html>)");
        QStringList args{"--no-sandbox",   "--user-data-dir=" + path(accessible ? "profile-a11y" : "profile"),
                         "--no-first-run", "--no-default-browser-check",
                         "--disable-gpu",  "--password-store=basic"};
        if (accessible) args << "--force-renderer-accessibility";
        args << "file://" + page;
        auto browser = std::make_unique<Program>("chromium", args);
        EXPECT_TRUE(waitForWindow(browser->pid(), 60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return title().startsWith("start"); }, 60000));
        return browser;
    }

    // The active window's title.
    QString title() {
        const auto root = runWithEvents("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
        if (!root) return {};
        const QString window = QString::fromLatin1(*root).trimmed().section(' ', -1);
        const auto name = runWithEvents("xprop", {"-id", window, "_NET_WM_NAME"});
        if (!name) return {};
        const auto match = QRegularExpression(R"re(= "(.*)"\s*$)re").match(QString::fromUtf8(*name));
        return match.hasMatch() ? match.captured(1).replace("\\\"", "\"") : QString();
    }
    bool titleBecomes(const QString& expected) {
        return QTest::qWaitFor([&] { return title() == expected; }, 10000);
    }
};

} // namespace

TEST_F(ProgramsTest, GtkFourEditorTakesTheTextThroughAccessibility) {
    Program editor("gnome-text-editor",
                   {"--standalone", "--ignore-session", file("notes.txt", "Shopping list")});
    ASSERT_TRUE(editor.waitForFocus());
    ASSERT_TRUE(probe({"caret", QString::number(editor.pid()), "-1"}));
    EXPECT_EQ(insert("Milk and eggs."), Outcome::inserted(frontName()));
    EXPECT_EQ(focusedText(editor.pid())->text, "Shopping list milk and eggs.");
    EXPECT_EQ(real.observed.pastes, 0);
    expectSelectionsIntact("GTK 4");
}

TEST_F(ProgramsTest, XTermGetsPrimaryWithShiftInsert) {
    const auto xterm = xtermReader("xterm.out");
    ASSERT_EQ(workspace.frontmost()->appId, "XTerm");
    const QString text = "git commit -m \"Café: 5 € naïve\"";
    EXPECT_EQ(insert(text), Outcome::pasted(frontName()));
    // Exactly the text, once: no control character of a Ctrl+V, no second copy.
    EXPECT_EQ(received("xterm.out", text.toUtf8()), text.toUtf8());
    EXPECT_EQ(real.observed.typings, 0);
    expectSelectionsIntact("xterm");
}

TEST_F(ProgramsTest, ChromiumFieldsAreStillPastedIntoWithoutItsAccessibilityTree) {
    for (const bool accessible : {true, false}) {
        const char* what = accessible ? "with accessibility" : "without accessibility";
        const auto browser = chromium(accessible);
        EXPECT_EQ(insert("See you at noon."), Outcome::pasted(frontName())) << what;
        EXPECT_TRUE(titleBecomes("area:See you at noon. - Chromium"))
            << what << ": " << title().toStdString();
        expectSelectionsIntact(what);

        ASSERT_TRUE(runWithEvents("xdotool", {"key", "Tab"})) << what;
        EXPECT_EQ(insert("Ann Smith"), Outcome::pasted(frontName())) << what;
        EXPECT_TRUE(titleBecomes("line:Ann Smith - Chromium")) << what << ": " << title().toStdString();
        expectSelectionsIntact(what);
    }
}

TEST_F(ProgramsTest, TypedKeysAreRightOnEveryLayout) {
    // A window off the accessibility bus whose program has no known paste key: typed as keys.
    const auto xterm = xtermReader("typed.out", "Plainterm");
    struct Restore {
        ~Restore() { runWithEvents("setxkbmap", {"us"}); }
    } restore;
    const QString text =
        "Walk? Essai: Grüße, Ça coûte 5 € — naïve & «ok» @home [x] {y} | ~ \\ ^ ` ' \" # 0123456789 "
        "QWERTZ azerty ÆØÅ æøå ß µ ñ ¿¡ ½";
    QByteArray expected;
    for (const char* layout : {"de", "fr", "us"}) {
        ASSERT_TRUE(runWithEvents("setxkbmap", {layout})) << layout;
        // The server and the terminal have taken the new keymap.
        QTest::qWait(500);
        EXPECT_EQ(insert(text + "\n"), Outcome::pasted(frontName())) << layout;
        expected += (text + "\r").toUtf8();
        const QByteArray bytes = received("typed.out", expected);
        EXPECT_EQ(bytes.toStdString(), expected.toStdString()) << layout;
    }
    EXPECT_EQ(real.observed.pastes, 0);
    expectSelectionsIntact("typed");
}

TEST_F(ProgramsTest, PasteLastWorksFromItsShortcut) {
    app::GlobalShortcuts shortcuts(std::make_unique<platform::X11ShortcutGrabber>());
    shortcuts.registerShortcuts(core::GlobalShortcut::off, core::GlobalShortcut::controlCommandV,
                                std::nullopt);
    ASSERT_TRUE(shortcuts.isRegistered(core::GlobalShortcuts::Action::pasteLast));
    // What the application does on the action: insert the last transcript again.
    std::optional<QCoro::Task<Outcome>> pasting;
    shortcuts.onAction = [&](core::GlobalShortcuts::Action action) {
        if (action == core::GlobalShortcuts::Action::pasteLast)
            pasting.emplace(inserter.insert("ls -la", {}));
    };
    const auto pasteLast = [&](const QStringList& keys) -> std::optional<Outcome> {
        pasting.reset();
        if (!runWithEvents("xdotool", keys)) return std::nullopt;
        if (!QTest::qWaitFor([&] { return pasting.has_value(); }, 10000)) return std::nullopt;
        return awaitTask(std::move(*pasting));
    };
    const QStringList tap{"key", "ctrl+super+v"};
    const QStringList hold{"keydown", "ctrl+super+v", "sleep", "0.6",   "keyup",
                           "v",       "keyup",        "super", "keyup", "ctrl"};

    {
        const auto xterm = xtermReader("last.out");
        EXPECT_EQ(pasteLast(tap), Outcome::pasted(frontName()));
        EXPECT_EQ(pasteLast(hold), Outcome::pasted(frontName()));
        EXPECT_EQ(received("last.out", "ls -lals -la"), "ls -lals -la");
        expectSelectionsIntact("terminal");
    }
    const auto browser = chromium(true);
    EXPECT_EQ(pasteLast(tap), Outcome::pasted(frontName()));
    EXPECT_TRUE(titleBecomes("area:ls -la - Chromium")) << title().toStdString();
    EXPECT_EQ(pasteLast(hold), Outcome::pasted(frontName()));
    EXPECT_TRUE(titleBecomes("area:ls -la ls -la - Chromium")) << title().toStdString();
    expectSelectionsIntact("Chromium");
}
