#pragma once
// Runs the run folder's programs (velmora-viewer, vsdconvert) as the user runs
// them, as child processes with their output in a log file, and compares the
// frames they capture with reference pictures.
#include <string>

#include "tests/Support/ChildProgram.h"
#include "tests/Support/TestSupport.h"

namespace ViewerRun
{
using namespace ChildProgram;
using namespace TestSupport;

// A deterministic headless run: virtual clock, no sound, the chosen frames
// saved into `captureDir`.
inline Env CaptureEnv(std::string const& captureDir, std::string const& frames)
{
    return {{"VELMORA_WINDOW", "0"},
            {"VELMORA_VIRTUAL_CLOCK", "1"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"VELMORA_CAPTURE", captureDir},
            {"VELMORA_CAPTURE_FRAMES", frames}};
}
} // namespace ViewerRun
