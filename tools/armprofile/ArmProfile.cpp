// armprofile: a TCG plugin for qemu's user-mode emulator that counts the guest
// instructions a program executes, by function and by region of code (the
// program's own code, the compiler's soft-float and integer routines, the C
// library, the decoders, the GL driver, the rest), per frame and per state of
// the program. See README.md beside this file.
//
// Where code comes from: in user mode the guest's memory is the emulator's
// own, at a fixed offset (the offset between an instruction's host and guest
// addresses), and the guest's file mappings are the emulator's file mappings.
// So the emulator's own /proc/self/maps tells which file each guest address
// was loaded from, and the file's symbol table and debug information name
// the function and its source.
//
// Frames end where the program calls the frame marker (the GL driver's
// eglSwapBuffers unless told otherwise); states begin where the program's
// first thread writes a log line that starts with the state prefix. Neither
// needs anything from the program.
//
// What the driver does is the driver's, whatever code it runs: from a block
// in the driver's own file until the next block of the program's own code,
// a thread works for the driver, and the C library, soft-float and loader
// instructions it executes then (Mesa's, LLVM's) count as the driver's.
#include <cxxabi.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ElfImage.h"
#include "FrameLog.h"
#include "ProcMaps.h"
#include "Regions.h"

extern "C"
{
#include <qemu-plugin.h>
}

using namespace ArmProfile;

extern "C"
{
QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;
}

