// Decodes arbitrary bytes as a worker message. Decoding must never crash or hang; whatever decodes
// must survive encoding and decoding again unchanged.
#include "ipc/Messages.h"

#include <cstdlib>

using namespace sorvane::ipc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const WorkerMessage message = WorkerMessage::decode(std::span(data, size));
        if (!(WorkerMessage::decode(message.encoded()) == message)) std::abort();
    } catch (const MessageDecodingError& e) {
        if (e.description().empty()) std::abort();
    }
    (void)AppMessages::decode(std::span(data, size));
    return 0;
}
