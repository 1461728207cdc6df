/*
 * Checks EntityReader, which walks entity text block by block into Entity values holding a class
 * name and key/value pairs. Once reading stops, it reports an error message and any token it cut.
 * readAll flattens each entity to strings so a table of cases can compare whole results. Separate
 * cases cover tokens past kTokenLimit and how duplicate keys are looked up.
 */
#include "core/maps/EntityText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rotaplan {
namespace {

using namespace std::string_literals;
// Each entity as its class, then its "key=value" pairs.
using Shown = std::vector<std::vector<std::string>>;

// What one readAll call saw: the entities in Shown form, then the reader's error and cut token,
// both taken once reading has stopped.
struct Read {
    Shown entities;
    std::string error;
    std::string cut;
};

// Calls next() until it returns false, then reads error() and cutToken(). Entities read before a
// failure stay in the result: "a block without a class" yields worldspawn and then its error.
Read readAll(std::string_view text) {
    Read read;
    EntityReader reader(text);
    for (Entity entity; reader.next(entity);) {
        std::vector<std::string>& pairs = read.entities.emplace_back();
        // The class comes first with a trailing colon, then each pair as key=value. An empty key
        // with an empty value shows as "=".
        pairs.push_back(std::string(entity.className) + ":");
        for (const EntityKey& pair : entity.keys)
            pairs.push_back(std::string(pair.key) + "=" + std::string(pair.value));
    }
    read.error = reader.error();
    read.cut = std::string(reader.cutToken());
    return read;
}

struct ParseCase {
    const char* name;
    std::string text;
    Shown entities;
    std::string error;
};

// The cut cases expect a kLong token to be cut back to kTokenLimit bytes, so it has to be longer
// than that limit.
const std::string kLong(1100, 'x');

// Each as COM_Parse, ED_LoadFromFile, ED_ParseEdict and SuckOutClassname read it.
const ParseCase kParseCases[] = {
    {"nothing", "", {}, ""},
    {"blocks",
     "{\n\"classname\" \"worldspawn\"\n\"wad\" \"\\half-life\\valve\\halflife.wad\"\n}\n"
     "{\n\"classname\" \"light\"\n}\n",
     {{"worldspawn:", "wad=\\half-life\\valve\\halflife.wad"}, {"light:"}},
     ""},
    {"comments, blanks and words without quotes",
     "// made by hand\r\n{ classname\tworldspawn // the world\n \"message\" \"a // b\" }",
     {{"worldspawn:", "message=a // b"}},
     ""},
    {"a byte-order mark is no blank",
     "\xEF\xBB\xBF{\"classname\" \"worldspawn\"}",
     {},
     "ED_LoadFromFile: found \\xEF\\xBB\\xBF when expecting {"},
    {"a byte above 0x7F starts a word, and quotes go on in it",
     "{\"classname\" \"c\"\xA0\"k\" \"v\"}",
     {{"c:", "\xA0\"k\"=v"}},
     ""},
    {"an empty block", "{}", {}, "ED_LoadFromFile: found } when expecting {"},
    {"a block without a class is read again from its first key",
     "{\"classname\" \"worldspawn\"}\n{\"origin\" \"0 0 0\"}",
     {{"worldspawn:"}},
     "ED_LoadFromFile: found origin when expecting {"},
    {"empty strings", "{\"classname\" \"c\" \"\" \"\"}", {{"c:", "="}}, ""},
    {"a single character ends a word",
     "{classname c key(value) time:12 x}",
     {{"c:", "key=(", "value=)", "time=:", "12=x"}},
     ""},
    {"blanks at a key's end go, a pair whose value is the class is skipped",
     "{\"classname\" \"c\" \"target \" \"c\" \"angle  \" \"90\"}",
     {{"c:", "angle=90"}},
     ""},
    {"no closing brace",
     "{\"classname\" \"worldspawn\"\n",
     {},
     "ED_ParseEntity: EOF without closing brace"},
    {"a key without a value at the end",
     "{\"classname\"",
     {},
     "ED_ParseEntity: EOF without closing brace"},
    {"a quote that never closes",
     "{\"classname\" \"worldspawn}\n",
     {},
     "ED_ParseEntity: EOF without closing brace"},
    {"a key without a value", "{\"classname\" }", {}, "ED_ParseEntity: closing brace without data"},
    {"a word before the block",
     "worldspawn {}",
     {},
     "ED_LoadFromFile: found worldspawn when expecting {"},
    {"a key that starts with a brace ends the block",
     "{\"classname\" \"k\" \"a\" \"b\" \"}x\" \"v\"}",
     {{"k:", "a=b"}},
     "ED_LoadFromFile: found v when expecting {"},
    {"a shown token", "\"\x01\"", {}, "ED_LoadFromFile: found \\x01 when expecting {"},
    {"text after a NUL is never read", "{\"classname\" \"c\"}\0{"s, {{"c:"}}, ""},
};

TEST(EntityTextTest, ParsesAsTheEngineDoes) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        const Read read = readAll(c.text);
        EXPECT_EQ(read.entities, c.entities);
        EXPECT_EQ(read.error, c.error);
        // No text in this table is long enough to be cut, so cutToken() stays empty for every
        // case.
        EXPECT_EQ(read.cut, "");
    }
}

TEST(EntityTextTest, ATokenPastTheLimitIsCutAndItsRestShiftsThePairs) {
    struct CutCase {
        const char* name;
        std::string text;
    };
    const std::string limit(kTokenLimit, 'x');
    // The rest of the token becomes the next key, and the closing brace a value.
    const CutCase cases[] = {
        {"a quoted value",
         "{\"classname\" \"c\" \"message\" \"" + kLong + "\" \"model\" \"m.mdl\"}"},
        // Even at exactly the limit the closing quote is read as an empty token of its own.
        {"a quoted value at the limit",
         "{\"classname\" \"c\" \"message\" \"" + limit + "\" \"model\" \"m.mdl\"}"},
        {"a word", "{classname c message " + kLong + "}"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readAll(c.text);
        EXPECT_EQ(read.error, "ED_ParseEntity: closing brace without data");
        // cutToken() gives the kept part, kTokenLimit x's, whether the token was quoted or a bare
        // word.
        EXPECT_EQ(read.cut, limit);
    }
    // A bare word of exactly kTokenLimit bytes is not cut, unlike a quoted value of the same
    // length.
    EXPECT_EQ(readAll("{classname c message " + limit + "}").cut, "") << "a word at the limit";
}

// value() returns the first pair whose key matches with letter case, and an empty string when none
// does. last() points at the final pair with that key, or is nullptr when there is none. Here
// "model" gives a.mdl through value() and b.mdl through last().
TEST(EntityTextTest, AValueIsTheFirstOfItsKeyTheGameKeepsTheLast) {
    EntityReader reader("{\"classname\" \"c\" \"model\" \"a.mdl\" \"model\" \"b.mdl\"}");
    Entity entity;
    ASSERT_TRUE(reader.next(entity));
    EXPECT_EQ(entity.value("model"), "a.mdl");
    EXPECT_EQ(entity.value("Model"), "");
    ASSERT_NE(entity.last("model"), nullptr);
    EXPECT_EQ(entity.last("model")->value, "b.mdl");
    EXPECT_EQ(entity.last("noise"), nullptr);
}

} // namespace
} // namespace rotaplan