namespace
{
constexpr std::size_t MaxFunctions = 1u << 18;
// A function's instructions executed for the driver are counted under its id
// plus this.
constexpr std::size_t ForDriver = MaxFunctions;
constexpr unsigned MaxThreads = 256;
// ARM EABI system call numbers.
constexpr std::int64_t SysWrite = 4;
constexpr std::int64_t SysMunmap = 91;
constexpr std::int64_t SysWritev = 146;

struct Image
{
    std::string m_Path;
    ElfImage m_Elf;
    bool m_Read = false;
    std::int64_t m_Bias = 0; // guest address minus link-time address
    std::map<std::uint64_t, std::uint32_t> m_Functions; // symbol start -> function id
    std::uint32_t m_Unknown = 0;                         // the id for code without a symbol
};

struct Function
{
    std::string m_Name;
    std::string m_File;
    Region m_Region;
};

// A guest range of executable memory and where it came from.
struct Range
{
    std::uint64_t m_Start;
    std::uint64_t m_End;
    Image* m_Image; // null: anonymous memory
};

// What a block does to its thread's work for the driver.
enum Action : std::uint8_t
{
    Keep = 0,
    EnterDriver = 1, // a block of the driver's own file
    LeaveDriver = 2  // a block of the program's own code
};

// A translated block whose instructions belong to more than one function.
struct Run
{
    std::uint32_t m_Function;
    std::uint32_t m_Count;
};
struct Runs
{
    std::vector<Run> m_Runs;
};

struct Settings
{
    std::string m_Out;
    std::string m_Frames;
    std::string m_Marker = "eglSwapBuffers";
    std::string m_MarkerFile = "libopengles_lite";
    std::string m_StatePrefix = "MainApp/InitState:";
    int m_Top = 12;
};

Settings g_Settings;
RegionRules g_Rules;

// Written while translating (one translation at a time), read by every thread.
std::mutex g_Lock;
std::deque<Function> g_Functions;
Region g_FunctionRegion[MaxFunctions];
Action g_FunctionAction[MaxFunctions];
std::atomic<std::uint32_t> g_FunctionCount{0};
std::deque<Image> g_Images;
std::map<std::string, Image*> g_ImagesByPath;
std::vector<Range> g_Ranges; // by start
std::uint32_t g_Anonymous = 0;
std::uint64_t g_GuestBase = 0;
bool g_HaveGuestBase = false;
bool g_KnowProgram = false;
std::uint64_t g_MarkerAddress = 0;
bool g_HaveMarker = false;

// Per thread (guest vCPU), the instructions per function id (and id plus
// ForDriver), and whether it works for the driver now.
std::atomic<std::uint64_t*> g_Counters[MaxThreads];
bool g_InDriver[MaxThreads];

// The main thread's frames (touched only by it).
FrameLog g_FrameLog;
std::vector<std::uint64_t> g_Seen; // counts of the main thread at the last frame end
std::vector<std::vector<std::uint64_t>> g_ByLabel; // label -> function -> instructions
std::string g_LogLine;

std::string BaseName(std::string const& path)
{
    std::size_t const slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::uint64_t* Counters(unsigned thread)
{
    if (thread >= MaxThreads)
        thread = MaxThreads - 1;
    std::uint64_t* counters = g_Counters[thread].load(std::memory_order_acquire);
    if (!counters)
    {
        counters = static_cast<std::uint64_t*>(std::calloc(2 * MaxFunctions, sizeof(std::uint64_t)));
        std::uint64_t* expected = nullptr;
        if (!g_Counters[thread].compare_exchange_strong(expected, counters))
        {
            std::free(counters);
            counters = expected;
        }
    }
    return counters;
}

Region RegionOf(std::size_t id)
{
    return id >= ForDriver ? Region::GLDriver : g_FunctionRegion[id];
}

std::uint32_t AddFunction(std::string name, std::string const& path, Region region)
{
    std::uint32_t const id = g_FunctionCount.load(std::memory_order_relaxed);
    if (id >= MaxFunctions)
        return 0;
    g_Functions.push_back({std::move(name), BaseName(path), region});
    g_FunctionRegion[id] = region;
    g_FunctionAction[id] = !path.empty() && path.find(g_Settings.m_MarkerFile) != std::string::npos
                               ? EnterDriver
                               : (region == Region::GameEngine ? LeaveDriver : Keep);
    g_FunctionCount.store(id + 1, std::memory_order_release);
    return id;
}

std::string RealPath(char const* path)
{
    char resolved[PATH_MAX];
    return path && realpath(path, resolved) ? std::string(resolved) : std::string();
}

// The folder a file lies in, symbolic links resolved.
std::string RealFolder(char const* file)
{
    std::string const path = RealPath(file);
    std::size_t const slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
// Reads the emulator's mappings again: every mapping inside the guest's
// address space that the guest can use, with the file it came from. (The
// emulator maps the guest's code readable only: it translates it, it does not
// run it.) Address space the emulator only holds in reserve is left out, as
// the guest may map a file there later.
void ReadRanges()
{
    g_Ranges.clear();
    for (Mapping const& m : ReadOwnMaps())
    {
        if (!m.m_Accessible || m.m_Start < g_GuestBase || m.m_Start - g_GuestBase > 0xffffffffu)
            continue;
        Range range;
        range.m_Start = m.m_Start - g_GuestBase;
        range.m_End = m.m_End - g_GuestBase;
        range.m_Image = nullptr;
        if (!m.m_Path.empty() && m.m_Path[0] == '/')
        {
            Image*& image = g_ImagesByPath[m.m_Path];
            if (!image)
            {
                g_Images.emplace_back();
                image = &g_Images.back();
                image->m_Path = m.m_Path;
            }
            if (!image->m_Read)
            {
                image->m_Read = true;
                image->m_Elf.Load(m.m_Path);
                image->m_Unknown = AddFunction("?", m.m_Path, g_Rules.Classify(m.m_Path, "", ""));
            }
            // Computed again at every reading: a file unloaded and loaded
            // again may come back elsewhere.
            std::uint64_t address = 0;
            if (image->m_Elf.FileOffsetToAddress(m.m_Offset, address))
                image->m_Bias = static_cast<std::int64_t>(range.m_Start - address);
            if (m.m_Path.find(g_Settings.m_MarkerFile) != std::string::npos)
                if (Symbol const* marker = image->m_Elf.FindSymbolByName(g_Settings.m_Marker))
                {
                    g_MarkerAddress = marker->m_Start + static_cast<std::uint64_t>(image->m_Bias);
                    g_HaveMarker = true;
                }
            range.m_Image = image;
        }
        g_Ranges.push_back(range);
    }
    std::sort(g_Ranges.begin(), g_Ranges.end(), [](Range const& a, Range const& b) { return a.m_Start < b.m_Start; });
}

Range const* FindRange(std::uint64_t address)
{
    auto it = std::upper_bound(g_Ranges.begin(), g_Ranges.end(), address,
                               [](std::uint64_t a, Range const& r) { return a < r.m_Start; });
    if (it == g_Ranges.begin())
        return nullptr;
    --it;
    return address < it->m_End ? &*it : nullptr;
}

// The function that holds a guest address and the guest range over which
// the answer stays the same.
std::uint32_t FindFunction(std::uint64_t address, std::uint64_t& from, std::uint64_t& to)
{
    from = to = address;
    Range const* range = FindRange(address);
    if (!range)
    {
        ReadRanges();
        range = FindRange(address);
    }
    if (!range || !range->m_Image)
        return g_Anonymous;
    Image& image = *range->m_Image;
    std::uint64_t const link = address - static_cast<std::uint64_t>(image.m_Bias);
    Symbol const* symbol = image.m_Elf.FindSymbol(link);
    if (!symbol)
        return image.m_Unknown;
    from = symbol->m_Start + static_cast<std::uint64_t>(image.m_Bias);
    to = symbol->m_End + static_cast<std::uint64_t>(image.m_Bias);
    auto known = image.m_Functions.find(symbol->m_Start);
    if (known != image.m_Functions.end())
        return known->second;
    std::string const* source = image.m_Elf.FindSource(symbol->m_Start);
    std::uint32_t const id = AddFunction(symbol->m_Name, image.m_Path,
                                         g_Rules.Classify(image.m_Path, symbol->m_Name, source ? *source : ""));
    image.m_Functions.emplace(symbol->m_Start, id);
    return id;
}

// ---- Counting.

// Counts `count` instructions of function `f` on a thread.
inline void Count(std::uint64_t* counters, unsigned thread, std::uint32_t f, std::uint32_t count)
{
    bool& inDriver = g_InDriver[thread < MaxThreads ? thread : MaxThreads - 1];
    Action const action = g_FunctionAction[f];
    if (action == EnterDriver)
        inDriver = true;
    else if (action == LeaveDriver)
        inDriver = false;
    counters[inDriver && g_FunctionRegion[f] != Region::GLDriver ? f + ForDriver : f] += count;
}

void OnBlock(unsigned int thread, void* data)
{
    std::uintptr_t const packed = reinterpret_cast<std::uintptr_t>(data);
    Count(Counters(thread), thread, static_cast<std::uint32_t>(packed >> 10), packed & 0x3ff);
}

void OnMixedBlock(unsigned int thread, void* data)
{
    std::uint64_t* counters = Counters(thread);
    for (Run const& run : static_cast<Runs const*>(data)->m_Runs)
        Count(counters, thread, run.m_Function, run.m_Count);
}

void OnFrame(unsigned int thread, void*)
{
    if (thread != 0)
        return;
    std::uint64_t const* counters = Counters(0);
    std::uint32_t const count = g_FunctionCount.load(std::memory_order_acquire);
    if (g_Seen.size() < ForDriver + count)
        g_Seen.resize(ForDriver + count, 0);
    std::size_t const label = g_FrameLog.GetCurrentLabel();
    if (g_ByLabel.size() <= label)
        g_ByLabel.resize(label + 1);
    std::vector<std::uint64_t>& byLabel = g_ByLabel[label];
    if (byLabel.size() < ForDriver + count)
        byLabel.resize(ForDriver + count, 0);
    RegionCounts totals = {};
    for (std::size_t half : {std::size_t(0), ForDriver})
        for (std::size_t f = half; f < half + count; ++f)
        {
            std::uint64_t const c = counters[f];
            totals[static_cast<std::size_t>(RegionOf(f))] += c;
            if (c != g_Seen[f])
            {
                byLabel[f] += c - g_Seen[f];
                g_Seen[f] = c;
            }
        }
    g_FrameLog.EndFrame(totals);
}

void OnTranslate(qemu_plugin_id_t, struct qemu_plugin_tb* tb)
{
    std::lock_guard<std::mutex> hold(g_Lock);
    std::size_t const count = qemu_plugin_tb_n_insns(tb);
    if (count == 0)
        return;
    if (!g_KnowProgram)
    {
        // The program's own folder holds its own code (known once it is loaded).
        g_Rules.AddOwnFolder(RealFolder(qemu_plugin_path_to_binary()));
        g_KnowProgram = true;
    }
    if (!g_HaveGuestBase)
    {
        struct qemu_plugin_insn* first = qemu_plugin_tb_get_insn(tb, 0);
        if (void* host = qemu_plugin_insn_haddr(first))
        {
            g_GuestBase = reinterpret_cast<std::uint64_t>(host) - qemu_plugin_insn_vaddr(first);
            g_HaveGuestBase = true;
        }
    }

    Runs runs;
    std::uint64_t from = 1, to = 0;
    std::uint32_t function = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint64_t const address = qemu_plugin_insn_vaddr(qemu_plugin_tb_get_insn(tb, i));
        if (!(address >= from && address < to))
            function = FindFunction(address, from, to);
        if (runs.m_Runs.empty() || runs.m_Runs.back().m_Function != function)
            runs.m_Runs.push_back({function, 0});
        ++runs.m_Runs.back().m_Count;
    }
    if (g_HaveMarker && qemu_plugin_tb_vaddr(tb) == g_MarkerAddress)
        qemu_plugin_register_vcpu_tb_exec_cb(tb, OnFrame, QEMU_PLUGIN_CB_NO_REGS, nullptr);
    if (runs.m_Runs.size() == 1)
    {
        // A block holds at most 512 instructions: the count fits in 10 bits.
        std::uintptr_t const packed = static_cast<std::uintptr_t>(runs.m_Runs[0].m_Function) << 10 |
                                      runs.m_Runs[0].m_Count;
        qemu_plugin_register_vcpu_tb_exec_cb(tb, OnBlock, QEMU_PLUGIN_CB_NO_REGS, reinterpret_cast<void*>(packed));
    }
    else
    {
        // Kept for as long as the emulator may run the block.
        Runs* kept = new Runs(std::move(runs));
        qemu_plugin_register_vcpu_tb_exec_cb(tb, OnMixedBlock, QEMU_PLUGIN_CB_NO_REGS, kept);
    }
}

// ---- States, from the program's log.

void OnLogBytes(char const* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != '\n')
        {
            if (g_LogLine.size() < 4096)
                g_LogLine += bytes[i];
            continue;
        }
        std::size_t const at = g_LogLine.find(g_Settings.m_StatePrefix);
        if (at != std::string::npos)
        {
            std::size_t start = at + g_Settings.m_StatePrefix.size();
            while (start < g_LogLine.size() && g_LogLine[start] == ' ')
                ++start;
            if (start < g_LogLine.size())
                g_FrameLog.Enter(g_LogLine.substr(start));
        }
        g_LogLine.clear();
    }
}

