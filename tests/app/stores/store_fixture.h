#pragma once
// What the store tests share: a scratch data folder, settings in a scratch configuration folder, and the
// lines the stores write to the system log.

#include "app/audio/audio_fakes.h"
#include "app/stores/AppSettings.h"
#include "platform/ini/IniUserDefaults.h"
#include "platform/xdg/AutostartEntry.h"
#include "support/TempFolder.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sorvane::testing {

// Collects the lines logged through Qt (where the system log goes) while it lives.
class CapturedLog {
public:
    CapturedLog() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
            lines().push_back(line.toStdString());
        });
    }
    ~CapturedLog() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> logged;
        return logged;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

class StoreFixture : public ::testing::Test {
protected:
    TempFolder data;
    TempFolder config;
    platform::IniUserDefaults userDefaults{config.path()};
    platform::AutostartEntry loginItem{config.path(), "/usr/bin/sorvane"};
    FakeWorld world;
    FakeSystem audio{world};
    app::AudioInputLookup devices{audio};
    app::AppSettings settings{userDefaults, loginItem, devices,
                              [](const std::string&) -> std::optional<std::string> { return std::nullopt; }};
};

} // namespace sorvane::testing
