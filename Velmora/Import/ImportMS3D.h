#pragma once
// Reader for MilkShape 3D binary models (".ms3d", version 4): one transform
// per joint and one polygon or skinned geometry per group, each with its own
// shader, material and texture.
#include <string>

#include "Velmora/Scene/Transform.h"

namespace Velmora
{
namespace Import
{
// Returns the root (reference count 0), named after the path, or null when
// the file is missing, damaged in its first four sections or has no groups.
Transform* ImportMS3D(std::string path);
} // namespace Import
} // namespace Velmora
