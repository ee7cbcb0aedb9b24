#pragma once
// A song's track file (song path + ".trk"): the control points of its analysis
// (low, middle and high band levels) and their song times, written by the
// analysis and read by the race for its highway and lanes.
//
// The file: version 1, the record count, then x, y, z and time of every
// record: 32-bit little-endian values (the count an int32, the rest IEEE
// singles), no padding, nothing after the last record.
#include <cstddef>
#include <string>

#include "Storage/DurableFile.h"

#include "Velmora/Math/Fixed.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"

class TrackFile
{
public:
    // The highway indexes its vertices with 16 bits, which limits it to 32768
    // control points: the origin plus at most 32767 records.
    static constexpr Velmora::I32 MaxRecordCount = 32767;
    static constexpr std::size_t HeaderSize = 8;
    static constexpr std::size_t RecordSize = 16;

    // Writes the records (points[i] and times[i], as many of each) as the
    // track file 'trackPath'. A track file marks its song as analysed for
    // good, so it is saved through DurableFile: a file torn by a power loss
    // never appears under its name. Nothing is logged; the caller says what
    // failed.
    static DurableFile::Result Write(std::string const& trackPath,
                                     Velmora::Array<Velmora::Vector3T<float>> const& points,
                                     Velmora::Array<float> const& times);

    // Reads 'trackPath' (the song path + ".trk"), as the first step of building
    // a race's highway. On success 'positions' and 'times' hold N + 1 elements:
    // element 0 is the start, at the first record's position and time 0;
    // element i + 1 is record i. Floats become Fixed by truncation toward zero
    // (saturating, NaN as 0). The steps and every failure are logged under the
    // race preparation's name ("AudioTrack::Init: ..."); the last line on success
    // is "AudioTrack::Init: constructing Highway.", so the caller goes straight on
    // to build the highway. On failure the file is closed, both arrays are left
    // empty and the result is false.
    static bool Read(std::string const& trackPath,
                     Velmora::Array<Velmora::Vector3T<Velmora::Fixed>>& positions,
                     Velmora::Array<Velmora::Fixed>& times);
    // True when Read would take the file; nothing is logged (but a path that
    // is no regular file, which is refused with its line).
    static bool IsAccepted(std::string const& trackPath);
};
