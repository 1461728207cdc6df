#include "core/maps/EntityText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rotaplan {
namespace {

using namespace std::string_literals;
// Each entity as its "key=value" pairs.
using Shown = std::vector<std::vector<std::string>>;

Shown shown(const ParsedEntities& parsed) {
    Shown entities;
    for (const Entity& entity : parsed.entities) {
        std::vector<std::string>& pairs = entities.emplace_back();
        for (const EntityKey& pair : entity.keys)
            pairs.push_back(std::string(pair.key) + "=" + std::string(pair.value));
    }
    return entities;
}

struct ParseCase {
    const char* name;
    std::string text;
    Shown entities;
    std::string error;
};

const ParseCase kParseCases[] = {
    {"nothing", "", {}, ""},
    {"blocks",
     "{\n\"classname\" \"worldspawn\"\n\"wad\" \"\\half-life\\valve\\halflife.wad\"\n}\n"
     "{\n\"classname\" \"light\"\n}\n",
     {{"classname=worldspawn", "wad=\\half-life\\valve\\halflife.wad"}, {"classname=light"}},
     ""},
    {"comments, blanks and words without quotes",
     "// made by hand\r\n{ classname\tworldspawn // the world\n \"message\" \"a // b\" }",
     {{"classname=worldspawn", "message=a // b"}},
     ""},
    {"bytes above 0x7F are blanks outside quotes", "{\"a\"\xA0\"b\xA0\"}", {{"a=b\xA0"}}, ""},
    {"an empty block and empty strings", "{}{\"\" \"\"}", {{}, {"="}}, ""},
    {"a single character ends a word", "{key(value)}", {{"key=(", "value=)"}}, ""},
    {"no closing brace",
     "{\"classname\" \"worldspawn\"\n",
     {{"classname=worldspawn"}},
     "ED_ParseEntity: EOF without closing brace"},
    {"a key without a value at the end",
     "{\"classname\"",
     {{}},
     "ED_ParseEntity: EOF without closing brace"},
    {"a quote that never closes",
     "{\"classname\" \"worldspawn}\n",
     {{"classname=worldspawn}\n"}},
     "ED_ParseEntity: EOF without closing brace"},
    {"a key without a value",
     "{\"classname\" }",
     {{}},
     "ED_ParseEntity: closing brace without data"},
    {"a word before the block",
     "worldspawn {}",
     {},
     "ED_LoadFromFile: found worldspawn when expecting {"},
    {"a key that starts with a brace ends the block",
     "{\"a\" \"b\" \"}x\" \"c\"}",
     {{"a=b"}},
     "ED_LoadFromFile: found c when expecting {"},
    {"a shown token", "\"\x01\"", {}, "ED_LoadFromFile: found \\x01 when expecting {"},
};

TEST(EntityTextTest, ParsesAsTheEngineDoes) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        const ParsedEntities parsed = parseEntities(c.text);
        EXPECT_EQ(shown(parsed), c.entities);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(EntityTextTest, AValueIsTheFirstOfItsKey) {
    const ParsedEntities parsed = parseEntities("{\"model\" \"a.mdl\" \"model\" \"b.mdl\"}");
    ASSERT_EQ(parsed.entities.size(), 1u);
    EXPECT_EQ(parsed.entities[0].value("model"), "a.mdl");
    EXPECT_EQ(parsed.entities[0].value("Model"), "");
}

} // namespace
} // namespace rotaplan
