#pragma once

#include "core/rotation/RotationCheck.h"

namespace rotaplan {

// Whether the server reads this rotation, and how its plugins do: a mapcyclefile that the game
// folder's server.cfg points at another file; where AMX Mod X's nextmap reads it otherwise than
// the game library; the maps that AMX Mod X's maps.ini offers for a vote; and, when no plugin
// reads it again, that an edited rotation waits for a restart. Without the subject's folder it
// finds nothing.
const CheckPass& serverReadingPass();

} // namespace rotaplan
