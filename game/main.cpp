// sonavex: the game program. Plays the songs of the music folder as races; a
// song path on the command line is raced at once. Where its data, songs and
// settings are found is the platform's to say (Flow/MainApp::Init).
#include "Flow/MainApp.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"
#include "Velmora/System/System.h"
#if defined(__SANITIZE_ADDRESS__)
#include "host/engine/XlibLeaks.h"
#endif

using namespace Velmora;

namespace
{
// Creates the one application object, runs its frames until it asks to end
// and lets it go.
void Run(int argc, char** argv)
{
    Logger::Instance()->p("[D] ").p("program-top").pLF();
    Ptr<MainApp> app = NewObject<MainApp>();
    if (app->Init(argc, argv))
    {
        Logger::Instance()->p("[I] ").p("App Initialized. Entering MainLoop.").pLF();
        for (;;)
        {
            app->ProcessInput();
            if (app->RequestExit())
                break;
            app->ProcessFrame();
            app->ProcessCamera();
            app->ProcessAnimations();
            app->ProcessDraw();
        }
        Logger::Instance()->p("[I] ").p("MainLoop Left.").pLF();
        app->Exit();
    }
    app = nullptr;
    Logger::Instance()->p("[D] ").p("program-end").pLF();
}
} // namespace

int main(int argc, char** argv)
{
    Logger::Init(">console");
    Logger::Instance()->p("[D] ").p("main {").pLF();
    System::Init();
    Run(argc, argv);
    // What the engine's objects held at most, and what is left of them.
    LogMemoryCounters();
    System::Exit();
    Logger::Instance()->p("[D] ").p("};").pLF();
    Logger::Exit();
    return 0;
}
