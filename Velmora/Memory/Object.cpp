#include "Velmora/Memory/Object.h"

namespace Velmora
{
Object::~Object() {}
} // namespace Velmora