void OnSyscall(qemu_plugin_id_t, unsigned int thread, std::int64_t number, std::uint64_t a1, std::uint64_t a2,
               std::uint64_t a3, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t)
{
    if (number == SysMunmap)
    {
        // The range may be given to another file next: forget what was there.
        std::lock_guard<std::mutex> hold(g_Lock);
        std::uint64_t const end = a1 + a2;
        g_Ranges.erase(std::remove_if(g_Ranges.begin(), g_Ranges.end(),
                                      [&](Range const& r) { return r.m_Start < end && a1 < r.m_End; }),
                       g_Ranges.end());
        return;
    }
    if (thread != 0 || a1 != 2 || !g_HaveGuestBase)
        return;
    if (number == SysWrite && a3 > 0 && a3 < (1u << 20))
        OnLogBytes(reinterpret_cast<char const*>(g_GuestBase + a2), static_cast<std::size_t>(a3));
    else if (number == SysWritev && a3 > 0 && a3 <= 1024)
    {
        std::uint32_t const* vector = reinterpret_cast<std::uint32_t const*>(g_GuestBase + a2);
        for (std::uint64_t i = 0; i < a3; ++i)
            if (vector[2 * i + 1] > 0 && vector[2 * i + 1] < (1u << 20))
                OnLogBytes(reinterpret_cast<char const*>(g_GuestBase + vector[2 * i]), vector[2 * i + 1]);
    }
}

