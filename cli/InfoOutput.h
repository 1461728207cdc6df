#pragma once

#include "cli/JsonWriter.h"
#include "core/check/MapInfo.h"

#include <iosfwd>

namespace rotaplan::cli {

// A map's facts in the terminal: a block of lines for people, its name and file first and each
// line after it indented; or an object of the JSON that the README describes, for scripts.
void printMapInfo(const MapInfo& info, std::ostream& out);
void writeMapInfoJson(const MapInfo& info, JsonWriter& json);

} // namespace rotaplan::cli
