/*
 * Removes and looks up kept objects by index, both with the same range check.
 */
#include "Velmora/Scene/Container.h"

#include "Velmora/System/Logger.h"

namespace Velmora
{
Container::~Container() {}

void Container::RemoveObject(int index)
{
    if (index < 0 || index >= GetNumObjects())
    {
        Logger::Instance()->p("[E] ").p("Container::RemoveObject: index ").p(index).p(" out of range.").pLF();
        return;
    }
    // Erasing shifts every later object down by one, so an index kept from before may now name a
    // different object.
    m_Objects.erase(m_Objects.begin() + index);
}

Object* Container::GetObject(int index) const
{
    if (index < 0 || index >= GetNumObjects())
        return nullptr;
    return m_Objects[static_cast<std::size_t>(index)];
}
} // namespace Velmora
