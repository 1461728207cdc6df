/*
 * Writes JSON to a stream as the calls come, using a stack of open containers to decide what
 * precedes each value: a comma, a line break and indentation. key makes the next value follow on
 * the key's line, and a one-line container puts its elements side by side after ", ". Each end
 * must close the container opened last.
 */
#include "cli/JsonWriter.h"

#include "core/text/ShownText.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace rotaplan::cli {

namespace {

void quoted(std::ostream& out, std::string_view text) {
    const std::string valid = isValidUtf8(text) ? std::string(text) : shownText(text);
    out << '"';
    for (const char c : valid) {
        switch (c) {
        case '"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\r':
            out << "\\r";
            break;
        case '\t':
            out << "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                constexpr char kHex[] = "0123456789abcdef";
                out << "\\u00" << kHex[(c >> 4) & 0xF] << kHex[c & 0xF];
            } else {
                out << c;
            }
        }
    }
    out << '"';
}

} // namespace

JsonWriter::~JsonWriter() { out_ << '\n'; }

void JsonWriter::indent() {
    out_ << '\n';
    for (std::size_t i = 0; i < open_.size(); ++i)
        out_ << "  ";
}

// Traced for {"a": 1, "b": 2}: the first key breaks the line and indents two spaces, and the
// second writes a comma before that. Each value right after a key only clears afterKey_, so it
// stays on the key's line.
void JsonWriter::startValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (open_.empty())
        return;
    Open& open = open_.back();
    if (open.filled)
        out_ << (open.oneLine ? ", " : ",");
    if (!open.oneLine)
        indent();
    open.filled = true;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    startValue();
    quoted(out_, name);
    out_ << ": ";
    afterKey_ = true;
    return *this;
}

void JsonWriter::beginObject() {
    startValue();
    out_ << '{';
    open_.push_back({});
}

void JsonWriter::beginArray(bool oneLine) {
    startValue();
    out_ << '[';
    open_.push_back({false, oneLine});
}

// The closing bracket takes its own line only after content in a multi-line container, so empty
// ones come out as {} or []. indent runs after the pop, lining the bracket up with its opener.
void JsonWriter::close(char bracket) {
    const Open open = open_.back();
    open_.pop_back();
    if (open.filled && !open.oneLine)
        indent();
    out_ << bracket;
}

void JsonWriter::endObject() { close('}'); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::string(std::string_view text) {
    startValue();
    quoted(out_, text);
}

void JsonWriter::number(std::uint64_t value) {
    startValue();
    out_ << value;
}

void JsonWriter::number(std::int64_t value) {
    startValue();
    out_ << value;
}

void JsonWriter::number(float value) {
    if (!std::isfinite(value)) {
        null();
        return;
    }
    startValue();
    // The shortest text that reads back as the same float.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out_.write(text, end - text);
}

void JsonWriter::boolean(bool value) {
    startValue();
    out_ << (value ? "true" : "false");
}

void JsonWriter::null() {
    startValue();
    out_ << "null";
}

} // namespace rotaplan::cli
