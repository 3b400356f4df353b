#include "core/history/HistoryEntry.h"

#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace sorvane::core {

namespace {

// The ASCII branch spares the ICU lookup for most text and agrees with White_Space there: 0x1C to
// 0x1F are not white space. Negative values, which U8_NEXT gives for malformed bytes, also take
// this branch and count as part of a word.
bool isWhiteSpace(UChar32 c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_isUWhiteSpace(c);
}

// The order is shared with names[] in wrong(), and each value is also a bit position in seen.
enum class Field { id, date, text, durationMs, appName, other };
constexpr unsigned bit(Field f) {
    return 1u << static_cast<unsigned>(f);
}

// Builds the entries while the JSON text is parsed, without a document in between: a history of
// 100,000 entries would otherwise hold a map for every entry.
class EntriesReader : public nlohmann::json::json_sax_t {
public:
    HistoryEntries entries;
    std::string error;

    bool null() override {
        // A null appName reads like a missing one. Under a required key null is an error, and
        // under an unknown key wrong() lets it pass.
        return scalar([&] { return field == Field::appName ? (entry.appName.reset(), true) : wrong(); });
    }
    bool boolean(bool) override {
        return scalar([&] { return wrong(); });
    }
    // The parser reports negative integers here and the others through number_unsigned(), so both
    // must lead to duration().
    bool number_integer(number_integer_t value) override {
        return scalar([&] { return duration(static_cast<double>(value), value); });
    }
    bool number_unsigned(number_unsigned_t value) override {
        return scalar([&] {
            // Checked before the cast, as a larger value has no std::int64_t form.
            return value > static_cast<number_unsigned_t>(INT64_MAX)
                       ? wrong()
                       : duration(static_cast<double>(value), static_cast<std::int64_t>(value));
        });
    }
    // 1e3 arrives as 1000.0 and is kept as 1000, while 5.5 is refused because trunc gives 5. The
    // bound lies just under 2^63, about 9.22e18, so the cast cannot overflow.
    bool number_float(number_float_t value, const string_t&) override {
        return scalar([&] {
            // A whole number written with a fraction or an exponent (5.0, 1e3) is still a whole number.
            if (!(std::trunc(value) == value && std::fabs(value) < 9.2e18)) return wrong();
            return duration(value, static_cast<std::int64_t>(value));
        });
    }
    bool string(string_t& value) override {
        return scalar([&] {
            switch (field) {
            case Field::id: {
                const auto id = Uuid::parse(value);
                if (!id) return fail("\"id\" is not a UUID");
                entry.id = *id;
                break;
            }
            case Field::date: {
                const auto date = Date::fromIso8601(value);
                if (!date) return fail("\"date\" is not an ISO 8601 date in whole seconds");
                entry.date = *date;
                break;
            }
            case Field::text:
                entry.text = std::move(value);
                break;
            case Field::appName:
                entry.appName = std::move(value);
                break;
            case Field::durationMs:
                return wrong();
            case Field::other:
                // Returns before seen is touched, so unknown keys leave no mark.
                return true;
            }
            seen |= bit(field);
            return true;
        });
    }
    bool binary(binary_t&) override {
        return scalar([&] { return wrong(); });
    }

