#include "platform/pulse/PulseInputWatch.h"

#include "platform/pulse/PulseConnection.h"

namespace sorvane::platform {

namespace {

// One count of the server's input sources, handed to the counter when the list ends.
struct Count {
    pa_threaded_mainloop* loop;
    std::shared_ptr<std::atomic<int>> inputs;
    int found = 0;

    static void onSource(pa_context*, const pa_source_info* info, int eol, void* self) {
        auto* count = static_cast<Count*>(self);
        if (eol) {
            if (eol > 0) count->inputs->store(count->found);
            pa_threaded_mainloop_signal(count->loop, 0); // wakes a caller waiting for the first count
            delete count;
            return;
        }
        if (info->monitor_of_sink == PA_INVALID_INDEX && info->channel_map.channels > 0) ++count->found;
    }
};

// Starts a count on the server's thread (the loop is locked).
pa_operation* startCount(pa_threaded_mainloop* loop, pa_context* context,
                         const std::shared_ptr<std::atomic<int>>& inputs) {
    auto* count = new Count{loop, inputs};
    pa_operation* op = pa_context_get_source_info_list(context, &Count::onSource, count);
    if (!op) delete count;
    return op;
}

} // namespace

PulseInputWatch::PulseInputWatch() = default;

PulseInputWatch::~PulseInputWatch() {
    detach();
}

bool PulseInputWatch::hasInput() {
    if (!connection_ || !connection_->isReady()) {
        detach();
        auto connection = PulseConnection::shared();
        if (!connection) return false;
        attach(std::move(connection));
    }
    return inputs_->load() > 0;
}

void PulseInputWatch::attach(std::shared_ptr<PulseConnection> connection) {
    connection_ = std::move(connection);
    inputs_ = std::make_shared<std::atomic<int>>(0);
    pa_context* context = connection_->context();
    pa_threaded_mainloop* loop = connection_->loop();
    listener_ = connection_->addListener([loop, context, inputs = inputs_](const PulseConnection::Event& e) {
        if (e.connectionLost) {
            inputs->store(0);
            return;
        }
        if ((e.type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE) return;
        if (pa_operation* op = startCount(loop, context, inputs)) pa_operation_unref(op);
    });
    // The first count is waited for, so the answer is right from the start.
    PulseLock lock(connection_->loop());
    connection_->waitFor(startCount(loop, context, inputs_));
}

void PulseInputWatch::detach() {
    if (connection_) connection_->removeListener(listener_);
    connection_.reset();
    inputs_->store(0);
}

} // namespace sorvane::platform
