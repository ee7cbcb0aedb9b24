#pragma once
#include "Velmora/Scene/Animation/Track.h"

namespace Velmora
{
// Plays a set of tracks together, looping over the longest one.
class TrackLibrary : public Object
{
    VELMORA_CLASS_ID(Object, "TKL0")

public:
    static TrackLibrary* Create() { return NewObject<TrackLibrary>(); }

    TrackLibrary();
    ~TrackLibrary() override;

    // The duration is fixed at the first Play and not updated by later tracks.
    void AddTrack(Track* track);
    Track* GetTrack(int index) const;
    int GetNumTracks() const { return static_cast<int>(m_Tracks.size()); }
    Fixed GetDuration() const { return m_Duration; }

    void Play(Fixed time);

private:
    Array<Ptr<Track>> m_Tracks;
    Fixed m_Duration;
};
} // namespace Velmora
