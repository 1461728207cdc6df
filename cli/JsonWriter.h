#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace rotaplan::cli {

// JSON written as it goes, two spaces for each level, a member or an element a line: output
// that scripts parse and people read, the same bytes for the same values.
class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}
    // Ends the last line.
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // The name of the next member of the object open.
    JsonWriter& key(std::string_view name);

    void beginObject();
    void endObject();
    // An array of one line, for a few numbers.
    void beginArray(bool oneLine = false);
    void endArray();
    // Text that is not valid UTF-8 is written as the terminal shows it, \xHH for such bytes.
    void string(std::string_view text);
    void number(std::uint64_t value);
    void number(std::int64_t value);
    // null for an infinite one or NaN.
    void number(float value);
    void boolean(bool value);
    void null();

private:
    // Before a value: the comma after the one before it, the line break and the indentation.
    void startValue();
    void indent();
    void close(char bracket);

    std::ostream& out_;
    struct Open {
        bool filled = false; // whether it has a member or an element yet
        bool oneLine = false;
    };
    std::vector<Open> open_;
    bool afterKey_ = false;
};

} // namespace rotaplan::cli
