#pragma once
// The real game in this process, racing a synthesised song headless on the
// real clock: MainApp as the program runs it (the platform's renderer on the
// host GL ES driver, its audio player, its states), only its buttons come
// from the tests' autopilot, which steers for capsules like a player. The song
// is made in a folder of its own and named on the command line, so the game
// analyses it and goes straight into the race. Run from the run folder.
//
// A frame is split as the program's main loop runs it: Step (input, exit
// test, the game's frame step, camera, animations) and ProcessDraw's two
// halves, Draw (the draw traversal and the renderer) and Present (the swap).
#include <string>
#include <vector>

#include "Velmora/Memory/Ptr.h"
#include "bench/Flow/Recording.h"

class MainApp;

namespace FlowBench
{
class FrameRecorder;

class GameRace
{
public:
    GameRace();
    ~GameRace();
    GameRace(GameRace const&) = delete;
    GameRace& operator=(GameRace const&) = delete;

    // Writes a song of `seconds`, starts the game with it and plays frames
    // until the race runs; false with `error` set otherwise. On the virtual
    // clock each frame is 1/60 s of the song, whatever it takes.
    bool Start(int seconds, std::string& error, bool virtualClock = false);
    // The autopilot's buttons for the next frame (not part of the game's frame).
    void Steer();
    void Step();
    void Draw();
    void Present();
    // The whole main loop pass, steered.
    void Frame();
    // Still in the race (the song has not ended).
    bool IsRacing() const;
    // One steered frame drawn through a FrameRecorder, added to `recording`,
    // with the picture read before the swap through `readPixels` (Mesa's).
    // False with `error` set when the frame cannot be drawn again as it was.
    bool RecordFrame(Recording& recording, decltype(&::glReadPixels) readPixels,
                     std::vector<unsigned char>& picture, std::string& error);
    float GetSongTime() const;
    // Ends the game as the program does and removes the song's folder.
    void Stop();

private:
    class Game;
    class Buttons;

    std::string m_Folder;
    Velmora::Ptr<Game> m_Game;
    Velmora::Ptr<FrameRecorder> m_Recorder;
    Recording* m_Recording = nullptr;
    bool m_Initialised = false;
    bool m_Exited = false;
    bool m_SystemStarted = false;
};
} // namespace FlowBench
