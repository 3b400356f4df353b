/*
 * Replaces the worker process with in-memory queues, so that a host can be driven without spawning
 * anything. The runtime gives its one channel to each worklet it creates; a test feeds reads into
 * that channel, the host's reader takes them out in order, and the bytes the host writes are
 * decoded into frames, recorded and shown to an observer. The channel's queues and records are
 * shared between threads under one mutex, while the worklet and runtime records are plain fields
 * without a lock. Closing is final and wakes a blocked reader.
 */
#pragma once
// A worklet runtime in memory for host and self-test tests: the test (or a scripted worker) feeds what
// the worker "sends", and sees every byte the host writes.

#include "ipc/Framing.h"
#include "ipc/Messages.h"
#include "platform/WorkletRuntime.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sorvane::fakes {

class FakeChannel : public platform::WorkletChannel {
public:
    // What the next read() returns, in order.
    void feed(platform::ChannelRead read) {
        {
            std::lock_guard lock(mutex_);
            reads_.push_back(std::move(read));
        }
        changed_.notify_all();
    }
    void feedBytes(const ipc::Bytes& bytes) { feed({platform::ChannelRead::Kind::chunk, bytes, {}}); }
    void feedMessage(const nlohmann::json& message) {
        const std::string text = message.dump();
        feedBytes(ipc::Framing::encode(ipc::FrameKind::json, ipc::Bytes(text.begin(), text.end())));
    }

    // Blocks until something is fed or the channel closes, as a reader thread expects.
    platform::ChannelRead read() override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return closed_ || !reads_.empty(); });
        // Closing wins over queued reads: what was fed but not yet read is never delivered.
        if (closed_) return {platform::ChannelRead::Kind::closed, {}, {}};
        auto read = std::move(reads_.front());
        reads_.pop_front();
        return read;
    }

    // Accepts everything unless a script of accepted counts is set; each entry is used once.
    long write(std::span<const std::uint8_t> bytes) override {
        std::function<void(const ipc::Frame&)> observer;
        std::vector<ipc::Frame> frames;
        long accepted = 0;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return 0;
            accepted = static_cast<long>(bytes.size());
            if (!script_.empty()) {
                // The script can only lower the count: an entry of 7 for a 10-byte write accepts
                // 7, and for a 3-byte write accepts 3.
                accepted = std::min<long>(script_.front(), accepted);
                script_.pop_front();
            }
            // A refused write uses up its script entry but leaves no record, so writes() lists
            // only calls that made progress.
            if (accepted <= 0) return accepted;
            written_.insert(written_.end(), bytes.begin(), bytes.begin() + accepted);
            writes_.push_back(accepted);
            // The decoder keeps partial input between calls. A 10-byte frame taken as 3 and then 7
            // bytes yields its frame on the second write.
            frames = decoder_.push(bytes.subspan(0, static_cast<std::size_t>(accepted)));
            for (const auto& f : frames)
                sentFrames_.push_back(f);
            // Copied under the lock and called after it is released, so the observer may feed a
            // reply or read the records without deadlocking on this non-recursive mutex.
            observer = onFrame;
        }
        changed_.notify_all();
        if (observer)
            for (const auto& f : frames)
                observer(f);
        return accepted;
    }

    void close() override {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    // Replaces what is left of an earlier script; once the entries run out, writes are accepted in
    // full again.
    void scriptWrites(std::deque<long> accepted) {
        std::lock_guard lock(mutex_);
        script_ = std::move(accepted);
    }
    // Returns a copy, so a test can inspect it while the writer goes on.
    std::vector<ipc::Frame> sentFrames() {
        std::lock_guard lock(mutex_);
        return sentFrames_;
    }
    std::vector<long> writes() {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    bool isClosed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    // Called on the writer's thread for every complete frame the host wrote.
    std::function<void(const ipc::Frame&)> onFrame;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<platform::ChannelRead> reads_;
    std::deque<long> script_;
    ipc::Bytes written_;
    std::vector<long> writes_;
    ipc::FrameDecoder decoder_;
    std::vector<ipc::Frame> sentFrames_;
    bool closed_ = false;
};

class FakeWorklet : public platform::Worklet {
public:
    explicit FakeWorklet(std::shared_ptr<FakeChannel> channel) : channel_(std::move(channel)) {}
    // A failed start throws before anything is recorded, leaving the started fields empty.
    void start(const std::string& name, const std::string& type,
               const std::vector<std::string>& args) override {
        if (failStart) throw platform::WorkletError("no such resource");
        startedName = name;
        startedType = type;
        startedArgs = args;
    }
    std::shared_ptr<platform::WorkletChannel> ipc() override { return channel_; }
    // Only counts the call. It does not close the channel, so a closed channel shows that close
    // was called on it.
    void terminate() override { ++terminations; }

    bool failStart = false;
    std::string startedName, startedType;
    std::vector<std::string> startedArgs;
    int terminations = 0;

private:
    std::shared_ptr<FakeChannel> channel_;
};

class FakeRuntime : public platform::WorkletRuntime {
public:
    // Shared by all worklets of this runtime, so once closed it is closed for later ones too.
    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    // Not owned: null until the first worklet is created, and valid only while the receiver of
    // that worklet keeps it alive.
    FakeWorklet* last = nullptr;
    bool failStart = false;

    std::unique_ptr<platform::Worklet> createWorklet(std::uint64_t memoryLimit,
                                                     std::optional<std::filesystem::path> assets) override {
        memoryLimits.push_back(memoryLimit);
        hadAssets = assets.has_value();
        auto worklet = std::make_unique<FakeWorklet>(channel);
        // The flag is copied at creation, so a test must set it before the host creates its
        // worklet.
        worklet->failStart = failStart;
        last = worklet.get();
        return worklet;
    }
    std::vector<std::uint64_t> memoryLimits;
    bool hadAssets = false;
};

} // namespace sorvane::fakes
