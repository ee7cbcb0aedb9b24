#pragma once
// The game's three models, built from code and written as VSD scenes: the
// capsule to collect, the mine to avoid and the player's delta-winged ship.
// Each is one transform holding one textured polygon geometry; the game gives
// them their textures (capsule01.png, mine01.png, glider01.png).
#include <string>

namespace Datagen
{
// Capsule: 1.8 units long, 0.9 thick, along y; u runs round it, v along it.
bool WriteCapsule(std::string const& path);
// Mine: a ball of radius 0.5 with fourteen spikes reaching 0.85 from its
// centre; u runs round it, v from pole to pole (the hazard band is the equator).
bool WriteMine(std::string const& path);
// Ship: 3.4 units wide and 2 long, from z = -1.3 to the nose at z = 0.7 (the
// game turns the model round to face the road, which puts it over its shadow
// quad). Its texture is laid on from above, nose at the image's top.
bool WriteGlider(std::string const& path);
} // namespace Datagen
