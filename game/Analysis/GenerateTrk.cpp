#include "Analysis/GenerateTrk.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "Analysis/GenerateTrkOgg.h"
#include "Storage/DurableFile.h"
#include "Velmora/Memory/Ptr.h"
#include "Velmora/System/Logger.h"

using namespace Velmora;

namespace
{
void PutLE32(unsigned char* out, U32 value)
{
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

void PutFloat(unsigned char* out, float value)
{
    U32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    PutLE32(out, bits);
}
} // namespace

bool GenerateTrk::TrackExists(std::string const& songPath)
{
    std::string const trackPath = songPath + ".trk";
    FILE* file = std::fopen(trackPath.c_str(), "rb");
    if (!file)
        return false;
    Logger::Instance()->p("[D] ").p(trackPath).p(" exists.").pLF();
    std::fclose(file);
    return true;
}

GenerateTrk* GenerateTrk::Create(std::string const& songPath, bool reanalyse)
{
    std::string::size_type const dot = songPath.find_last_of('.');
    if (dot == std::string::npos || strcasecmp(songPath.c_str() + dot, ".ogg") != 0)
        return nullptr;

    GenerateTrkOgg* trk = NewObject<GenerateTrkOgg>();
    static_cast<GenerateTrk*>(trk)->m_Reanalyse = reanalyse;
    if (trk->Open(songPath) < 0)
    {
        Ptr<GenerateTrk> release(trk);
        return nullptr;
    }
    return trk;
}

GenerateTrk::GenerateTrk() : m_LastPointTime(0.0f), m_Reanalyse(false)
{
    std::memset(m_Block, 0, sizeof(m_Block));
}

GenerateTrk::~GenerateTrk()
{
    Logger::Instance()->p("[D] ").p("~GenerateTrk 0").pLF();
    Logger::Instance()->p("[D] ").p("~GenerateTrk 1").pLF();
    m_Spectrum.Exit();
}

float GenerateTrk::GetDuration() const
{
    return 0.0f;
}

void GenerateTrk::AccumulateBlock()
{
    m_Spectrum.ProcessBlock(m_Block, static_cast<I32>(sizeof(m_Block)));
    m_LevelSum.x += m_Spectrum.GetBandLevel(0);
    m_LevelSum.y += m_Spectrum.GetBandLevel(1);
    m_LevelSum.z += m_Spectrum.GetBandLevel(2);
    float const time = m_Spectrum.GetTime();
    if (time - m_LastPointTime < PointInterval)
        return;
    m_Times.push_back(time);
    m_Points.push_back(m_LevelSum);
    m_LevelSum = Vector3T<float>(0.0f, 0.0f, 0.0f);
    m_LastPointTime = time;
}

int GenerateTrk::Close()
{
    Logger::Instance()->p("[D] ").p("GenerateTrk::Close.").pLF();
    std::size_t const count = m_Points.size();
    if (count < static_cast<std::size_t>(MinPointCount) || m_Times.size() != count)
    {
        Logger::Instance()->p("[W] ").p("GenerateTrk::Close: Insufficient Data for ").p(m_SongPath).pLF();
        return -1;
    }
    if (count > static_cast<std::size_t>(MaxPointCount))
    {
        Logger::Instance()
            ->p("[W] ")
            .p("GenerateTrk::Close: Too many controlpoints (")
            .p(static_cast<int>(count))
            .p(", at most ")
            .p(MaxPointCount)
            .p(") for ")
            .p(m_SongPath)
            .pLF();
        return -3;
    }

    // Version 1, the record count, then x, y, z and time of every record: 32-bit
    // little-endian values, no padding, nothing after the last record.
    Array<unsigned char> data(8 + 16 * count);
    PutLE32(&data[0], 1u);
    PutLE32(&data[4], static_cast<U32>(count));
    for (std::size_t i = 0; i < count; ++i)
    {
        unsigned char* record = &data[8 + 16 * i];
        PutFloat(record + 0, m_Points[i].x);
        PutFloat(record + 4, m_Points[i].y);
        PutFloat(record + 8, m_Points[i].z);
        PutFloat(record + 12, m_Times[i]);
    }

    // A track file marks its song as analysed for good, so a file torn by a
    // power loss must never appear under its name.
    DurableFile::Result const result = DurableFile::Write(m_SongPath + ".trk", data.data(), data.size());
    if (result == DurableFile::CannotCreate)
    {
        Logger::Instance()->p("[E] ").p("Cannot open .trk file for ").p(m_SongPath).pLF();
        return -2;
    }
    if (result != DurableFile::Written)
    {
        Logger::Instance()->p("[E] ").p("Cannot write .trk file for ").p(m_SongPath).pLF();
        return -2;
    }
    return 1;
}
