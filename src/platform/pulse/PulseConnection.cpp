/*
 * Keeps one PulseAudio context alive on its own loop thread and turns PulseAudio's asynchronous
 * calls into blocking queries. shared() returns the stored connection while it is ready and
 * otherwise builds another through connect(). A query checks isReady(), locks the loop, starts an
 * operation with a Query on the caller's stack as its data, and sleeps in waitFor() until the
 * callback has filled the Query and signalled. Server events go the opposite way: onState() and
 * onSubscription() run on the loop thread and pass an Event through notify() to the listeners.
 */
#include "platform/pulse/PulseConnection.h"

#include <cstdlib>

namespace sorvane::platform {

namespace {

std::mutex sharedMutex;
std::shared_ptr<PulseConnection> sharedConnection;

bool contextGood(pa_context* c) {
    return c && PA_CONTEXT_IS_GOOD(pa_context_get_state(c));
}

} // namespace

// The mutex is held through connect(), so threads asking at the same time share one attempt. A
// connection that is no longer ready is only dropped here; other holders keep the old one until
// they let go. A failed attempt stores nothing, so the next call tries again.
std::shared_ptr<PulseConnection> PulseConnection::shared() {
    std::lock_guard guard(sharedMutex);
    if (sharedConnection && sharedConnection->isReady()) return sharedConnection;
    sharedConnection.reset();
    std::shared_ptr<PulseConnection> fresh(new PulseConnection());
    if (!fresh->connect()) return nullptr;
    sharedConnection = fresh;
    return fresh;
}

// On failure loop_ and context_ may already be set; the destructor frees whatever was made.
bool PulseConnection::connect() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    pa_threaded_mainloop_set_name(loop_, "sorvane-pulse");
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Sorvane");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.quellix.sorvane");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Sorvane", props);
    pa_proplist_free(props);
    if (!context_) return false;
    pa_context_set_state_callback(context_, &PulseConnection::onState, this);
    pa_context_set_subscribe_callback(context_, &PulseConnection::onSubscription, this);
    if (pa_threaded_mainloop_start(loop_) < 0) return false;

    // The loop thread runs from here on, so the context is touched only under the lock. Each
    // return below releases it before the destructor can stop the loop.
    PulseLock lock(loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    // Waiting gives up the lock while asleep, and onState() signals on each state change, so the
    // state is read again after every wake-up.
    for (;;) {
        const auto state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) return false;
        pa_threaded_mainloop_wait(loop_);
    }
    const auto mask =
        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    // Dropping the reference does not cancel the request; nobody waits for its answer.
    if (pa_operation* op = pa_context_subscribe(context_, mask, nullptr, nullptr)) pa_operation_unref(op);
    return true;
}

PulseConnection::~PulseConnection() {
    if (loop_) {
        {
            PulseLock lock(loop_);
            if (context_) {
                // Disconnecting changes the state, which would call onState() and the listeners on
                // an object being destroyed.
                pa_context_set_state_callback(context_, nullptr, nullptr);
                pa_context_set_subscribe_callback(context_, nullptr, nullptr);
                pa_context_disconnect(context_);
                pa_context_unref(context_);
                context_ = nullptr;
            }
        }
        // Stopping joins the loop's thread, which needs the lock to finish, so the lock is
        // released first. For the same reason the last owner must not let go on that thread.
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    } else if (context_) {
        pa_context_unref(context_);
    }
}

bool PulseConnection::isReady() const {
    if (!loop_ || !context_) return false;
    // The lock is gone again when the caller gets the answer, so a query can still lose the server
    // afterwards; waitFor() covers that.
    PulseLock lock(loop_);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

std::string PulseConnection::lastError() const {
    return pa_strerror(lastErrno());
}

int PulseConnection::lastErrno() const {
    return context_ ? pa_context_errno(context_) : PA_ERR_CONNECTIONREFUSED;
}

void PulseConnection::onState(pa_context* c, void* self) {
    auto* me = static_cast<PulseConnection*>(self);
    const auto state = pa_context_get_state(c);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        Event e;
        e.connectionLost = true;
        me->notify(e);
    }
    // Wakes connect() and waitFor(), which both look at the context's state again.
    pa_threaded_mainloop_signal(me->loop_, 0);
}

void PulseConnection::onSubscription(pa_context*, pa_subscription_event_type_t t, std::uint32_t idx,
                                     void* self) {
    Event e;
    e.type = t;
    e.index = idx;
    static_cast<PulseConnection*>(self)->notify(e);
}

// Holds listenersMutex_ while the listeners run, so a listener that adds or removes a listener
// here would deadlock.
void PulseConnection::notify(const Event& event) {
    std::lock_guard guard(listenersMutex_);
    for (auto& [id, listener] : listeners_)
        listener(event);
}

int PulseConnection::addListener(Listener listener) {
    std::lock_guard guard(listenersMutex_);
    // Ids count up from 1 and are not reused, so 0 never names a listener.
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

// Blocks while notify() is delivering, so once this returns the listener is not running and will
// not be called again.
void PulseConnection::removeListener(int id) {
    std::lock_guard guard(listenersMutex_);
    listeners_.erase(id);
}

// Takes over the caller's reference to the operation. A null operation counts as failure, so the
// start call can be passed in directly.
bool PulseConnection::waitFor(pa_operation* op) {
    if (!op) return false;
    // A signal meant for another waiter wakes this one too, hence the loop; the context check ends
    // it when the server goes away.
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && contextGood(context_))
        pa_threaded_mainloop_wait(loop_);
    // Done only means that the answer came. A refusal is done too, so the queries also look at
    // what their callback stored.
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_unref(op);
    return done;
}

