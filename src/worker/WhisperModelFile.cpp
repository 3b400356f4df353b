/*
 * Recognises Whisper model files and checks their structure without loading any weights. A file or
 * a buffer is wrapped in a Source, and one sequential pass goes through header, mel filters,
 * vocabulary and tensors, reading the small fields and skipping the bulk data. Each section starts
 * where the previous one ended, so the order of reads is the file layout and cannot be changed.
 * The result is either a description of the model or a text with the reason for refusal. Finding a
 * model in a folder looks only at the first four bytes, so a file found there may still fail the
 * full check.
 */
#include "worker/WhisperModelFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <set>

namespace sorvane::worker {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t ggmlMagic = 0x67676d6c; // "ggml", stored little-endian as "lmgg"
constexpr int fftBins = 201;                     // n_fft / 2 + 1 for Whisper's 400-sample window
constexpr int maxTokenBytes = 1024;
constexpr int maxNameBytes = 256;
// Well above the 1259 tensors of the largest accepted layout (32 * 15 + 32 * 24 + 11); it bounds
// the set of names while the file is being read.
constexpr std::size_t maxTensors = 4096;

// The architectures whisper.cpp knows, by encoder layers: the width and heads of each.
struct Architecture {
    // Ends up in WhisperModelInfo::size and so in the display name.
    const char* size;
    int layers;
    int state;
    int heads;
};
constexpr std::array<Architecture, 5> architectures{{
    {"tiny", 4, 384, 6},
    {"base", 6, 512, 8},
    {"small", 12, 768, 12},
    {"medium", 24, 1024, 16},
    {"large", 32, 1280, 20},
}};

// ggml's tensor types a Whisper file may hold: bytes per block and elements per block.
struct TensorType {
    int id;
    // Quantised types store whole blocks: 1024 elements of type 2 are 32 blocks of 18 bytes, 576
    // bytes in all.
    std::uint64_t blockBytes;
    std::uint64_t blockElements;
};
constexpr std::array<TensorType, 8> tensorTypes{{
    {0, 4, 1},    // F32
    {1, 2, 1},    // F16
    {2, 18, 32},  // Q4_0
    {3, 20, 32},  // Q4_1
    {6, 22, 32},  // Q5_0
    {7, 24, 32},  // Q5_1
    {8, 34, 32},  // Q8_0
    {30, 2, 1},   // BF16
}};
// Returns a pointer into the static table, or null for an id that is not listed.
const TensorType* tensorType(int id) {
    for (const auto& t : tensorTypes)
        if (t.id == id) return &t;
    return nullptr;
}
// The file types (hparams.ftype modulo the quantisation version factor) whisper.cpp maps to a type.
bool knownFileType(int ftype) {
    // The caller passes the remainder by 1000, so an ftype of 2007 is looked up as 7. A negative
    // ftype leaves a negative remainder or 0.
    static const std::set<int> known{0, 1, 2, 3, 7, 8, 9, 24};
    return known.count(ftype) > 0;
}

// Sequential reading with bounds over a file or a buffer.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    virtual std::uint64_t position() const = 0;
    // Reads exactly n bytes; false when the source has fewer left.
    virtual bool read(void* out, std::size_t n) = 0;
    // Moves n bytes on; false past the end.
    virtual bool skip(std::uint64_t n) = 0;

    // Copies the bytes in host order, so the values are right only on a little-endian machine,
    // like the magic number check.
    bool int32(std::int32_t& v) { return read(&v, sizeof v); }
};

