/*
 * Plays all tracks of the library at one looped time. The first Play sets the duration to the
 * longest track duration and logs it. Later calls reuse that value, so tracks added afterwards
 * don't change the loop length. Each Play wraps the time into the duration and passes it to every
 * track in insertion order.
 */
#include "Velmora/Scene/Animation/TrackLibrary.h"

#include "Velmora/System/Logger.h"

namespace Velmora
{
// A duration of -1 means it has not been computed yet; Play replaces it with a value of 0 or more.
TrackLibrary::TrackLibrary() : m_Duration(-1) {}

TrackLibrary::~TrackLibrary() {}

void TrackLibrary::AddTrack(Track* track)
{
    // Null tracks are dropped, so Play can dereference every entry.
    if (track)
        m_Tracks.push_back(Ptr<Track>(track));
}

Track* TrackLibrary::GetTrack(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_Tracks.size())
        return nullptr;
    return m_Tracks[static_cast<std::size_t>(index)];
}

void TrackLibrary::Play(Fixed time)
{
    if (m_Duration < Fixed(0))
    {
        Fixed duration(0);
        for (Ptr<Track> const& track : m_Tracks)
        {
            if (track->GetDuration() > duration)
                duration = track->GetDuration();
        }
        m_Duration = duration;
        Logger::Instance()
            ->p("[D] ")
            .p("TrackLibrary \"")
            .p(GetName())
            .p("\" Duration=")
            .p(m_Duration.ToFloat())
            .pLF();
    }
    // With no tracks, or only zero-length ones, the duration is 0 and nothing plays; this also
    // keeps the remainder below from dividing by zero.
    if (m_Duration <= Fixed(0))
        return;

    // The remainder truncates toward zero: a negative time gives a negative t.
    Fixed const t = Fixed::FromRaw(time.GetRaw() % m_Duration.GetRaw());
    // Example: with a duration of 2.0, a time of 5.0 wraps to 1.0 before it reaches each track.
    for (Ptr<Track> const& track : m_Tracks)
        track->UpdateValues(t);
}
} // namespace Velmora
