#pragma once
// Writer for the engine's scene format (".vsd"): what Import::ImportVSD reads
// back. The given transform is written as the file's one top-level transform,
// with everything below it:
//   - transforms (and plain groups, written as neutral transforms);
//   - polygon and skinned geometries with their vertex data, the material of
//     their shader, and for skins the joints, weights and bind matrices;
//   - materials (colours without alpha, shininess);
//   - every TrackLibrary held by a container as an animation take, with the
//     translation, rotation and scaling splines of its tracks.
// The format has no place for textures, shader settings other than the
// material, cameras, lights or fog; those are left out with a warning. Real
// values travel as 32-bit floats, so Fixed values beyond 256 in magnitude
// keep only float precision.
#include <string>

#include "Velmora/Scene/Transform.h"

namespace Velmora
{
namespace Export
{
// Writes the scene below and including root; false (logged) when the file
// cannot be written or root is null.
bool ExportVSD(Transform* root, std::string const& path);
} // namespace Export
} // namespace Velmora
