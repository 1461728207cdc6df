#pragma once

#include "core/folders/GameFolder.h"
#include "core/maps/MapNeeds.h"
#include "core/rotation/RotationCheck.h"

#include <optional>
#include <string>
#include <vector>

namespace rotaplan {

// The map files as the server will load them: what stops it at the map change, and what its
// players will miss. They are read through the subject's game folder, header and needed lumps
// only; without a folder the passes find nothing.

// The maps the rotation names, each once.
const CheckPass& mapFilesPass();
// Every map in maps: those the rotation names first, then the others by name.
const CheckPass& allMapFilesPass();

// What a file a map needs is for.
enum class NeedKind { Wad, Model, Sprite, Sound, SkyImage, DetailTexture, Download, OverviewImage };

// A file a map needs, and where the server finds it.
struct NeededFile {
    NeedKind kind = NeedKind::Model;
    // As the server looks for it in each folder it searches: models/x.mdl.
    std::string path;
    // The first of the server's folders that has it, in the search's order, else the first
    // that has it in other letter case: cstrike, valve, or "" for the server's own folder.
    // Missing from all when found.match is.
    std::string folder;
    FoundFile found;
    // The file found, as messages name it.
    std::string file;
};

// The map pass over one map, as the check makes it for a map of the rotation.
struct MapFilesCheck {
    // In the pass's order; the note of the rotation's lines left out.
    std::vector<Finding> findings;
    // In the order the map names them, then those its .res, _detail.txt and overview add.
    std::vector<NeededFile> needs;
    // What the map takes of the server; nothing when its file can't be read that far.
    std::optional<MapNeeds> reading;
};

// The map `name` of the file `path` in the folder (cstrike/maps/de_x.bsp), read from `file`.
MapFilesCheck checkMapFiles(GameFolder& folder, const std::string& name, const std::string& path,
                            FileRanges& file);

} // namespace rotaplan
