/*
 * Shows one line of notice text below the interface's root and hides it when its time runs out,
 * and builds the texts for a missing data file and a failed write. Build must run first: until
 * then m_Text is null, so Show and Update do nothing and GetText returns empty. Show sets the
 * text, enables the line and restarts the countdown, which lets a new notice replace the old one
 * with its full time. Update, called once per frame, takes the frame time off and disables and
 * empties the line once the time reaches zero or less.
 */
#include "Flow/Notice.h"

#include <unistd.h>

#include "Flow/DataPaths.h"
#include "Race/RaceColors.h"
#include "Velmora/System/RegularFile.h"

using namespace Velmora;

void Notice::Build(Group* parent, Shader* shader)
{
    m_Transform = Transform::Create();
    m_Transform->SetTranslation(Vector3T<Fixed>(Fixed::Zero, Fixed(LineY), Fixed::Zero));
    m_Transform->SetParent(parent);
    m_Text = TextGeometry::Create();
    m_Text->SetShader(shader);
    m_Text->SetAlignX(TextGeometry::AlignCenter);
    m_Text->SetColorMul(RaceColors::Orange);
    m_Text->SetParent(m_Transform);
    m_Text->m_Enabled = 0;
}

void Notice::Show(std::string const& text)
{
    if (!m_Text)
        return;
    m_Text->SetText(text);
    m_Text->m_Enabled = 1;
    m_TimeLeft = Fixed(ShowSeconds);
}

void Notice::Update(Fixed deltaTime)
{
    if (!m_Text || m_Text->m_Enabled == 0)
        return;
    m_TimeLeft -= deltaTime;
    if (m_TimeLeft <= Fixed::Zero)
    {
        m_Text->m_Enabled = 0;
        m_Text->SetText("");
    }
}

std::string Notice::GetText() const
{
    return m_Text && m_Text->m_Enabled ? m_Text->GetText() : std::string();
}

std::string Notice::FindMissingDataFile()
{
    std::string const fontEndings[] = {".png", ".gly"};
    for (char const* path : DataPaths::Files)
    {
        if (!RegularFile::CanRead(DataPaths::Get(path)))
        {
            std::string name = path;
            std::string::size_type const data = name.find("Data/");
            // A path without "Data/" is returned whole; otherwise only what follows it.
            return data == std::string::npos ? name : name.substr(data + 5);
        }
    }
    for (char const* font : {DataPaths::BigFont, DataPaths::SmallFont})
        for (std::string const& ending : fontEndings)
            if (!RegularFile::CanRead(DataPaths::Get(font) + ending))
                return std::string(font + ending).substr(5);
    return "";
}

std::string Notice::CardFailure(std::string const& path, char const* whatWasLost)
{
    std::string::size_type const slash = path.find_last_of('/');
    // The folder keeps its trailing slash, e.g. "/card/scores.dat" gives "/card/"; a bare file
    // name is checked in ".".
    std::string const folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // access() also answers EROFS for a file system mounted read-only.
    if (::access(folder.c_str(), W_OK) != 0)
        return "Card is read-only";
    return std::string("Card is full: ") + whatWasLost + " not saved";
}
