// Hiscore tables (".scr"), with what the Hiscore state does with a loaded
// table: a new score, name entry, the rows and their animation.
#include "Menus/HiscoreTable.h"
#include "Velmora/Math/Fixed.h"
#include "Velmora/Scene/FontTexture2D.h"
#include "fuzz/FuzzInput.h"

using namespace Velmora;

namespace
{
Ptr<Shader> g_FontShader;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Init();
    Fixed::InitLookupTables();
    FontTexture2D* font = FontTexture2D::Create();
    font->SetFontSize(Vector2T<Fixed>(Fixed(8), Fixed(8)));
    g_FontShader = Shader::Create();
    g_FontShader->SetTexture(0, font);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const path = Fuzz::WriteInput(data, size, ".scr");
    Ptr<HiscoreTable> table = HiscoreTable::Create();
    table->SetFontShader(g_FontShader);
    table->Load(path);
    for (HiscoreTable::Entry const& entry : table->GetEntries())
    {
        if (entry.m_Name.size() > static_cast<std::size_t>(HiscoreTable::MaxStoredNameLength))
            __builtin_trap();
    }
    table->Refresh();
    // The last byte picks the new score's place; editing runs over the whole name.
    int const score = size ? data[size - 1] * 100 : 1;
    if (table->AddScore(score))
    {
        for (int i = 0; i < 25; ++i)
        {
            table->NextCharacter();
            table->NextPosition();
        }
        table->PreviousPosition(true);
        table->PreviousCharacter();
        table->Update(Fixed(0.125f));
    }
    // A table loaded while a name is typed keeps the edited row.
    table->Load(path);
    table->NextPosition();
    table->Update(Fixed(1));
    return 0;
}
