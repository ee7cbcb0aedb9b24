#include "Velmora/Scene/Container.h"

namespace Velmora
{
Container::~Container() {}

void Container::RemoveObject(int index)
{
    m_Objects.erase(m_Objects.begin() + index);
}
} // namespace Velmora
