#pragma once
// Reader for the subset of Wavefront OBJ that holds one mesh: positions,
// texture coordinates, normals and faces whose corners name all three.
#include <string>

#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Scene/PolygonGeometry.h"

namespace Velmora
{
namespace Import
{
// Returns a new geometry (reference count 0) with de-duplicated vertices, or
// null when the file cannot be opened or holds more vertices than 16-bit
// indices can address.
PolygonGeometry* ImportOBJ(std::string path);

// Parses the corners of one face line (the text after its 'f') and appends the
// triangle fan to the position, texture-coordinate and normal index lists
// (0-based). A face naming a position, normal or texture coordinate that the
// given arrays do not hold adds nothing and returns false.
bool ImportFaces(char const* text, Array<Vector3T<float>> const& positions,
                 Array<Vector3T<float>> const& normals, Array<Vector2T<float>> const& texCoords,
                 Array<int>& positionIndices, Array<int>& texCoordIndices, Array<int>& normalIndices);
} // namespace Import
} // namespace Velmora
