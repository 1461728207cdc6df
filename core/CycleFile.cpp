#include "CycleFile.h"

#include "EntryList.h"
#include "FileIo.h"
#include "PlatformError.h"

#include <cstring>
#include <new>

namespace rotaplan {

std::vector<std::string> splitCycleText(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

std::string joinCycleText(const std::vector<std::string>& entries) {
    std::size_t size = 0;
    for (const auto& e : entries)
        size += e.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& e : entries)
        text.append(e).append("\r\n");
    return text;
}

void loadCycleList(EntryList& cycle, const std::string& path) {
    std::vector<std::string> lines;
    try {
        lines = splitCycleText(fs::readWholeFile(path));
    } catch (const std::bad_alloc&) {
        throw PlatformError("Out of memory");
    }
    cycle.clear();
    cycle.appendBatch(std::move(lines));
    if (cycle.count() > 0)
        cycle.setCurrent(0);
}

void saveCycleList(const EntryList& cycle, const std::string& path) {
    std::string text;
    try {
        text = joinCycleText(cycle.entries());
    } catch (const std::bad_alloc&) {
        throw PlatformError("Out of memory");
    }
    fs::replaceFile(path, text);
}

} // namespace rotaplan
