// Keys through the desktop portal's RemoteDesktop interface, against a stand-in portal that runs as a
// process of its own on the session's bus (programs/fake_remote_desktop.cpp): the first start asks the
// user and keeps the restore token, a later start hands the token back and asks nothing (and keeps the
// new token), a refusal leaves nothing to send with and no token, and the keys go as keysyms in order.

#include "desktop_programs.h"
#include "platform/portal/PortalKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

using namespace sorvane;
using namespace sorvane::testing;
using platform::PortalKeys;

namespace {

// The stand-in portal and every call it reported.
class FakePortal {
public:
    explicit FakePortal(const QStringList& args)
        : program_(testProgram("sorvane-fake-remote-desktop"), args) {
        ready_ = program_.waitForLine("ready");
    }
    bool ready() const { return ready_; }
    // The calls reported so far.
    const std::vector<QJsonObject>& calls() {
        while (program_.process().canReadLine())
            calls_.push_back(QJsonDocument::fromJson(program_.process().readLine()).object());
        return calls_;
    }
    std::vector<QJsonObject> callsOf(const QString& name) {
        std::vector<QJsonObject> out;
        for (const auto& c : calls())
            if (c["call"].toString() == name) out.push_back(c);
        return out;
    }
    // Waits until the portal reported count calls of the name.
    bool waitFor(const QString& name, std::size_t count = 1) {
        return QTest::qWaitFor([&] { return callsOf(name).size() >= count; }, 10000);
    }

private:
    Program program_;
    bool ready_ = false;
    std::vector<QJsonObject> calls_;
};

struct PortalKeysTest : ::testing::Test {
    QString storedToken; // the application's stored state
    PortalKeys::TokenStore tokens{[this]() -> QCoro::Task<QString> { co_return storedToken; },
                                  [this](const QString& token) { storedToken = token; }};

    static bool waitUntilSettled(PortalKeys& keys) {
        return QTest::qWaitFor([&] { return keys.state() != PortalKeys::State::starting; }, 10000);
    }
};

TEST_F(PortalKeysTest, FirstStartAsksOnceAndKeepsTheRestoreToken) {
    FakePortal portal({});
    ASSERT_TRUE(portal.ready());
    ASSERT_TRUE(platform::Portal::offers(QDBusConnection::sessionBus(), platform::Portal::remoteDesktop));
    PortalKeys keys(QDBusConnection::sessionBus(), tokens);
    EXPECT_FALSE(keys.canSend()) << "nothing can be sent before the session has started";
    ASSERT_TRUE(waitUntilSettled(keys));
    ASSERT_EQ(keys.state(), PortalKeys::State::started) << keys.problem();

    const auto select = portal.callsOf("SelectDevices");
    ASSERT_EQ(select.size(), 1u);
    EXPECT_TRUE(select[0]["known_session"].toBool());
    EXPECT_EQ(select[0]["types"].toInt(), int(PortalKeys::keyboardDevice)) << "the keyboard alone";
    EXPECT_EQ(select[0]["persist_mode"].toInt(), int(PortalKeys::persistUntilRevoked));
    EXPECT_FALSE(select[0].contains("restore_token"));
    const auto start = portal.callsOf("Start");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_TRUE(start[0]["asked"].toBool());
    EXPECT_TRUE(storedToken.startsWith("token-1-")) << storedToken.toStdString();
}

TEST_F(PortalKeysTest, LaterStartHandsTheTokenBackAndAsksNothing) {
    storedToken = "token-from-yesterday";
    FakePortal portal({"--honour", "token-from-yesterday"});
    ASSERT_TRUE(portal.ready());
    PortalKeys keys(QDBusConnection::sessionBus(), tokens);
    ASSERT_TRUE(waitUntilSettled(keys));
    ASSERT_EQ(keys.state(), PortalKeys::State::started) << keys.problem();
    const auto select = portal.callsOf("SelectDevices");
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0]["restore_token"].toString(), "token-from-yesterday");
    EXPECT_FALSE(portal.callsOf("Start").at(0)["asked"].toBool());
    // A token serves one restore: the new one replaces it.
    EXPECT_TRUE(storedToken.startsWith("token-1-")) << storedToken.toStdString();
}

TEST_F(PortalKeysTest, RefusalLeavesNothingToSendWithAndNoToken) {
    struct Case {
        const char* what;
        QString stored; // the token kept before
    };
    for (const Case& c : {Case{"first question", ""}, Case{"token no longer honoured", "token-revoked"}}) {
        storedToken = c.stored;
        FakePortal portal({"--refuse"});
        ASSERT_TRUE(portal.ready()) << c.what;
        PortalKeys keys(QDBusConnection::sessionBus(), tokens);
        ASSERT_TRUE(waitUntilSettled(keys)) << c.what;
        EXPECT_EQ(keys.state(), PortalKeys::State::refused) << c.what;
        EXPECT_TRUE(portal.callsOf("Start").at(0)["asked"].toBool()) << c.what;
        EXPECT_FALSE(keys.canSend()) << c.what;
        EXPECT_FALSE(keys.paste(platform::PasteChord::ctrlV)) << c.what;
        EXPECT_FALSE(keys.type("text")) << c.what;
        EXPECT_TRUE(storedToken.isEmpty()) << c.what;
        QTest::qWait(200);
        EXPECT_TRUE(portal.callsOf("key").empty()) << c.what;
    }
}

TEST_F(PortalKeysTest, ChordsAndTextGoAsKeysymsInOrder) {
    FakePortal portal({});
    ASSERT_TRUE(portal.ready());
    PortalKeys keys(QDBusConnection::sessionBus(), tokens);
    ASSERT_TRUE(waitUntilSettled(keys));
    ASSERT_TRUE(keys.canSend()) << keys.problem();

    ASSERT_TRUE(keys.paste(platform::PasteChord::ctrlShiftV));
    ASSERT_TRUE(keys.type(QString::fromUtf8("Zä€\n")));
    EXPECT_FALSE(keys.type(QString::fromUtf8("bell\a"))) << "a character no key carries";
    const std::vector<std::pair<int, int>> expected = {
        {XKB_KEY_Control_L, 1},  {XKB_KEY_Shift_L, 1},    {XKB_KEY_v, 1},        {XKB_KEY_v, 0},
        {XKB_KEY_Shift_L, 0},    {XKB_KEY_Control_L, 0},  {XKB_KEY_Z, 1},        {XKB_KEY_Z, 0},
        {XKB_KEY_adiaeresis, 1}, {XKB_KEY_adiaeresis, 0}, {XKB_KEY_EuroSign, 1}, {XKB_KEY_EuroSign, 0},
        {XKB_KEY_Return, 1},     {XKB_KEY_Return, 0}};
    ASSERT_TRUE(portal.waitFor("key", expected.size()));
    QTest::qWait(200); // nothing more follows (the refused text sent nothing)
    const auto sent = portal.callsOf("key");
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_TRUE(sent[i]["started_session"].toBool()) << i;
        EXPECT_EQ((std::pair{sent[i]["keysym"].toInt(), sent[i]["state"].toInt()}), expected[i]) << i;
    }
    EXPECT_TRUE(portal.callsOf("keycode").empty());
}

} // namespace