// ---- The report.

std::string Demangled(std::string const& name)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string text = status == 0 && plain ? plain : name;
    std::free(plain);
    if (text.size() > 72)
        text = text.substr(0, 69) + "...";
    return text;
}

std::string TopFunctions()
{
    std::string text;
    char line[512];
    std::vector<FrameLog::Stats> const stats = g_FrameLog.Summarise();
    for (std::size_t label = 0; label < g_ByLabel.size() && label < stats.size(); ++label)
    {
        std::vector<std::uint64_t> const& counts = g_ByLabel[label];
        std::size_t const frames = stats[label].m_Frames;
        if (frames == 0)
            continue;
        std::vector<std::size_t> order;
        std::uint64_t total = 0;
        for (std::size_t f = 0; f < counts.size(); ++f)
            if (counts[f] > 0)
            {
                order.push_back(f);
                total += counts[f];
            }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
        std::snprintf(line, sizeof(line), "\nTop functions in state %s (%zu frames, per frame, share of all):\n",
                      stats[label].m_Label.c_str(), frames);
        text += line;
        for (std::size_t i = 0; i < order.size() && i < static_cast<std::size_t>(g_Settings.m_Top); ++i)
        {
            std::size_t const id = order[i];
            Function const& f = g_Functions[id >= ForDriver ? id - ForDriver : id];
            std::string const name = id >= ForDriver ? "(for the driver) " + Demangled(f.m_Name) : Demangled(f.m_Name);
            std::snprintf(line, sizeof(line), "%12llu %5.1f%%  %-11s %-20s %s\n",
                          static_cast<unsigned long long>(counts[id] / frames),
                          100.0 * static_cast<double>(counts[id]) / static_cast<double>(total),
                          GetRegionName(RegionOf(id)), f.m_File.c_str(), name.c_str());
            text += line;
        }
    }
    return text;
}

