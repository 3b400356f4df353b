// make-whisper-model SIZE OUT [--multilingual] [--seed N]: writes a Whisper model in whisper.cpp's ggml
// format with the real architecture of SIZE (tiny, base or small), a vocabulary of made-up words and
// random weights from a fixed seed, for the tests and benchmarks of the Whisper engine: real weights
// cannot be downloaded where they run. The computation costs what the real model's does; the text it
// writes is noise, but the same noise every time.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// One width, state, serves encoder and decoder alike and sets the tensor shapes. The head count
// reaches only the file's header; it divides the width into 64 values per head in all three sizes.
struct Size {
    const char* name;
    int state;
    int heads;
    int layers;
};
constexpr Size sizes[] = {{"tiny", 384, 6, 4}, {"base", 512, 8, 6}, {"small", 768, 12, 12}};

constexpr int audioCtx = 1500, textCtx = 448, mels = 80, fftBins = 201;
constexpr int textTokens = 50257; // the byte-pair tokens; whisper.cpp adds the special ones

// IEEE half precision, rounded to nearest (the weights are small and finite).
std::uint16_t half(float f) {
    std::uint32_t x;
    std::memcpy(&x, &f, sizeof x);
    const std::uint32_t sign = (x >> 16) & 0x8000;
    // Moves the exponent from the bias of 127 to that of 15. For example, 1.0f has the stored
    // exponent 127, which becomes 15 and gives 0x3c00.
    int exponent = int((x >> 23) & 0xff) - 127 + 15;
    std::uint32_t mantissa = (x & 0x7fffff) + 0x1000; // rounded to the 10 bits kept
    // Rounding carried out of the mantissa: a value just under 2 becomes exactly 2, with an empty
    // mantissa and the next exponent.
    if (mantissa & 0x800000) {
        mantissa = 0;
        ++exponent;
    }
    if (exponent <= 0) return std::uint16_t(sign); // too small: zero
    // Too large for half precision: held at 65504, the largest finite value, instead of becoming
    // infinity.
    if (exponent >= 31) return std::uint16_t(sign | 0x7bff);
    return std::uint16_t(sign | (std::uint32_t(exponent) << 10) | (mantissa >> 13));
}

// Writes the model file in the machine's own byte order. All tensors draw from one generator, so
// adding, removing or reordering random tensors changes every random weight after that point, even
// with the same seed.
class Writer {
public:
    Writer(const char* path, std::uint64_t seed) : out_(path, std::ios::binary), random_(seed) {}
    bool ok() const { return bool(out_); }
    // Stream errors persist, so the result after closing covers all earlier writes as well as the
    // final flush.
    bool close() {
        out_.close();
        return bool(out_);
    }
    void i32(std::int32_t v) { out_.write(reinterpret_cast<const char*>(&v), sizeof v); }
    void f32(float v) { out_.write(reinterpret_cast<const char*>(&v), sizeof v); }
    void bytes(const std::string& s) { out_.write(s.data(), std::streamsize(s.size())); }

    // A tensor: its header, then values drawn around `mean` with deviation `spread`, as F16 when asked.
    void tensor(const std::string& name, std::vector<int> shape, bool f16, float spread, float mean = 0) {
        // The order is fixed by the format: number of dimensions, length of the name, type,
        // extents, name, then the values.
        i32(int(shape.size()));
        i32(int(name.size()));
        i32(f16 ? 1 : 0);
        std::size_t count = 1;
        for (const int extent : shape) {
            i32(extent);
            count *= std::size_t(extent);
        }
        bytes(name);
        std::vector<char> data(count * (f16 ? 2 : 4));
        // A uniform range of plus or minus a has the deviation a / sqrt(3), hence the factor: a
        // spread of 0.02 draws from about -0.035 to 0.035.
        std::uniform_real_distribution<float> uniform(-spread * std::sqrt(3.0f), spread * std::sqrt(3.0f));
        for (std::size_t i = 0; i < count; ++i) {
            // A spread of zero draws nothing, so constant tensors leave the random sequence where
            // it was.
            const float v = mean + (spread > 0 ? uniform(random_) : 0.0f);
            if (f16) {
                const std::uint16_t h = half(v);
                std::memcpy(&data[i * 2], &h, 2);
            } else {
                std::memcpy(&data[i * 4], &v, 4);
            }
        }
        out_.write(data.data(), std::streamsize(data.size()));
    }

private:
    std::ofstream out_;
    std::mt19937_64 random_;
};

// Word-like tokens: consonant-vowel syllables from the token's number.
std::string token(int i) {
    if (i == 220) return " ";
    if (i == 532) return " -";
    if (i == 705) return " '";
    static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "be", "da",
                                      "fu", "go", "hi", "je", "pa", "zo", "ri", "mo", "te", "nu"};
    std::string word = " ";
    // The number is written in base 20, lowest digit first, with 1 added so that token 0 also gets
    // a syllable. Token 0 gives " lo"; token 19 becomes 20, digits 0 and 1, and gives " kalo".
    // Different numbers have different digits, so no two tokens share a word.
    int n = i + 1;
    while (n > 0) {
        word += syllables[n % 20];
        n /= 20;
    }
    return word;
}