// Keeps its own position next to the stream's, because seeking beyond the end of a file does not
// fail by itself. Both bounds checks rely on at_ never exceeding size_. When the size cannot be
// determined it counts as 0, and reads of any data fail.
class FileSource : public Source {
public:
    explicit FileSource(const fs::path& file) : in_(file, std::ios::binary) {
        std::error_code error;
        size_ = fs::file_size(file, error);
        if (error) size_ = 0;
    }
    bool open() const { return bool(in_); }
    std::uint64_t size() const override { return size_; }
    std::uint64_t position() const override { return at_; }
    bool read(void* out, std::size_t n) override {
        // Comparing with the remaining bytes avoids the overflow that at_ + n could have with a
        // huge n.
        if (n > size_ - at_) return false;
        in_.read(static_cast<char*>(out), std::streamsize(n));
        if (!in_) return false;
        at_ += n;
        return true;
    }
    bool skip(std::uint64_t n) override {
        if (n > size_ - at_) return false;
        at_ += n;
        in_.seekg(std::streamoff(at_));
        return bool(in_);
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
    std::uint64_t at_ = 0;
};

// Holds only a view, so the caller's bytes must outlive it. Follows the same bounds rule as
// FileSource.
class BufferSource : public Source {
public:
    explicit BufferSource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::uint64_t position() const override { return at_; }
    bool read(void* out, std::size_t n) override {
        if (n > bytes_.size() - at_) return false;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool skip(std::uint64_t n) override {
        if (n > bytes_.size() - at_) return false;
        at_ += n;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Every value is checked before it is used as a size or count, so damaged input ends in a message
// instead of a huge allocation or a long loop. Running out of data at any point after the magic
// number gives the same truncation message.
std::variant<WhisperModelInfo, std::string> inspect(Source& in) {
    const std::string truncated = "the file ends early: it is incomplete or damaged";
    std::uint32_t magic = 0;
    if (!in.read(&magic, sizeof magic) || magic != ggmlMagic) return std::string("it is not a Whisper model");

    std::int32_t h[11];
    for (auto& v : h)
        if (!in.int32(v)) return truncated;
    // The names follow the order of the eleven header fields in the file; swapping two would still
    // compile but check the wrong values.
    const auto [vocab, audioCtx, audioState, audioHeads, audioLayers, textCtx, textState, textHeads,
                textLayers, mels, ftype] = h;
    const Architecture* arch = nullptr;
    // Layers, width and heads must all match one row; arch stays null otherwise, which is why the
    // next test checks it before use.
    for (const auto& a : architectures)
        if (a.layers == audioLayers && a.state == audioState && a.heads == audioHeads) arch = &a;
    // large-v3-turbo keeps the large encoder with four decoder layers.
    const bool decoderFits = textLayers == audioLayers || (arch && arch->layers == 32 && textLayers == 4);
    if (!arch || textState != audioState || textHeads != audioHeads || !decoderFits)
        return std::string("it is a Whisper model of an architecture this version does not know");
    if (audioCtx != 1500 || textCtx != 448 || (mels != 80 && mels != 128) || vocab < 51864 || vocab > 51866 ||
        !knownFileType(ftype % 1000))
        return std::string("its header holds values no Whisper model has");

    std::int32_t filterMels = 0, filterBins = 0;
    if (!in.int32(filterMels) || !in.int32(filterBins)) return truncated;
    if (filterMels != mels || filterBins != fftBins) return std::string("its mel filters do not match its header");
    // The number of mels is known to be 80 or 128 here, so the product is small and positive: 80 *
    // 201 * 4 = 64320 bytes.
    if (!in.skip(std::uint64_t(filterMels) * std::uint64_t(filterBins) * sizeof(float))) return truncated;

    std::int32_t tokens = 0;
    if (!in.int32(tokens)) return truncated;
    // Fewer tokens than the header's vocabulary are accepted; only a larger number is refused.
    if (tokens < 0 || tokens > vocab) return std::string("its vocabulary is larger than its header says");
    for (std::int32_t i = 0; i < tokens; ++i) {
        std::int32_t length = 0;
        if (!in.int32(length)) return truncated;
        // The negative case has to go before the cast below, which would turn it into an enormous
        // unsigned length.
        if (length < 0 || length > maxTokenBytes) return std::string("its vocabulary holds a damaged entry");
        if (!in.skip(std::uint64_t(length))) return truncated;
    }

    std::set<std::string> names;
    // No tensor count is read, so tensors are taken until the data ends. Each round consumes at
    // least its 12-byte header or returns, so the loop terminates.
    while (in.position() < in.size()) {
        std::int32_t dims = 0, nameLength = 0, type = 0;
        if (!in.int32(dims) || !in.int32(nameLength) || !in.int32(type)) return truncated;
        if (dims < 1 || dims > 3 || nameLength < 1 || nameLength > maxNameBytes)
            return std::string("a tensor header is damaged");
        const TensorType* t = tensorType(type);
        if (!t) return std::string("a tensor has a type this version does not know");
        std::uint64_t elements = 1;
        for (std::int32_t d = 0; d < dims; ++d) {
            std::int32_t extent = 0;
            if (!in.int32(extent)) return truncated;
            if (extent < 1 || extent > (1 << 24)) return std::string("a tensor header is damaged");
            elements *= std::uint64_t(extent);
            // Checked after every factor: with at most 2^34 elements so far and an extent of at
            // most 2^24, the product stays within 2^58 and cannot overflow 64 bits.
            if (elements > (std::uint64_t(1) << 34)) return std::string("a tensor header is damaged");
        }
        std::string name(std::size_t(nameLength), '\0');
        if (!in.read(name.data(), name.size())) return truncated;
        // insert reports false for a name already seen. Unique names also make the size of the set
        // a valid tensor count for the check at the end.
        if (!names.insert(name).second || names.size() > maxTensors)
            return std::string("a tensor appears twice or there are too many");
        // Without this the division below would round down and the next header would be read from
        // the wrong place.
        if (elements % t->blockElements != 0) return std::string("a tensor header is damaged");
        if (!in.skip(elements / t->blockElements * t->blockBytes)) return truncated;
    }
    // Every layer has its tensors: 15 per encoder block, 24 per decoder block, 11 outside the blocks.
    const std::size_t expected = std::size_t(audioLayers) * 15 + std::size_t(textLayers) * 24 + 11;
    // A file cut exactly between two tensors passes all the reads above, and only the count
    // reveals it.
    if (names.size() != expected) return truncated;

    WhisperModelInfo info;
    info.size = arch->size;
    // Whisper's English-only models have 51864 vocabulary entries; the multilingual ones have one
    // or two more.
    info.englishOnly = vocab == 51864;
    info.audioLayers = audioLayers;
    info.audioState = audioState;
    info.mels = mels;
    info.vocabulary = vocab;
    info.fileBytes = in.size();
    return info;
}

} // namespace

// Gives "Whisper tiny.en" for an English-only model and "Whisper tiny" for a multilingual one.
std::string WhisperModelInfo::displayName() const {
    return "Whisper " + size + (englishOnly ? ".en" : "");
}

ModelFormat formatOf(std::string_view firstBytes) {
    if (firstBytes.size() < 4) return ModelFormat::other;
    if (firstBytes.substr(0, 4) == "lmgg") return ModelFormat::ggmlWhisper;
    // GGUF is told apart here only by its signature; inspect refuses such a file, since its magic
    // number differs.
    if (firstBytes.substr(0, 4) == "GGUF") return ModelFormat::gguf;
    return ModelFormat::other;
}

ModelFormat formatOf(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return ModelFormat::other;
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    // A file shorter than four bytes fails this read and counts as another format.
    if (!in.read(head, sizeof head)) return ModelFormat::other;
    return formatOf(std::string_view(head, sizeof head));
}

std::variant<WhisperModelInfo, std::string> inspectWhisperModel(const fs::path& file) {
    FileSource in(file);
    if (!in.open()) return std::string("it cannot be read");
    return inspect(in);
}

// Expects the bytes of a complete model: tensor data is skipped but must be present, so a header
// alone is reported as truncated.
std::variant<WhisperModelInfo, std::string> inspectWhisperModelBytes(std::string_view bytes) {
    BufferSource in(bytes);
    return inspect(in);
}

std::optional<fs::path> findWhisperModel(const fs::path& folder) {
    std::error_code error;
    std::optional<fs::path> found;
    // Looks at direct entries only. A folder that cannot be opened yields no entries, and so no
    // model.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.front() == '.' || !entry.is_regular_file(error)) continue;
        const ModelFormat format = formatOf(entry.path());
        // Both formats count as candidates, so one ggml file next to one GGUF file is already
        // ambiguous and gives no result.
        if (format != ModelFormat::ggmlWhisper && format != ModelFormat::gguf) continue;
        if (found) return std::nullopt; // two candidates: which one is meant cannot be told
        found = entry.path();
    }
    return found;
}

} // namespace sorvane::worker