std::string ThreadTotals()
{
    std::uint32_t const count = g_FunctionCount.load(std::memory_order_acquire);
    RegionCounts main = {}, others = {};
    unsigned threads = 0;
    for (unsigned t = 0; t < MaxThreads; ++t)
    {
        std::uint64_t const* counters = g_Counters[t].load(std::memory_order_acquire);
        if (!counters)
            continue;
        ++threads;
        RegionCounts& into = t == 0 ? main : others;
        for (std::size_t half : {std::size_t(0), ForDriver})
            for (std::size_t f = half; f < half + count; ++f)
                into[static_cast<std::size_t>(RegionOf(f))] += counters[f];
    }
    std::string text;
    char line[256];
    std::snprintf(line, sizeof(line), "Instructions of the whole run by region (%u threads):\n%-12s %16s %16s\n",
                  threads, "region", "main thread", "other threads");
    text += line;
    std::uint64_t sumMain = 0, sumOthers = 0;
    for (std::size_t r = 0; r < RegionCount; ++r)
    {
        std::snprintf(line, sizeof(line), "%-12s %16llu %16llu\n", GetRegionName(static_cast<Region>(r)),
                      static_cast<unsigned long long>(main[r]), static_cast<unsigned long long>(others[r]));
        text += line;
        sumMain += main[r];
        sumOthers += others[r];
    }
    std::snprintf(line, sizeof(line), "%-12s %16llu %16llu\n", "all", static_cast<unsigned long long>(sumMain),
                  static_cast<unsigned long long>(sumOthers));
    text += line;
    return text;
}

void OnExit(qemu_plugin_id_t, void*)
{
    std::lock_guard<std::mutex> hold(g_Lock);
    std::string report = "armprofile: " + std::string(qemu_plugin_path_to_binary()) + "\n\n" + ThreadTotals();
    char line[128];
    std::snprintf(line, sizeof(line), "\n%zu frames (ends of frames: %s)\n", g_FrameLog.GetFrameCount(),
                  g_HaveMarker ? g_Settings.m_Marker.c_str() : "marker never loaded");
    report += line;
    if (g_FrameLog.GetFrameCount() > 0)
        report += "\n" + g_FrameLog.Report() + TopFunctions();

    std::FILE* out = g_Settings.m_Out.empty() ? nullptr : std::fopen(g_Settings.m_Out.c_str(), "w");
    if (out)
    {
        std::fputs(report.c_str(), out);
        std::fclose(out);
    }
    else
        std::fputs(report.c_str(), stderr); // qemu's own plugin output shows only with "-d plugin"
    if (!g_Settings.m_Frames.empty())
        if (std::FILE* frames = std::fopen(g_Settings.m_Frames.c_str(), "w"))
        {
            g_FrameLog.WriteCsv(frames);
            std::fclose(frames);
        }
}

} // namespace

extern "C" QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc,
                                                      char** argv)
{
    if (info->system_emulation)
    {
        std::fprintf(stderr, "armprofile: only for user-mode emulation (qemu-arm)\n");
        return -1;
    }
    for (int i = 0; i < argc; ++i)
    {
        std::string const arg = argv[i];
        std::size_t const eq = arg.find('=');
        std::string const key = arg.substr(0, eq);
        std::string const value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        if (key == "out")
            g_Settings.m_Out = value;
        else if (key == "frames")
            g_Settings.m_Frames = value;
        else if (key == "marker")
            g_Settings.m_Marker = value;
        else if (key == "markerfile")
            g_Settings.m_MarkerFile = value;
        else if (key == "state")
            g_Settings.m_StatePrefix = value;
        else if (key == "top")
            g_Settings.m_Top = std::atoi(value.c_str());
        else if (key == "own")
            for (std::string const& folder : RegionRules::Split(value))
                g_Rules.AddOwnFolder(RealPath(folder.c_str()));
        else if (key == "driver")
            g_Rules.SetDriverFiles(value);
        else if (key == "decoders")
            g_Rules.SetDecoderFiles(value);
        else if (key == "libraries")
            g_Rules.SetLibraryFiles(value);
        else
        {
            std::fprintf(stderr, "armprofile: unknown setting \"%s\" (see tools/armprofile/README.md)\n", arg.c_str());
            return -1;
        }
    }
    g_Anonymous = AddFunction("[code without a file]", std::string(), Region::Rest);
    qemu_plugin_register_vcpu_tb_trans_cb(id, OnTranslate);
    qemu_plugin_register_vcpu_syscall_cb(id, OnSyscall);
    qemu_plugin_register_atexit_cb(id, OnExit, nullptr);
    return 0;
}
