#pragma once

#include "core/rotation/RotationCheck.h"

namespace rotaplan {

// The map files as the server will load them: what stops it at the map change, and what its
// players will miss. They are read through the subject's game folder, header and needed lumps
// only; without a folder the passes find nothing.

// The maps the rotation names, each once.
const CheckPass& mapFilesPass();
// Every map in maps: those the rotation names first, then the others by name.
const CheckPass& allMapFilesPass();

} // namespace rotaplan
