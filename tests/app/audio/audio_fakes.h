#pragma once
// A scripted audio system for recorder tests: sources, a default source, engines whose starts can be
// refused, which fail when their chosen source is gone, and which the test feeds and notifies.

#include "platform/AudioSystem.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::testing {

struct FakeEngine;

struct FakeWorld {
    bool reachable = true;
    std::vector<platform::InputSource> sources;
    std::string defaultName;
    ipc::AudioFormat format{48000, 2, ipc::SampleType::float32};
    int refuseStarts = 0; // the next this many start() calls fail
    std::vector<FakeEngine*> engines;
    int enginesMade = 0;

    void addSource(std::uint32_t id, std::string uid, std::string name, std::uint32_t channels = 2,
                   bool monitor = false) {
        sources.push_back({id, std::move(uid), std::move(name), channels, monitor});
    }
    void removeSource(const std::string& uid) {
        std::erase_if(sources, [&](const auto& s) { return s.uid == uid; });
        if (defaultName == uid) defaultName.clear();
    }
    bool has(const std::string& uid) const {
        return std::any_of(sources.begin(), sources.end(), [&](const auto& s) { return s.uid == uid; });
    }
    FakeEngine* engine() const { return engines.empty() ? nullptr : engines.back(); }
};

struct FakeEngine : platform::CaptureEngine {
    FakeWorld& world;
    std::string device;
    Tap tap;
    bool running = false;
    std::function<void()> handler;
    std::uint64_t phase = 0; // frames of sine fed so far, so consecutive buffers join smoothly

    explicit FakeEngine(FakeWorld& w) : world(w) {
        world.engines.push_back(this);
        ++world.enginesMade;
    }
    ~FakeEngine() override { std::erase(world.engines, this); }

    void setDevice(const std::string& name) override { device = name; }
    ipc::AudioFormat inputFormat() override {
        const std::string& source = device.empty() ? world.defaultName : device;
        for (const auto& s : world.sources)
            if (s.uid == source && !(device.empty() && s.isMonitor)) return world.format;
        return {0, 0, ipc::SampleType::float32}; // no such source, or only a monitor as the default
    }
    void installTap(const ipc::AudioFormat&, std::uint32_t, Tap t) override { tap = std::move(t); }
    void removeTap() override {
        tap = nullptr;
        running = false;
    }
    void start() override {
        if (world.refuseStarts > 0) {
            --world.refuseStarts;
            throw platform::CaptureEngineError("Access denied");
        }
        if (!device.empty() && !world.has(device)) throw platform::CaptureEngineError("No such entity");
        running = true;
    }
    void stop() override { running = false; }
    double outputSampleRate() const override { return running ? world.format.sampleRate : 0; }
    void setConfigurationChangeHandler(std::function<void()> h) override { handler = std::move(h); }

    // Delivers frames of interleaved float samples, as the capture thread would.
    void feed(const std::vector<float>& interleaved) {
        if (running && tap)
            tap(interleaved.data(), std::uint32_t(interleaved.size() / world.format.channels));
    }
    // A sine of the given amplitude on every channel, frames long.
    void feedSine(double amplitude, std::uint32_t frames, double hz = 440) {
        std::vector<float> data(frames * world.format.channels);
        for (std::uint32_t i = 0; i < frames; ++i)
            for (std::uint32_t c = 0; c < world.format.channels; ++c)
                data[i * world.format.channels + c] =
                    float(amplitude * std::sin(2 * M_PI * hz * double(phase + i) / world.format.sampleRate));
        phase += frames;
        feed(data);
    }
    // Reports a configuration change and lets the main thread handle it.
    void changeConfiguration() {
        if (handler) handler();
        QCoreApplication::sendPostedEvents();
    }
};

struct FakeSystem : platform::AudioSystem {
    FakeWorld& world;
    explicit FakeSystem(FakeWorld& w) : world(w) {}
    bool reachable() override { return world.reachable; }
    std::vector<platform::InputSource> sources() override {
        return world.reachable ? world.sources : decltype(world.sources){};
    }
    std::optional<platform::InputSource> defaultSource() override {
        for (const auto& s : world.sources)
            if (s.uid == world.defaultName) return s;
        return std::nullopt;
    }
    std::unique_ptr<platform::CaptureEngine> makeEngine() override {
        return std::make_unique<FakeEngine>(world);
    }
};

} // namespace sorvane::testing
