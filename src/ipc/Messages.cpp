/*
 * Turns control commands and worker events into JSON payloads and back. Reading runs one way for
 * both directions: readMembers drives MessageReader over the payload, the reader keeps the known
 * top-level members in a Members record, and the two decode functions pick from that record what
 * the message type calls for. They differ on bad input: AppMessages::decode answers none, while
 * WorkerMessage::decode throws MessageDecodingError. Writing builds the payload in encoded, and
 * frame wraps it with Framing::encode. The type names are spelled separately in the reading and
 * writing halves of WorkerMessage, so the two must change together.
 */
#include "ipc/Messages.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace sorvane::ipc {

namespace {

using nlohmann::json;

// Integers in soft-break lists come from JSON numbers truncated toward zero; values beyond the 64-bit
// range saturate instead of overflowing.
std::int64_t truncated(double v) {
    // 2^63 is exact as a double, while the largest int64 (2^63 - 1) is not, so the bound is
    // compared with >=. Casting a double outside the int64 range is undefined, hence both checks
    // before the cast. 2.9 gives 2, -2.9 gives -2 and 1e19 gives the int64 maximum.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (v >= limit) return std::numeric_limits<std::int64_t>::max();
    if (v <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// What a top-level member of the message object held. Only the members the decoder reads are kept;
// everything else is parsed for validity and dropped, so no document tree is ever built.
struct Member {
    enum class Kind { absent, string, number, array, other } kind = Kind::absent;
    std::string text;
    double number = 0;
    // Both flags start true, so an empty array passes as a list of numbers and as a list of
    // strings. Once a flag is false its vector may hold just a leading part of the array:
    // [1,"a",2] leaves integers at {1}. Check the flag before using the vector.
    bool allNumbers = true;             // for arrays: every element is a number
    std::vector<std::int64_t> integers; // for arrays of numbers: the truncated elements
    bool allStrings = true;             // for arrays: every element is a string
    std::vector<std::string> strings;   // for arrays of strings: the elements
};

struct Members {
    Member type, state, progress, message, text, softBreaks, code, modelName, modelEngine, modelBytes,
        modelLanguages;

    // The pointer refers into this object, so it holds only while the Members stays where it is. A
    // key without an entry here gives null, and its value is then skipped; a new field needs a
    // line here to be filled.
    Member* named(const std::string& key) {
        if (key == "type") return &type;
        if (key == "state") return &state;
        if (key == "progress") return &progress;
        if (key == "message") return &message;
        if (key == "text") return &text;
        if (key == "softBreaks") return &softBreaks;
        if (key == "code") return &code;
        if (key == "modelName") return &modelName;
        if (key == "modelEngine") return &modelEngine;
        if (key == "modelBytes") return &modelBytes;
        if (key == "modelLanguages") return &modelLanguages;
        return nullptr;
    }
};

// Streaming reader for one message object. Depth 0 is outside everything, 1 inside the top-level
// object, 2 inside an array or object that is a member's value, and so on. The parser itself keeps
// no recursion, so deeply nested input cannot exhaust the stack.
class MessageReader : public nlohmann::json_sax<json> {
public:
    Members members;
    bool notObject = false;

    bool null() override { return scalar(Member::Kind::other); }
    bool boolean(bool) override { return scalar(Member::Kind::other); }
    bool number_integer(number_integer_t v) override { return number(static_cast<double>(v), v); }
    // The parser reports non-negative integers here and negative ones through number_integer.
    // Values above the int64 maximum are capped, as a plain cast would turn them negative.
    bool number_unsigned(number_unsigned_t v) override {
        const auto max = static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max());
        return number(static_cast<double>(v),
                      v > max ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(v));
    }
    bool number_float(number_float_t v, const string_t&) override { return number(v, truncated(v)); }
    bool string(string_t& s) override {
        if (depth_ == 0) return fail();
        if (depth_ == 1) {
            if (current_) {
                current_->kind = Member::Kind::string;
                current_->text = std::move(s);
            }
        } else if (depth_ == 2 && collecting_) {
            // Strings stop being collected once another kind of element has been seen, since the
            // list is unusable from then on.
            collecting_->allNumbers = false;
            if (collecting_->allStrings) collecting_->strings.push_back(std::move(s));
        }
        return true;
    }
    bool binary(binary_t&) override { return fail(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& k) override {
        // Keys of nested objects arrive at greater depths and are ignored, so a "type" inside
        // another member cannot replace the message's own.
        if (depth_ == 1) {
            current_ = members.named(k);
            // Resetting makes the last of duplicate keys win. Without it
            // {"softBreaks":[1],"softBreaks":[2]} would collect both elements instead of just 2.
            if (current_) *current_ = Member{};
        }
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    int depth_ = 0;
    Member* current_ = nullptr;    // the member whose value comes next at depth 1
    Member* collecting_ = nullptr; // the array member being read at depth 2

    // Reached for a top-level value that is not an object; returning false makes the parser stop
    // at once.
    bool fail() {
        notObject = true;
        return false;
    }
    bool scalar(Member::Kind kind) {
        if (depth_ == 0) return fail();
        if (depth_ == 1 && current_) current_->kind = kind;
        // A null or boolean element disqualifies the array as either kind of list.
        if (depth_ == 2 && collecting_) collecting_->allNumbers = collecting_->allStrings = false;
        return true;
    }
    // Takes the value in two forms: the double serves a top-level member, the integer an array
    // element. Keeping the integer apart preserves list elements a double cannot hold, such as
    // 9007199254740993 (2^53 + 1).
    bool number(double value, std::int64_t integer) {
        if (depth_ == 0) return fail();
        if (depth_ == 1 && current_) {
            current_->kind = Member::Kind::number;
            current_->number = value;
        } else if (depth_ == 2 && collecting_) {
            collecting_->allStrings = false;
            if (collecting_->allNumbers) collecting_->integers.push_back(integer);
        }
        return true;
    }
    // For {"softBreaks":[3,7]} the object raises the depth to 1, the key sets current_, and the
    // array marks it as an array, makes it collecting_ and raises the depth to 2, where 3 and 7
    // are stored. An array or object nested inside that list clears both flags instead, and its
    // own elements, at depth 3, are ignored.
    bool open(bool array) {
        if (depth_ == 0 && array) return fail();
        if (depth_ == 1 && current_) {
            current_->kind = array ? Member::Kind::array : Member::Kind::other;
            if (array) collecting_ = current_;
        } else if (depth_ == 2 && collecting_) {
            collecting_->allNumbers = collecting_->allStrings = false;
        }
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        // Leaving the member's value ends collection; closing a deeper level does not. A pointer
        // left set would let {"softBreaks":[1],"x":[2]} add 2 to softBreaks, because the unknown
        // key "x" sets no collector of its own.
        if (depth_ == 1) collecting_ = nullptr;
        return true;
    }
};

// Reads the top-level members of a JSON object, or nothing when the payload is not valid JSON or not
// an object.
std::optional<Members> readMembers(std::span<const std::uint8_t> payload) {
    MessageReader reader;
    // Strict parsing also rejects anything but whitespace after the closing brace, so a payload
    // holds exactly one object.
    const bool ok = json::sax_parse(payload.begin(), payload.end(), &reader, json::input_format_t::json,
                                    /*strict=*/true);
    if (!ok || reader.notObject) return std::nullopt;
    // The move is explicit because returning a member of a local object would otherwise copy its
    // strings and vectors.
    return std::move(reader.members);
}

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

} // namespace

// encoded and decode both take the spelling from here. The abort is reached only by a value that
// is none of the enumerators.
std::string_view AppMessages::type(AppMessage message) {
    switch (message) {
    case AppMessage::dictationStart:
        return "dictation.start";
    case AppMessage::dictationStop:
        return "dictation.stop";
    case AppMessage::workerShutdown:
        return "worker.shutdown";
    case AppMessage::modelsPause:
        return "models.pause";
    case AppMessage::modelsResume:
        return "models.resume";
    }
    std::abort();
}

Bytes AppMessages::encoded(AppMessage message) {
    const auto t = type(message);
    std::string s;
    // The fixed text around the name takes 9 + 2 = 11 bytes, so the string is built without
    // growing. The name is inserted unescaped, which holds as long as no name from type needs JSON
    // escaping.
    s.reserve(t.size() + 12);
    s.append(R"({"type":")").append(t).append(R"("})");
    return bytesOf(s);
}

Bytes AppMessages::frame(AppMessage message) {
    return Framing::encode(FrameKind::json, encoded(message));
}

// Other members beside "type" are ignored. A new command must join the list below as well as the
// switch in type, or it decodes as none.
std::optional<AppMessage> AppMessages::decode(std::span<const std::uint8_t> payload) {
    const auto members = readMembers(payload);
    if (!members || members->type.kind != Member::Kind::string) return std::nullopt;
    for (auto m : {AppMessage::dictationStart, AppMessage::dictationStop, AppMessage::workerShutdown,
                   AppMessage::modelsPause, AppMessage::modelsResume}) {
        if (members->type.text == type(m)) return m;
    }
    return std::nullopt;
}

std::string_view ModelStatus::rawValue(State state) {
    switch (state) {
    case State::loading:
        return "loading";
    case State::downloading:
        return "downloading";
    case State::paused:
        return "paused";
    case State::ready:
        return "ready";
    case State::error:
        return "error";
    }
    std::abort();
}

// The match is exact and case-sensitive: "ready" is found, "Ready" is not. A new state belongs in
// this list too.
std::optional<ModelStatus::State> ModelStatus::fromRawValue(std::string_view name) {
    for (auto s : {State::loading, State::downloading, State::paused, State::ready, State::error}) {
        if (ModelStatus::rawValue(s) == name) return s;
    }
    return std::nullopt;
}

int ModelStatus::percent() const {
    // NaN has to be caught here: it compares false with both bounds below and would reach the cast
    // to int, which is undefined for it. The bounds also keep huge or infinite values from the
    // cast. 0.125 gives 12.5 and so 13, -0.3 gives 0 and 1.7 gives 100.
    if (!progress || std::isnan(*progress)) return 0;
    // Rounded half away from zero; a worker reporting beyond 0…1 is shown within 0…100 %.
    const double p = std::round(*progress * 100.0);
    if (p <= 0) return 0;
    if (p >= 100) return 100;
    return static_cast<int>(p);
}

// The text is built from field_, as the parameter has already been moved from when the body runs.
MessageDecodingError::MessageDecodingError(Case c, std::string field) : case_(c), field_(std::move(field)) {
    switch (c) {
    case Case::missingField:
        text_ = "missingField(\"" + field_ + "\")";
        break;
    case Case::invalidField:
        text_ = "invalidField(\"" + field_ + "\")";
        break;
    case Case::notAnObject:
        text_ = "notAnObject";
        break;
    }
}

MessageDecodingError MessageDecodingError::missingField(std::string field) {
    return MessageDecodingError(Case::missingField, std::move(field));
}
MessageDecodingError MessageDecodingError::invalidField(std::string field) {
    return MessageDecodingError(Case::invalidField, std::move(field));
}
MessageDecodingError MessageDecodingError::notAnObject() {
    return MessageDecodingError(Case::notAnObject, {});
}

// A required member of the wrong JSON kind counts as missing, so {"type":5} throws
// missingField("type"); invalidField is kept for a state name that is not known. Optional members
// of the wrong kind, null included, are dropped without an error.
WorkerMessage WorkerMessage::decode(std::span<const std::uint8_t> payload) {
    auto parsed = readMembers(payload);
    if (!parsed) throw MessageDecodingError::notAnObject();
    Members& m = *parsed;
    if (m.type.kind != Member::Kind::string) throw MessageDecodingError::missingField("type");
    // A reference into m, so m.type.text must not be moved from while the branches below still
    // compare it; the other members may be.
    const std::string& type = m.type.text;

    if (type == "models.status") {
        if (m.state.kind != Member::Kind::string) throw MessageDecodingError::missingField("state");
        const auto state = ModelStatus::fromRawValue(m.state.text);
        if (!state) throw MessageDecodingError::invalidField("state");
        ModelStatus status{*state, std::nullopt, std::nullopt};
        if (m.progress.kind == Member::Kind::number) status.progress = m.progress.number;
        if (m.message.kind == Member::Kind::string) status.message = std::move(m.message.text);
        // The name decides whether there is a model at all: without it the other model members are
        // ignored. With it, each of them that is absent or unusable keeps its default of empty or
        // 0, as a negative modelBytes does.
        if (m.modelName.kind == Member::Kind::string) {
            ModelInfo info{std::move(m.modelName.text), {}, 0, {}};
            if (m.modelEngine.kind == Member::Kind::string) info.engine = std::move(m.modelEngine.text);
            if (m.modelBytes.kind == Member::Kind::number && m.modelBytes.number >= 0)
                info.bytes = truncated(m.modelBytes.number);
            if (m.modelLanguages.kind == Member::Kind::array && m.modelLanguages.allStrings)
                info.languages = std::move(m.modelLanguages.strings);
            status.model = std::move(info);
        }
        return {ModelsStatus{std::move(status)}};
    }
    if (type == "transcript.final") {
        if (m.text.kind != Member::Kind::string) throw MessageDecodingError::missingField("text");
        TranscriptFinal t{std::move(m.text.text), {}};
        // One element that is not a number drops the whole list but keeps the text: [4,9.7]
        // becomes {4, 9}, while [4,"x"] leaves softBreaks empty. The offsets are not compared with
        // the text's length here.
        if (m.softBreaks.kind == Member::Kind::array && m.softBreaks.allNumbers)
            t.softBreaks = std::move(m.softBreaks.integers);
        return {std::move(t)};
    }
    if (type == "error") {
        if (m.code.kind != Member::Kind::string) throw MessageDecodingError::missingField("code");
        Error e{std::move(m.code.text), {}};
        if (m.message.kind == Member::Kind::string) e.message = std::move(m.message.text);
        return {std::move(e)};
    }
    if (type == "worker.stopped") return {WorkerStopped{}};
    // An unrecognised type is a result and not an error; its name is kept and its other members
    // are lost.
    return {Unknown{type}};
}

Bytes WorkerMessage::encoded() const {
    json j = json::object();
    if (const auto* s = std::get_if<ModelsStatus>(&value)) {
        j["type"] = "models.status";
        j["state"] = std::string(ModelStatus::rawValue(s->status.state));
        // Absent optionals are left out, so decode finds them absent again. A NaN or infinite
        // progress is dumped as null, which decode also reads as absent.
        if (s->status.progress) j["progress"] = *s->status.progress;
        if (s->status.message) j["message"] = *s->status.message;
        if (const auto& model = s->status.model) {
            j["modelName"] = model->name;
            j["modelEngine"] = model->engine;
            j["modelBytes"] = model->bytes;
            j["modelLanguages"] = model->languages;
        }
    } else if (const auto* t = std::get_if<TranscriptFinal>(&value)) {
        j["type"] = "transcript.final";
        j["text"] = t->text;
        j["softBreaks"] = t->softBreaks;
    } else if (const auto* e = std::get_if<Error>(&value)) {
        j["type"] = "error";
        j["code"] = e->code;
        j["message"] = e->message;
    } else if (const auto* u = std::get_if<Unknown>(&value)) {
        j["type"] = u->type;
    } else {
        // Stands for WorkerStopped, the one alternative not tested above. A new alternative needs
        // its own branch, or it would be sent as "worker.stopped".
        j["type"] = "worker.stopped";
    }
    // Keys come out sorted (the object is an ordered map); invalid UTF-8 is replaced, never thrown on.
    return bytesOf(j.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The encoded message must fit in Framing::maxPayloadBytes, since a longer payload makes
// Framing::encode abort.
Bytes WorkerMessage::frame() const {
    return Framing::encode(FrameKind::json, encoded());
}

} // namespace sorvane::ipc