namespace {

// State shared between a query and its callbacks.
template <typename T>
struct Query {
    // The callbacks are captureless lambdas, as a C interface needs, so the loop to signal travels
    // in here.
    pa_threaded_mainloop* loop;
    T result{};
    bool ok = false;
};

} // namespace

std::optional<PulseServerInfo> PulseConnection::serverInfo() {
    if (!isReady()) return std::nullopt;
    Query<PulseServerInfo> q{loop_};
    PulseLock lock(loop_);
    auto cb = [](pa_context*, const pa_server_info* info, void* data) {
        auto* q = static_cast<Query<PulseServerInfo>*>(data);
        if (info) {
            // The strings belong to PulseAudio and last only for the callback, so they are copied.
            q->result.defaultSinkName = info->default_sink_name ? info->default_sink_name : "";
            q->result.defaultSourceName = info->default_source_name ? info->default_source_name : "";
            q->ok = true;
        }
        pa_threaded_mainloop_signal(q->loop, 0);
    };
    if (!waitFor(pa_context_get_server_info(context_, cb, &q)) || !q.ok) return std::nullopt;
    return q.result;
}

namespace {

PulseSource toSource(const pa_source_info* info) {
    PulseSource s;
    s.index = info->index;
    s.name = info->name ? info->name : "";
    s.description = info->description ? info->description : "";
    s.channels = info->sample_spec.channels;
    s.rate = info->sample_spec.rate;
    s.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    return s;
}

} // namespace

std::vector<PulseSource> PulseConnection::sources() {
    if (!isReady()) return {};
    Query<std::vector<PulseSource>> q{loop_};
    PulseLock lock(loop_);
    auto cb = [](pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* q = static_cast<Query<std::vector<PulseSource>>*>(data);
        // Each source brings a call with eol 0, then a last call has eol above 0, or below 0 on an
        // error: two sources make three calls. Only a complete list sets ok; a broken one is
        // returned as empty.
        if (eol > 0) q->ok = true;
        if (info) q->result.push_back(toSource(info));
        if (eol) pa_threaded_mainloop_signal(q->loop, 0);
    };
    if (!waitFor(pa_context_get_source_info_list(context_, cb, &q)) || !q.ok) return {};
    return q.result;
}

std::optional<PulseSource> PulseConnection::source(const std::string& name) {
    if (!isReady()) return std::nullopt;
    Query<std::optional<PulseSource>> q{loop_};
    PulseLock lock(loop_);
    auto cb = [](pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* q = static_cast<Query<std::optional<PulseSource>>*>(data);
        // An unknown name brings no info, only a negative eol, so the result stays empty.
        if (info) q->result = toSource(info);
        if (eol) pa_threaded_mainloop_signal(q->loop, 0);
    };
    if (!waitFor(pa_context_get_source_info_by_name(context_, name.c_str(), cb, &q))) return std::nullopt;
    return q.result;
}

// None means that the state is unknown, which callers can tell from false, a sink that is not
// muted.
std::optional<bool> PulseConnection::sinkMuted(const std::string& sinkName) {
    if (!isReady()) return std::nullopt;
    Query<std::optional<bool>> q{loop_};
    PulseLock lock(loop_);
    auto cb = [](pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* q = static_cast<Query<std::optional<bool>>*>(data);
        if (info) q->result = info->mute != 0;
        if (eol) pa_threaded_mainloop_signal(q->loop, 0);
    };
    if (!waitFor(pa_context_get_sink_info_by_name(context_, sinkName.c_str(), cb, &q))) return std::nullopt;
    return q.result;
}

int PulseConnection::setSinkMuted(const std::string& sinkName, bool muted) {
    if (!isReady()) return PA_ERR_CONNECTIONREFUSED;
    Query<bool> q{loop_};
    PulseLock lock(loop_);
    auto cb = [](pa_context*, int success, void* data) {
        auto* q = static_cast<Query<bool>*>(data);
        q->ok = success != 0;
        pa_threaded_mainloop_signal(q->loop, 0);
    };
    if (!waitFor(pa_context_set_sink_mute_by_name(context_, sinkName.c_str(), muted ? 1 : 0, cb, &q)) ||
        !q.ok) {
        // A failure must not look like the 0 of success, so a missing error number becomes
        // PA_ERR_UNKNOWN.
        const int err = pa_context_errno(context_);
        return err != 0 ? err : PA_ERR_UNKNOWN;
    }
    return 0;
}

std::vector<PulseSinkInput> PulseConnection::sinkInputs() {
    if (!isReady()) return {};
    Query<std::vector<PulseSinkInput>> q{loop_};
    PulseLock lock(loop_);
    auto cb = [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
        auto* q = static_cast<Query<std::vector<PulseSinkInput>>*>(data);
        if (eol > 0) q->ok = true;
        if (info) {
            PulseSinkInput in;
            in.index = info->index;
            in.sink = info->sink;
            in.corked = info->corked != 0;
            if (const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID)) {
                char* end = nullptr;
                const long value = std::strtol(pid, &end, 10);
                // The whole text must be a number: 4711 is taken, while 47x stops at the x and an
                // empty text stops at its start, and both leave processId unset.
                if (end != pid && *end == '\0') in.processId = value;
            }
            q->result.push_back(in);
        }
        if (eol) pa_threaded_mainloop_signal(q->loop, 0);
    };
    if (!waitFor(pa_context_get_sink_input_info_list(context_, cb, &q)) || !q.ok) return {};
    return q.result;
}

} // namespace sorvane::platform
