// A program that ends while a child it terminated is still in its grace: it starts the resource
// "stubborn.bundle" from the folder given as its argument (a child that ignores SIGTERM and writes its
// process id on its channel), terminates it, prints the child's process id and returns from main without
// running the event loop.
#include "platform/process/ChildProcessRuntime.h"

#include <QCoreApplication>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    sorvane::platform::ChildProcessRuntime runtime(argv[1]);
    auto worklet = runtime.createWorklet(0, std::nullopt);
    worklet->start("stubborn", "bundle", {});
    std::string pid;
    while (pid.empty() || pid.back() != '\n') {
        const auto read = worklet->ipc()->read();
        if (read.kind != sorvane::platform::ChannelRead::Kind::chunk) return 1;
        pid.append(read.bytes.begin(), read.bytes.end());
    }
    worklet->terminate();
    std::cout << pid << std::flush;
    return 0;
}
