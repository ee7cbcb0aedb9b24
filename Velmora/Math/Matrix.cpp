#include "Velmora/Math/Matrix.h"

namespace Velmora
{
// The two number types the engine uses are built once, here.
template class Matrix4T<Fixed>;
template class Matrix4T<float>;
} // namespace Velmora
