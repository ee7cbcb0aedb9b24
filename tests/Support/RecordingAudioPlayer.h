#pragma once
// An audio player that loads nothing: it notes each effect loaded (file name
// and mixer channel) and each one started, in order. Music loads as a silent
// source.
#include <string>
#include <vector>

#include "Velmora/App/AudioPlayer.h"
#include "Velmora/App/AudioSource.h"
#include "Velmora/Memory/Memory.h"

namespace TestSupport
{
class RecordingAudioPlayer : public Velmora::AudioPlayer
{
public:
    struct Load
    {
        std::string m_File; // the name without its folder
        int m_Channel;
    };
    struct Start
    {
        std::string m_File;
        int m_Channel;
        int m_Loops;
    };

    class Source : public Velmora::AudioSource
    {
    public:
        void Start(int loops) override
        {
            if (m_Player)
                m_Player->m_Started.push_back({m_File, m_Channel, loops});
        }
        void Stop() override {}
        void FadeIn(int, int) override {}
        void FadeOut(int) override {}
        bool IsPlaying() override { return false; }
        RecordingAudioPlayer* m_Player = nullptr; // null: music, not noted
        std::string m_File;
        int m_Channel = -1;
    };

    bool Init() override { return true; }
    void Exit() override {}
    Velmora::Ptr<Velmora::AudioSource> AddMusic(std::string const&) override
    {
        return Velmora::NewObject<Source>();
    }
    Velmora::Ptr<Velmora::AudioSource> AddFX(std::string const& path, int channel) override
    {
        std::string const file = path.substr(path.find_last_of('/') + 1);
        m_Loads.push_back({file, channel});
        Velmora::Ptr<Source> source = Velmora::NewObject<Source>();
        source->m_Player = this;
        source->m_File = file;
        source->m_Channel = channel;
        return source;
    }
    void SetVolume(int volume) override { m_Volume = volume; }
    int GetVolume() override { return m_Volume; }

    // The files started, in order.
    std::vector<std::string> StartedFiles() const
    {
        std::vector<std::string> files;
        for (Start const& s : m_Started)
            files.push_back(s.m_File);
        return files;
    }

    std::vector<Load> m_Loads;
    std::vector<Start> m_Started;
    int m_Volume = 100;
};
} // namespace TestSupport
