#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace rotaplan::ui {

// Entries, names and paths are bytes that the program never re-encodes. On screen they read as
// UTF-8 when they are valid UTF-8, otherwise byte by byte as Latin-1.
QString displayText(std::string_view bytes);

// The bytes of a text the user typed: UTF-8.
std::string typedBytes(const QString& text);

} // namespace rotaplan::ui
