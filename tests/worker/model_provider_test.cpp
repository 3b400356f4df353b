/*
 * Checks two helpers of the model provider against tables: the folder name taken from an archive
 * URL, and the throttle that thins out progress reports. The throttle remembers its last report,
 * so its steps run in order on one object, with the time passed in.
 */
#include "worker/ModelProvider.h"

#include <gtest/gtest.h>

using sorvane::worker::ModelProvider;
using sorvane::worker::ProgressThrottle;

TEST(ModelProvider, FolderNameComesFromTheArchiveName) {
    // The query, archive suffix and leading dots go, while the inner dot of "v1.2" stays. When
    // nothing is left, the name is "model".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://example.org/models/en-us.tar.gz", "en-us"},
        {"http://127.0.0.1:8080/tiny-model.tgz?token=1", "tiny-model"},
        {"file:///srv/models/my%20model.tar.gz", "mymodel"},
        {"file:///srv/models/..tar.gz", "model"},
        {"https://example.org/", "model"},
        {"https://example.org/.hidden.tar.gz", "hidden"},
        {"https://example.org/v1.2.tar.gz", "v1.2"},
        {"https://example.org/en-us.tar.xz", "en-us"},
        {"https://example.org/en-us.tar.bz2", "en-us"},
        {"https://example.org/en-us.zip", "en-us"},
        {"https://example.org/en-us.tar", "en-us"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(ModelProvider::folderNameFor(url), name) << url;
}

TEST(ProgressThrottle, ReportsEveryPercentOrQuarterSecondWhileRising) {
    ProgressThrottle throttle;
    struct Step {
        double progress;
        qint64 ms;
        bool reported;
    };
    // Time counts from the last report, not the last call: after the report at 20 ms, 100 is too
    // soon, while 271 is 251 ms later.
    const std::vector<Step> steps = {
        {0.000, 0, true},    // the first value
        {0.005, 10, false},  // half a percent, 10 ms later
        {0.011, 20, true},   // a full percent above the last report
        {0.012, 100, false}, //
        {0.013, 271, true},  // 250 ms since the last report
        {0.013, 600, false}, // not rising
        {0.010, 900, false}, // falling
        {1.000, 901, true},  // done
    };
    for (const auto& s : steps)
        EXPECT_EQ(throttle.shouldReport(s.progress, s.ms), s.reported) << s.progress;
}
