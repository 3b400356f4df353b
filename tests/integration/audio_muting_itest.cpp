// Media muting against the session's real PulseAudio server: the default sink is muted only while
// another process plays into it, a user's mute is never undone, and a mute left by a run that died is
// recovered.
#include "audio_session.h"
#include "core/media/MediaMuter.h"
#include "platform/pulse/PulseConnection.h"
#include "platform/pulse/SystemOutput.h"

#include <gtest/gtest.h>
#include <memory>

using sorvane::core::MediaMuter;
using sorvane::core::MemoryKeyValueStore;
using sorvane::platform::PulseConnection;
using sorvane::platform::PulseLock;
using sorvane::platform::SystemOutput;
namespace t = sorvane::testing;

namespace {

// Another program playing into the default sink until destroyed.
class OtherPlayer {
public:
    // Reading /dev/zero gives an endless, silent stream. A started process does not yet mean a
    // stream on the server, so tests wait for isPlaying() or the like before relying on it.
    OtherPlayer() {
        process_.start("pacat",
                       {"--playback", QString::fromStdString("--device=" + t::speakerName()), "/dev/zero"});
        process_.waitForStarted();
    }
    ~OtherPlayer() {
        // The input never ends, so the player has to be killed; waiting then reaps the process.
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

// A playback stream of this very process, writing silence.
class OwnPlayer {
public:
    // The stream is made on the process's shared connection. If there is none, stream_ stays null,
    // started() is false and the destructor has nothing to release.
    OwnPlayer() : connection_(PulseConnection::shared()) {
        if (!connection_) return;
        // PulseAudio calls from outside the loop's thread need its lock. Holding it to the end of
        // the constructor keeps the write callback from running until setup is complete.
        PulseLock lock(connection_->loop());
        pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, 48000, 2};
        stream_ = pa_stream_new(connection_->context(), "own sound", &sampleSpec, nullptr);
        pa_stream_set_write_callback(
            stream_,
            [](pa_stream* s, std::size_t bytes, void*) {
                void* data = nullptr;
                // The call may change bytes to the size of the buffer it hands out, so the
                // clearing and the write below must use the updated value.
                if (pa_stream_begin_write(s, &data, &bytes) < 0 || !data) return;
                std::memset(data, 0, bytes);
                pa_stream_write(s, data, bytes, nullptr, 0, PA_SEEK_RELATIVE);
            },
            nullptr);
        pa_stream_connect_playback(stream_, t::speakerName().c_str(), nullptr, PA_STREAM_NOFLAGS, nullptr,
                                   nullptr);
    }
    ~OwnPlayer() {
        if (!stream_) return;
        PulseLock lock(connection_->loop());
        // The callback is removed before the stream is disconnected and released, all under the
        // lock, so it cannot run on a stream being torn down.
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    bool started() const { return stream_ != nullptr; }

private:
    std::shared_ptr<PulseConnection> connection_;
    pa_stream* stream_ = nullptr;
};

// The short listing has one line per stream, so newlines are counted; no streams means empty
// output. A failed pactl call is false for any n, including 0.
bool sinkInputCount(int n) {
    const auto out = t::pactl({"list", "short", "sink-inputs"});
    return out && out->count('\n') == n;
}

struct AudioMutingTest : ::testing::Test {
    SystemOutput output;
    MemoryKeyValueStore defaults;
    void SetUp() override {
        // The mute belongs to the server and outlasts a test: UserMuteIsLeftAlone, for one, ends
        // with the sink muted.
        ASSERT_TRUE(t::pactl({"set-sink-mute", QString::fromStdString(t::speakerName()), "0"}));
        // A stream of the previous test's player may linger briefly on the server and would make
        // the sink look busy.
        ASSERT_TRUE(t::waitUntil([] { return sinkInputCount(0); }));
    }
    bool flag() const { return defaults.boolean(MediaMuter::flagKey); }
};

TEST_F(AudioMutingTest, NothingPlayingIsNotMuted) {
    EXPECT_FALSE(output.isPlaying());
    MediaMuter muter(output, defaults);
    muter.begin();
    EXPECT_FALSE(t::sinkMuted(t::speakerName()));
    // Stricter than flag(): the key must not be stored at all, not even as false.
    EXPECT_FALSE(defaults.contains(MediaMuter::flagKey));
    muter.end();
    EXPECT_FALSE(t::sinkMuted(t::speakerName()));
}

TEST_F(AudioMutingTest, OwnSoundDoesNotCountAsPlaying) {
    OwnPlayer own;
    ASSERT_TRUE(own.started());
    // Until the server lists the stream, isPlaying() would be false anyway and the check below
    // would prove nothing.
    ASSERT_TRUE(t::waitUntil([] { return sinkInputCount(1); }));
    EXPECT_FALSE(output.isPlaying());
}

TEST_F(AudioMutingTest, MutedWhileAnotherProcessPlaysAndRestoredAfter) {
    OtherPlayer player;
    ASSERT_TRUE(t::waitUntil([&] { return output.isPlaying(); }));
    MediaMuter muter(output, defaults);
    muter.begin();
    EXPECT_TRUE(t::sinkMuted(t::speakerName()));
    EXPECT_TRUE(output.isMuted());
    EXPECT_TRUE(flag());
    muter.end();
    EXPECT_FALSE(t::sinkMuted(t::speakerName()));
    EXPECT_FALSE(flag());
}

TEST_F(AudioMutingTest, UserMuteIsLeftAlone) {
    OtherPlayer player;
    ASSERT_TRUE(t::waitUntil([&] { return output.isPlaying(); }));
    // The mute is set before begin(), so the muter finds the sink already muted while something
    // plays. It then stores no flag, and end() leaves the mute in place.
    ASSERT_TRUE(t::pactl({"set-sink-mute", QString::fromStdString(t::speakerName()), "1"}));
    MediaMuter muter(output, defaults);
    muter.begin();
    EXPECT_FALSE(flag());
    muter.end();
    EXPECT_TRUE(t::sinkMuted(t::speakerName()));
}

TEST_F(AudioMutingTest, MuteLeftByADeadRunIsRecoveredAtLaunch) {
    {
        OtherPlayer player;
        ASSERT_TRUE(t::waitUntil([&] { return output.isPlaying(); }));
        auto dying = std::make_unique<MediaMuter>(output, defaults);
        dying->begin();
        ASSERT_TRUE(t::sinkMuted(t::speakerName()));
        // The run ends here without end(); only the stored flag survives.
    }
    // The new objects share only defaults with the run that died. end() is called without begin(),
    // so the stored flag alone must tell it to unmute.
    SystemOutput freshOutput;
    MediaMuter atLaunch(freshOutput, defaults);
    atLaunch.end();
    EXPECT_FALSE(t::sinkMuted(t::speakerName()));
    EXPECT_FALSE(flag());
}

} // namespace
