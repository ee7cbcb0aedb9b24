#pragma once
// Something the audio player loaded and can play: a music stream or a sound
// effect. Loop counts are SDL_mixer's: 0 plays once, -1 forever, n repeats n
// more times.
#include "Velmora/Memory/Object.h"

namespace Velmora
{
class AudioSource : public Object
{
    VELMORA_CLASS_ID(Object, "AUS0")

public:
    ~AudioSource() override {}

    virtual void Start(int loops) = 0;
    virtual void Stop() = 0;
    // Music reads (loops, milliseconds), effects (milliseconds, loops).
    virtual void FadeIn(int first, int second) = 0;
    virtual void FadeOut(int ms) = 0;
    virtual bool IsPlaying() = 0;
};
} // namespace Velmora
