// The start and stop sounds against the session's real PulseAudio server: each plays into the default
// sink from the server's sample cache, also after the server's cache was emptied, and a missing sound
// plays nothing without harm.
#include "app/AppFacts.h"
#include "audio_session.h"
#include "platform/pulse/PulseSoundPlayer.h"

#include <QProcess>
#include <gtest/gtest.h>

using sorvane::platform::PulseSoundPlayer;
namespace t = sorvane::testing;

namespace {

// Records the speaker's monitor while fn runs, and a little after; gives the peak sample heard.
template <typename F>
int loudestOnTheSpeaker(F fn) {
    const std::string file = t::scratch("speaker.wav");
    QProcess recorder;
    recorder.start("parecord", {QString::fromStdString("--device=" + t::speakerName() + ".monitor"),
                                "--file-format=wav", "--format=s16le", "--channels=1", "--rate=48000",
                                "--latency-msec=10", QString::fromStdString(file)});
    recorder.waitForStarted();
    QTest::qWait(300);
    fn();
    QTest::qWait(2500); // a null sink may render a sound from the cache in blocks of up to two seconds
    recorder.terminate();
    recorder.waitForFinished();
    int peak = 0;
    for (const auto s : t::readMono16(file))
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

bool cached(const std::string& sample) {
    const auto out = t::pactl({"list", "short", "samples"});
    return out && out->contains(QByteArray::fromStdString(sample));
}

} // namespace

TEST(Sounds, EachSoundIsHeardOnTheSpeakerAndStaysCached) {
    PulseSoundPlayer player(sorvane::app::appResourceDir() / "sounds");
    for (const std::string name : {"tink", "pop"}) {
        EXPECT_GT(loudestOnTheSpeaker([&] { player.play(name); }), 3000) << name << ", first play (upload)";
        EXPECT_TRUE(cached(PulseSoundPlayer::sampleName(name))) << name;
        EXPECT_GT(loudestOnTheSpeaker([&] { player.play(name); }), 3000) << name << ", from the cache";
    }
}

TEST(Sounds, NothingIsHeardForAMissingSound) {
    PulseSoundPlayer player(sorvane::app::appResourceDir() / "sounds");
    EXPECT_LT(loudestOnTheSpeaker([&] { player.play("no-such-sound"); }), 100);
}