// A triangular mel filterbank over 201 bins of 16 kHz audio.
std::vector<float> melFilters() {
    std::vector<float> filters(std::size_t(mels) * fftBins, 0.0f);
    auto mel = [](double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); };
    auto hz = [](double m) { return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0); };
    // Edges lie at equal steps on the mel scale from 0 to 8000 Hz. Filter m rises from edge m to m
    // + 1 and falls to m + 2, so 80 filters need 82 edges.
    std::vector<double> edges(mels + 2);
    for (int i = 0; i < mels + 2; ++i)
        edges[i] = hz(mel(8000.0) * i / (mels + 1));
    for (int m = 0; m < mels; ++m)
        for (int b = 0; b < fftBins; ++b) {
            // Bins are 40 Hz apart, from bin 0 at 0 Hz to bin 200 at 8000 Hz.
            const double f = 8000.0 * b / (fftBins - 1);
            const double rise = (f - edges[m]) / (edges[m + 1] - edges[m]);
            const double fall = (edges[m + 2] - f) / (edges[m + 2] - edges[m + 1]);
            // The lower of the two slopes forms the triangle, and zero cuts off what lies outside
            // it. Dividing by the width gives wide and narrow filters the same area.
            filters[std::size_t(m) * fftBins + b] = float(std::max(0.0, std::min(rise, fall)) * 2.0 /
                                                          (edges[m + 2] - edges[m]) * 100.0);
        }
    return filters;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-whisper-model tiny|base|small OUT [--multilingual] [--seed N]\n");
        return 2;
    }
    const Size* size = nullptr;
    for (const auto& s : sizes)
        if (std::string(argv[1]) == s.name) size = &s;
    bool multilingual = false;
    std::uint64_t seed = 20270104;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--multilingual") multilingual = true;
        // Takes the following argument too; a "--seed" with nothing after it is ignored and the
        // default stays.
        if (std::string(argv[i]) == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    }
    if (!size) {
        std::fprintf(stderr, "make-whisper-model: unknown size %s\n", argv[1]);
        return 2;
    }
    const std::string out = argv[2];
    // Written under a temporary name and renamed at the end, so a run that fails midway never
    // leaves a half-written model under the requested name.
    const std::string partial = out + ".part";
    Writer w(partial.c_str(), seed);
    if (!w.ok()) return 1;

    // whisper.cpp tells a multilingual model by its vocabulary size, which is one larger than the
    // English-only one.
    const int n = size->state, vocab = multilingual ? 51865 : 51864;
    w.i32(0x67676d6c);
    // Encoder and decoder each state width, heads and layers. The closing 1 declares F16 weights,
    // matching the tensors written as F16 below.
    for (const int v : {vocab, audioCtx, n, size->heads, size->layers, textCtx, n, size->heads, size->layers, mels, 1})
        w.i32(v);
    w.i32(mels);
    w.i32(fftBins);
    for (const float f : melFilters())
        w.f32(f);
    w.i32(textTokens);
    for (int i = 0; i < textTokens; ++i) {
        const std::string t = token(i);
        w.i32(int(t.size()));
        w.bytes(t);
    }

    const float weight = 0.02f;
    // Gain 1 and offset 0 leave the normalised values as they are.
    auto norm = [&](const std::string& name) {
        w.tensor(name + ".weight", {n}, false, 0.0f, 1.0f);
        w.tensor(name + ".bias", {n}, false, 0.0f);
    };
    auto linear = [&](const std::string& name, int in, int outDim, bool bias) {
        // ggml names the fastest-varying extent first, so the input width precedes the output
        // width.
        w.tensor(name + ".weight", {in, outDim}, true, weight);
        if (bias) w.tensor(name + ".bias", {outDim}, false, weight);
    };
    auto attention = [&](const std::string& name) {
        linear(name + ".query", n, n, true);
        // Whisper's key projection has no bias, and whisper.cpp refuses a tensor name it does not
        // know.
        linear(name + ".key", n, n, false);
        linear(name + ".value", n, n, true);
        linear(name + ".out", n, n, true);
    };
    auto mlp = [&](const std::string& block) {
        linear(block + ".mlp.0", n, 4 * n, true);
        // The number 1 is skipped because that step is the activation, which has no weights.
        linear(block + ".mlp.2", 4 * n, n, true);
    };

    w.tensor("encoder.positional_embedding", {n, audioCtx}, false, weight);
    w.tensor("encoder.conv1.weight", {3, mels, n}, true, weight);
    // The leading 1 lets the one bias per channel spread over all time steps.
    w.tensor("encoder.conv1.bias", {1, n}, false, weight);
    w.tensor("encoder.conv2.weight", {3, n, n}, true, weight);
    w.tensor("encoder.conv2.bias", {1, n}, false, weight);
    norm("encoder.ln_post");
    for (int l = 0; l < size->layers; ++l) {
        const std::string block = "encoder.blocks." + std::to_string(l);
        norm(block + ".mlp_ln");
        mlp(block);
        norm(block + ".attn_ln");
        attention(block + ".attn");
    }
    w.tensor("decoder.positional_embedding", {n, textCtx}, false, weight);
    // Whisper also uses this table to turn the decoder's output into token scores, so no separate
    // output tensor follows.
    w.tensor("decoder.token_embedding.weight", {n, vocab}, true, weight);
    norm("decoder.ln");
    for (int l = 0; l < size->layers; ++l) {
        const std::string block = "decoder.blocks." + std::to_string(l);
        norm(block + ".mlp_ln");
        mlp(block);
        norm(block + ".attn_ln");
        attention(block + ".attn");
        norm(block + ".cross_attn_ln");
        attention(block + ".cross_attn");
    }
    // The rename must wait for a successful close, since a full disk may show only when the last
    // bytes are flushed.
    if (!w.close()) return 1;
    return std::rename(partial.c_str(), out.c_str()) == 0 ? 0 : 1;
}
