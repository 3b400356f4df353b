#pragma once
// Helpers for tests that run the real speech worker: synthesised speech in the worker's audio format,
// and the process ids of the worker children of this test process.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace sorvane::testing {

// Speech from flite as raw 16 kHz mono 16-bit PCM, made in scratch; empty when synthesis fails.
inline std::vector<std::uint8_t> speechPcm(const std::filesystem::path& scratch, const std::string& text,
                                           const std::string& voice = "slt") {
    const auto wav = scratch / "speech.wav", raw = scratch / "speech.raw";
    const std::string cmd = "flite -voice " + voice + " -t '" + text + "' -o '" + wav.string() +
                            "' && sox '" + wav.string() + "' -r 16000 -c 1 -b 16 -e signed-integer -t raw '" +
                            raw.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Process ids of the living children of parentProcess (by default this process) that run the worker bundle
// ("app.bundle").
inline std::vector<pid_t> workerProcesses(pid_t parentProcess = ::getpid()) {
    std::vector<pid_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos || line.find("(app.bundle)") == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        std::sscanf(line.c_str() + close + 2, "%c %d", &state, &parent);
        if (parent == parentProcess && state != 'Z') out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

} // namespace sorvane::testing
