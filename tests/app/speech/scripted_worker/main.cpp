// A stand-in speech worker for tests: it speaks the worker protocol on file descriptor 3 like the
// real one, but follows a script instead of recognising speech, so tests can make it reply late,
// fail, report a full disk or die on cue.
//
// Start contract: the home directory, "app" and the environment JSON on file descriptor 4
// (ipc/StartArguments.h). The script is
// HOME/script.json:
//   {"launches": [ {"onStart": [actions], "on": {"dictation.stop": [[actions], [actions], ...]}} ]}
// Launch n (counted in HOME/launches across processes) uses entry min(n, last). For each command
// type, the k-th occurrence uses action list min(k, last). Actions: {"send": {json}},
// {"sleepMs": n}, {"exit": code}, {"freeze": true} (stops itself with SIGSTOP, like a hung worker).
// Without a script entry the worker reports ready at start, answers
// the k-th dictation.stop with "transcript k" and answers worker.shutdown with worker.stopped and exit.
// Every command received is appended to HOME/received.log ("audio <bytes>" for audio frames).

#include "ipc/Framing.h"
#include "ipc/Messages.h"
#include "ipc/StartArguments.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unistd.h>

using namespace sorvane::ipc;
using nlohmann::json;

namespace {

constexpr int channel = 3;
std::string home;

void writeAll(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(channel, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::_Exit(3);
        done += std::size_t(n);
    }
}

void send(const json& message) {
    const std::string text = message.dump();
    writeAll(Framing::encode(FrameKind::json, Bytes(text.begin(), text.end())));
}

void logReceived(const std::string& line) {
    std::ofstream(home + "/received.log", std::ios::app) << line << '\n';
}

void run(const json& actions) {
    for (const auto& action : actions) {
        if (action.contains("send")) send(action["send"]);
        if (action.contains("sleepMs"))
            std::this_thread::sleep_for(std::chrono::milliseconds(action["sleepMs"].get<int>()));
        if (action.contains("exit")) std::_Exit(action["exit"].get<int>());
        if (action.contains("freeze")) ::raise(SIGSTOP);
    }
}

// The action list for the k-th (0-based) occurrence, or null when the script has none.
json pick(const json& lists, std::size_t k) {
    if (!lists.is_array() || lists.empty()) return nullptr;
    return lists[std::min(k, lists.size() - 1)];
}

int nextLaunch() {
    int n = 0;
    std::ifstream(home + "/launches") >> n;
    std::ofstream(home + "/launches", std::ios::trunc) << n + 1;
    return n;
}

} // namespace

int main() {
    const auto args = StartArguments::read();
    if (!args || args->size() < 3) return 2;
    home = (*args)[0];
    json launch = json::object();
    if (std::ifstream file(home + "/script.json"); file) {
        const json script = json::parse(file, nullptr, false);
        if (script.is_object() && script.contains("launches")) {
            const json picked = pick(script["launches"], std::size_t(nextLaunch()));
            if (picked.is_object()) launch = picked;
        }
    }
    logReceived("launch " + (*args)[1] + " " + (*args)[2]);

    if (launch.contains("onStart"))
        run(launch["onStart"]);
    else
        send({{"type", "models.status"}, {"state", "ready"}});

    const json on = launch.value("on", json::object());
    std::map<std::string, std::size_t> seen;
    FrameDecoder decoder;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(channel, buffer, sizeof buffer);
        if (n <= 0) return 0;
        for (const Frame& frame : decoder.push(std::span(buffer, std::size_t(n)))) {
            if (frame.kind == FrameKind::audio) {
                logReceived("audio " + std::to_string(frame.payload.size()));
                continue;
            }
            const auto command = AppMessages::decode(frame.payload);
            if (!command) continue;
            const std::string type(AppMessages::type(*command));
            logReceived(type);
            const std::size_t k = seen[type]++;
            const json actions = pick(on.value(type, json()), k);
            if (!actions.is_null()) {
                run(actions);
            } else if (type == "dictation.stop") {
                send({{"type", "transcript.final"},
                      {"text", "transcript " + std::to_string(k + 1)},
                      {"softBreaks", json::array()}});
            } else if (type == "worker.shutdown") {
                send({{"type", "worker.stopped"}});
                return 0;
            }
        }
    }
}