    bool start_object(std::size_t) override {
        if (depth == 0) return fail("the history is not an array");
        if (depth == 1) {
            // Starts afresh, because the last entry was moved away and an appName it held must not
            // carry over to an entry without one.
            entry = HistoryEntry();
            seen = 0;
        } else if (depth == 2 && field != Field::other) {
            return wrong();
        }
        ++depth;
        return true;
    }
    bool end_object() override {
        // Depth falls to 1 only when an entry itself closes; an object nested under an unknown key
        // ends at 2 or deeper.
        if (--depth == 1) {
            constexpr unsigned required =
                bit(Field::id) | bit(Field::date) | bit(Field::text) | bit(Field::durationMs);
            // appName is left out of the mask, so it may be absent. A repeated key sets the same
            // bit again, and its later value wins.
            if ((seen & required) != required) return fail("an entry lacks a required key");
            entries.push_back(std::move(entry));
        }
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth == 1) return fail("an entry is not an object");
        if (depth == 2 && field != Field::other) return wrong();
        ++depth;
        return true;
    }
    bool end_array() override {
        --depth;
        return true;
    }
    bool key(string_t& name) override {
        // Keys of nested objects must not change field: it has to stay other until the unknown
        // value is over.
        if (depth != 2) return true;
        field = name == "id"           ? Field::id
                : name == "date"       ? Field::date
                : name == "text"       ? Field::text
                : name == "durationMs" ? Field::durationMs
                : name == "appName"    ? Field::appName
                                       : Field::other;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // Keeps a message that is already set, so a more exact reason is not overwritten.
        if (error.empty()) error = std::string("not JSON: ") + e.what();
        return false;
    }

private:
    // A value that is neither an object nor an array: only the keys of an entry hold one.
    template <typename Assign>
    bool scalar(Assign assign) {
        // The depth is tested before assign() runs, because field describes the current value only
        // at depth 2.
        if (depth == 0) return fail("the history is not an array");
        if (depth == 1) return fail("an entry is not an object");
        if (depth > 2) return true; // inside a value of a key the history does not know
        return assign();
    }
    bool duration(double, std::int64_t value) {
        if (field == Field::other) return true;
        if (field != Field::durationMs) return wrong();
        entry.durationMs = value;
        seen |= bit(field);
        return true;
    }
    bool wrong() {
        if (field == Field::other) return true;
        // Indexed by Field, so it must list the names in enum order; other has returned above and
        // needs none.
        static constexpr const char* names[] = {"id", "date", "text", "durationMs", "appName"};
        return fail(std::string("\"") + names[static_cast<int>(field)] + "\" has the wrong type");
    }
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // 0 outside the array, 1 between entries, 2 inside an entry, 3 or more inside the value of an
    // unknown key.
    int depth = 0;
    Field field = Field::other;
    HistoryEntry entry;
    // One bit for each known key the current entry has given a value.
    unsigned seen = 0;
};

} // namespace

// Counts the steps from white space into a word: "a  b" gives 2, and empty or blank text gives 0.
// U8_NEXT moves i forward even over malformed bytes, so the loop ends.
int wordCount(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    int words = 0;
    bool inWord = false;
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = bytes[i];
        if (c < 0x80)
            ++i;
        else
            U8_NEXT(bytes, i, length, c);
        const bool space = isWhiteSpace(c);
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

int HistoryEntry::wordCount() const {
    // The qualifier is needed because the member function hides the free one of the same name.
    return core::wordCount(text);
}

void HistoryFile::appendEncoded(std::string& out, const HistoryEntry& e) {
    out += "{\"id\":\"";
    out += e.id.string();
    out += "\",\"date\":\"";
    out += e.date.iso8601();
    out += "\",\"text\":";
    JsonFiles::appendQuoted(out, e.text);
    out += ",\"durationMs\":";
    out += std::to_string(e.durationMs);
    if (e.appName) {
        out += ",\"appName\":";
        JsonFiles::appendQuoted(out, *e.appName);
    }
    out += '}';
}

std::string HistoryFile::encode(const HistoryEntries& entries) {
    std::size_t size = 2;
    for (const auto& e : entries)
        size += e.text.size() + (e.appName ? e.appName->size() + 12 : 0) + 110;
    std::string out;
    out.reserve(size);
    out += '[';
    for (const auto& e : entries) {
        if (out.size() > 1) out += ',';
        appendEncoded(out, e);
    }
    out += ']';
    return out;
}

namespace {

// The characters of a text read piece by piece, for the JSON reader: a piece with a NUL byte is refused
// as the whole text would be.
class PieceIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    PieceIterator() = default; // the end
    explicit PieceIterator(const JsonFiles::Pieces& pieces) : pieces_(&pieces) { advance(); }

    reference operator*() const { return piece_[at_]; }
    PieceIterator& operator++() {
        if (++at_ == piece_.size()) advance();
        return *this;
    }
    // Only ever compared with the end.
    bool operator==(const PieceIterator& other) const { return piece_.empty() == other.piece_.empty(); }

private:
    void advance() {
        piece_ = (*pieces_)();
        JsonFiles::rejectNul(piece_);
        at_ = 0;
    }

    const JsonFiles::Pieces* pieces_ = nullptr;
    std::string_view piece_;
    std::size_t at_ = 0;
};

template <typename Iterator>
HistoryFile decodeFrom(Iterator begin, Iterator end) {
    EntriesReader reader;
    if (!nlohmann::json::sax_parse(begin, end, &reader))
        throw DecodingError(reader.error.empty() ? "not a history file" : reader.error);
    return {std::move(reader.entries)};
}

} // namespace

HistoryFile HistoryFile::decode(std::string_view text) {
    JsonFiles::rejectNul(text);
    return decodeFrom(text.begin(), text.end());
}

HistoryFile HistoryFile::decode(const JsonFiles::Pieces& pieces) {
    return decodeFrom(PieceIterator(pieces), PieceIterator());
}

} // namespace sorvane::core
