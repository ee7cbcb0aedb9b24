#pragma once
// The one-line notice that tells the player what went wrong with something
// they chose ("Cannot read this song", "Card is read-only", ...): shown above
// the screen they return to, in the small font and the game's orange, for a
// few seconds of the frame clock, then hidden. A new notice replaces the old
// one. The log line of the failure stays as it is; the notice is added.
#include <string>

#include "Velmora/Math/Fixed.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/Scene/Group.h"
#include "Velmora/Scene/Shader.h"
#include "Velmora/Scene/TextGeometry.h"
#include "Velmora/Scene/Transform.h"

class Notice
{
public:
    // How long a notice stays, in seconds.
    static constexpr int ShowSeconds = 3;
    // Its line: above the bottom-most text line of the screen, which belongs
    // to the info read-outs and key hints.
    static constexpr int LineY = -103;

    static Notice* Create() { return Velmora::NewObject<Notice>(); }

    // Hangs the line below `parent` (the interface's root transform), drawn
    // with `shader` (a small-font shader on a layer above the screens).
    void Build(Velmora::Group* parent, Velmora::Shader* shader);
    void Show(std::string const& text);
    // Once per frame with the frame time.
    void Update(Velmora::Fixed deltaTime);

    // The text shown now; empty when none is.
    std::string GetText() const;
    Velmora::TextGeometry* GetTextGeometry() const { return m_Text; }

    // The texts, by what failed.
    static std::string DataFileMissing(std::string const& name) { return "Data file missing: " + name; }
    // The first of the game's data files that cannot be read, under "Data/"
    // (e.g. "Sonavex/mine01.vsd"); empty when every one can.
    static std::string FindMissingDataFile();
    // A file that could not be written in the folder of `path`: read-only
    // when the folder takes no writing at all, otherwise full.
    static std::string CardFailure(std::string const& path, char const* whatWasLost);

private:
    Velmora::Ptr<Velmora::Transform> m_Transform;
    Velmora::Ptr<Velmora::TextGeometry> m_Text;
    Velmora::Fixed m_TimeLeft;
};
