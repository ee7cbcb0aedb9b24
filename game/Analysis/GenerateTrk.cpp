#include "Analysis/GenerateTrk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "Analysis/GenerateTrkOgg.h"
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

// The folder that holds 'path', for syncing the rename.
std::string GetFolder(std::string const& path)
{
    std::string::size_type const slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Writes all of 'data' to 'path' and makes it durable: the bytes go to a
// temporary file in the same folder, which is flushed, synced and renamed into
// place, and the rename is synced too. A track file marks its song as analysed
// for good, so a file torn by a power loss must never appear under its name.
// The temporary name ends in ".tmp": neither a song nor a track file.
// Returns 0, or -1 when the file cannot be created, -2 when writing fails; no
// file is left behind on failure.
int WriteFileDurably(std::string const& path, Array<unsigned char> const& data)
{
    std::string const temporary = path + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
    {
        // Left over by an earlier process with the same id that was cut off.
        ::unlink(temporary.c_str());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0)
        return -1;

    FILE* stream = ::fdopen(fd, "wb");
    if (!stream)
    {
        ::close(fd);
        ::unlink(temporary.c_str());
        return -1;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), stream) == data.size();
    ok = std::fflush(stream) == 0 && ok;
    ok = ::fsync(::fileno(stream)) == 0 && ok;
    ok = std::fclose(stream) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temporary.c_str());
        return -2;
    }

    int const folder = ::open(GetFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    // Everything else the game wrote goes to storage as well: the console may be
    // switched off at any moment.
    ::sync();
    return 0;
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

    int const result = WriteFileDurably(m_SongPath + ".trk", data);
    if (result == -1)
    {
        Logger::Instance()->p("[E] ").p("Cannot open .trk file for ").p(m_SongPath).pLF();
        return -2;
    }
    if (result != 0)
    {
        Logger::Instance()->p("[E] ").p("Cannot write .trk file for ").p(m_SongPath).pLF();
        return -2;
    }
    return 1;
}
