/*
 * Checks the exact text that one cli::JsonWriter writes to a string stream. It covers escaped and
 * non-UTF-8 strings, 64-bit integers, floats including NaN and infinity, empty and nested
 * containers, and the indentation chosen for one-line and multi-line arrays.
 */
#include "cli/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace rotaplan {
namespace {

TEST(JsonWriterTest, WritesEachKindOfValueAsJsonTakesIt) {
    std::ostringstream out;
    {
        // The writer lives in its own block, so it is destroyed before out.str() is read, and
        // anything it writes when destroyed is part of the compared text.
        cli::JsonWriter json(out);
        json.beginObject();
        json.key("text").string("a \"quoted\" \\ line\n\ttab \x01 \xC3\xA9");
        // 0xFF is not valid UTF-8, and the expected text shows it written as the visible
        // characters \xFF, with the backslash escaped, rather than as the raw byte.
        json.key("not utf-8").string("de_\xFF");
        // beginArray(true) keeps the whole array on one line, as the numbers line shows. The plain
        // beginArray() used for "nested" puts each element on its own indented line.
        json.key("numbers").beginArray(true);
        json.number(std::uint64_t{18446744073709551615u});
        json.number(std::int64_t{-3});
        // 0.1f comes out as 0.1 and -1e30f as -1e+30. NaN and infinity have no JSON number form
        // and are both written as null.
        json.number(0.1f);
        json.number(-1e30f);
        json.number(std::numeric_limits<float>::quiet_NaN());
        json.number(std::numeric_limits<float>::infinity());
        json.endArray();
        json.key("empty object").beginObject();
        json.endObject();
        json.key("empty array").beginArray();
        json.endArray();
        json.key("nested").beginArray();
        json.boolean(true);
        json.null();
        json.beginObject();
        json.key("a").boolean(false);
        json.endObject();
        json.endArray();
        json.endObject();
    }
    EXPECT_EQ(out.str(), "{\n"
                         "  \"text\": \"a \\\"quoted\\\" \\\\ line\\n\\ttab \\u0001 \xC3\xA9\",\n"
                         "  \"not utf-8\": \"de_\\\\xFF\",\n"
                         "  \"numbers\": [18446744073709551615, -3, 0.1, -1e+30, null, null],\n"
                         "  \"empty object\": {},\n"
                         "  \"empty array\": [],\n"
                         "  \"nested\": [\n"
                         "    true,\n"
                         "    null,\n"
                         "    {\n"
                         "      \"a\": false\n"
                         "    }\n"
                         "  ]\n"
                         "}\n");
}

} // namespace
} // namespace rotaplan
