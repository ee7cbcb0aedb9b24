// libdisplayport against simulated devices: every system call the library makes
// is answered and written down by the table below, so the tests see each device
// request with its number and payload, can make any step fail, and catch the
// process exit as an exception instead of ending the test program.
#include "displayport/DisplayPort.h"
#include "displayport/DisplayPortState.h"
#include "displayport/SystemCalls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace DisplayPort;

namespace
{
// Fixed descriptors that the simulated open returns for the three device paths. The tests compare
// the log and the library's descriptor globals against these exact values, so the three must
// differ.
const int Fb0 = 30;
const int Ga3d = 31;
const int Mem = 32;

// SimExit throws this instead of ending the process, so StatusOf can catch it and return the
// status the library asked for.
struct SimulatedExit
{
    int status;
};

// One device request as SimIoctl recorded it: the descriptor, the request number and a copy of the
// payload as 32-bit words.
struct Request
{
    int fd;
    unsigned long number;
    std::vector<std::int32_t> payload;
};

// The simulated machine: the devices the console has, with switches to fail them.
struct SimulatedSystem
{
    // One text line per logged simulated call, in call order, for example "open /dev/fb0 0x2".
    // Tests compare the whole sequence, so both order and exact formatting matter.
    std::vector<std::string> log;
    std::vector<Request> requests;
    std::vector<useconds_t> sleeps;
    // Path whose open returns -1, with errno set to failOpenErrno.
    std::string failOpen;
    int failOpenErrno = ENOENT;
    int failMmap = -1; // index of the mapping that fails
    // Counts every mapping attempt, failed ones included, so failMmap 1 fails the second mapping.
    int mmapCount = 0;
    std::deque<int> statusAnswers; // answers to the status request, then 0
    // Time that SimGetTimeOfDay reports; it stays zero unless a test sets it.
    timeval now = {};
};

// Points at the current fixture's simulation from SetUp until TearDown. Every Sim function
// dereferences it, so they may only run between those two calls.
SimulatedSystem* s_Sim = nullptr;

// Formats a value as lowercase hex with a 0x prefix, so 4096 becomes "0x1000". The expected log
// strings are written in this form.
std::string Hex(unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

// Logs the path and flags, then fails if the path is failOpen. Otherwise it maps each of the three
// device paths to its fixed descriptor, and any other path fails with ENOENT.
int SimOpen(const char* path, int flags)
{
    s_Sim->log.push_back(std::string("open ") + path + " " + Hex(static_cast<unsigned>(flags)));
    if (s_Sim->failOpen == path)
    {
        errno = s_Sim->failOpenErrno;
        return -1;
    }
    const std::string name = path;
    if (name == "/dev/fb0")
        return Fb0;
    if (name == "/dev/ga3d")
        return Ga3d;
    if (name == "/dev/mem")
        return Mem;
    errno = ENOENT;
    return -1;
}

// Logs the descriptor and always succeeds.
int SimClose(int fd)
{
    s_Sim->log.push_back("close " + std::to_string(fd));
    return 0;
}

// Logs the descriptor and number, then copies _IOC_SIZE(number) / 4 words of the payload. A
// request whose size field is 44 bytes yields 11 words, the length of Layer. The payload must hold
// at least that many words.
int SimIoctl(int fd, unsigned long number, void* payload)
{
    s_Sim->log.push_back("ioctl " + std::to_string(fd) + " " + Hex(number));
    const std::int32_t* words = static_cast<const std::int32_t*>(payload);
    const std::size_t count = _IOC_SIZE(number) / sizeof(std::int32_t);
    s_Sim->requests.push_back({fd, number, std::vector<std::int32_t>(words, words + count)});
    // Only the status request uses the queued answers; it gets 0 once the queue is empty, and
    // every other request gets 0.
    if (number == DisplayStatusRequest && !s_Sim->statusAnswers.empty())
    {
        const int answer = s_Sim->statusAnswers.front();
        s_Sim->statusAnswers.pop_front();
        return answer;
    }
    return 0;
}

// Distinct addresses that are never touched: the library only hands them on.
void* FakeAddress(int index)
{
    // Index 0, 1 and 2 give 0x7A000000, 0x7B000000 and 0x7C000000, 16 MiB apart, so each mapping
    // gets its own recognisable address.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7A000000u + 0x1000000u * index));
}

// Logs all six arguments, with protection, flags and offset in hex. On success it returns
// FakeAddress of the attempt index, so the first mapping is FakeAddress(0), the p3DE value SetUp
// uses.
void* SimMmap(void* hint, std::size_t length, int protection, int flags, int fd, off_t offset)
{
    s_Sim->log.push_back("mmap " + Hex(reinterpret_cast<std::uintptr_t>(hint)) + " " + Hex(length) + " " +
                         Hex(static_cast<unsigned>(protection)) + " " + Hex(static_cast<unsigned>(flags)) +
                         " " + std::to_string(fd) + " " + Hex(static_cast<unsigned long long>(offset)));
    // Post-increment numbers attempts from 0, and a failing attempt still uses up its index.
    const int index = s_Sim->mmapCount++;
    if (index == s_Sim->failMmap)
    {
        errno = EINVAL;
        return MAP_FAILED;
    }
    return FakeAddress(index);
}

int SimMunmap(void* address, std::size_t length)
{
    s_Sim->log.push_back("munmap " + Hex(reinterpret_cast<std::uintptr_t>(address)) + " " + Hex(length));
    return 0;
}

// Records the value both in the log and in sleeps, so the Sleep test can compare plain numbers.
int SimUsleep(useconds_t microseconds)
{
    s_Sim->log.push_back("usleep " + std::to_string(microseconds));
    s_Sim->sleeps.push_back(microseconds);
    return 0;
}

// Not logged, so reading the clock never changes a log that a test compares.
int SimGetTimeOfDay(timeval* time)
{
    *time = s_Sim->now;
    return 0;
}

// The log line is written before the throw, so "exit" is the last log entry. The throw also stops
// the library code after its exit call from running.
void SimExit(int status)
{
    s_Sim->log.push_back("exit " + std::to_string(status));
    throw SimulatedExit{status};
}

// Redirects the standard output and error descriptors into files while alive.
class CapturedOutput
{
public:
    // Flushes first so earlier buffered text stays out of the capture. It then points descriptors
    // 1 and 2 at temporary files and keeps duplicates so they can be restored.
    CapturedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        m_Out = std::tmpfile();
        m_Err = std::tmpfile();
        m_SavedOut = dup(STDOUT_FILENO);
        m_SavedErr = dup(STDERR_FILENO);
        dup2(fileno(m_Out), STDOUT_FILENO);
        dup2(fileno(m_Err), STDERR_FILENO);
    }
    // Stop does nothing after the first call, so the destructor is safe to run after Out or Err.
    ~CapturedOutput()
    {
        Stop();
        std::fclose(m_Out);
        std::fclose(m_Err);
    }
    // A negative m_SavedOut marks a capture that has already stopped. Flushing before dup2 sends
    // text still buffered by stdio into the files, which are then read whole.
    void Stop()
    {
        if (m_SavedOut < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_SavedOut, STDOUT_FILENO);
        dup2(m_SavedErr, STDERR_FILENO);
        close(m_SavedOut);
        close(m_SavedErr);
        m_SavedOut = m_SavedErr = -1;
        m_OutText = Read(m_Out);
        m_ErrText = Read(m_Err);
    }
    // Reading ends the capture, so anything printed after the first Out or Err call goes to the
    // real streams.
    const std::string& Out()
    {
        Stop();
        return m_OutText;
    }
    const std::string& Err()
    {
        Stop();
        return m_ErrText;
    }

private:
    // Rewinds because the file position sits at the end after the writes, then reads in 256-byte
    // chunks until fread returns 0.
    static std::string Read(FILE* file)
    {
        std::string text;
        std::rewind(file);
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        return text;
    }
    FILE* m_Out;
    FILE* m_Err;
    int m_SavedOut;
    int m_SavedErr;
    std::string m_OutText;
    std::string m_ErrText;
};

class DisplayPortTest : public ::testing::Test
{
protected:
    // Installs the simulated functions in the SystemCalls field order. It then gives the library
    // globals the values left by a successful initialisation, so tests can start from there.
    void SetUp() override
    {
        s_Sim = &m_Sim;
        SystemCalls& sys = GetSystemCalls();
        sys = {SimOpen, SimClose, SimIoctl, SimMmap, SimMunmap, SimUsleep, SimGetTimeOfDay, SimExit};
        // The state of an initialised driver, with layer words the tests can recognise.
        fb_fd = Fb0;
        fd_dev = Ga3d;
        fd_mem = Mem;
        // Two pages, the length of the register mapping that Initalize makes and Finalize unmaps.
        len3DE = 2 * static_cast<int>(sysconf(_SC_PAGESIZE));
        p3DE = FakeAddress(0);
        mem1 = FakeAddress(1);
        mem2 = FakeAddress(2);
        // Layer words 100 to 110 let the Finalize test see which words are passed through
        // unchanged.
        for (int i = 0; i < 11; ++i)
            rgbset[i] = 100 + i;
        DevEnable[0] = DevEnable[1] = DevEnable[2] = 7;
    }
    // Restores the library's real calls, so code running after the test does not use the
    // simulation.
    void TearDown() override
    {
        ResetSystemCalls();
        s_Sim = nullptr;
    }

    // Runs a call that may end the process; returns the exit status, or 1000 when it returned.
    template<typename F>
    int StatusOf(F call)
    {
        // Only SimulatedExit is caught; gtest EXPECT failures inside the call are recorded without
        // throwing.
        try
        {
            call();
        }
        catch (const SimulatedExit& e)
        {
            return e.status;
        }
        return 1000;
    }

    // With 4096-byte pages, Pages(2) gives "0x2000", the way mapping lengths appear in the log.
    std::string Pages(int count) const { return Hex(static_cast<unsigned>(count * sysconf(_SC_PAGESIZE))); }

    SimulatedSystem m_Sim;
};

// The 11-word layer payload the library sends: word 1 is the address and word 8 is the enable
// flag. For example, Layer(0x3A00000, 1) is what setting that address sends.
std::vector<std::int32_t> Layer(std::int32_t address, std::int32_t word8)
{
    return {0, address, 0, 0, 240, 320, 2, 4096, word8, 0, 1};
}

TEST_F(DisplayPortTest, InitalizeOpensRotatesMapsAndFillsTheDescription)
{
    // Clears the SetUp state so every descriptor and window the test checks must come from
    // Initalize.
    fb_fd = fd_dev = fd_mem = -1;
    p3DE = mem1 = mem2 = nullptr;
    uintptr_t info[GLESOAL_MEMINFO_WORDS] = {};
    CapturedOutput output;
    // Initalize must return 1 without calling exit, which StatusOf reports as 1000.
    EXPECT_EQ(1000, StatusOf([&] { EXPECT_EQ(1, GLESOAL_Initalize(info)); }));
    EXPECT_EQ("", output.Out());
    EXPECT_EQ("", output.Err());

    // The flag value is computed rather than written out, because O_SYNC differs between
    // platforms.
    const std::string sync = Hex(static_cast<unsigned>(O_RDWR | O_SYNC));
    // Expected order: fb0 opened read-write, then one fb0 request, then ga3d and mem opened with
    // O_SYNC. Next come the register window from ga3d, then the two mem blocks at fixed hint
    // addresses.
    const std::vector<std::string> expected = {
        "open /dev/fb0 0x2",
        "ioctl 30 0x4008445a",
        "open /dev/ga3d " + sync,
        "open /dev/mem " + sync,
        "mmap 0x0 " + Pages(2) + " 0x3 0xa001 31 0xc001a000",
        "mmap 0xb1000000 0x400000 0x3 0xa001 32 0x3000000",
        "mmap 0xb1400000 0xc00000 0x3 0xa001 32 0x3400000",
    };
    EXPECT_EQ(expected, m_Sim.log);
    ASSERT_EQ(1u, m_Sim.requests.size());
    EXPECT_EQ(6, m_Sim.requests[0].payload[0]);

    // Expected layout: the register window address, then for each block its mapped address,
    // physical offset and count word (3, then 12).
    const uintptr_t expectedInfo[GLESOAL_MEMINFO_WORDS] = {reinterpret_cast<uintptr_t>(FakeAddress(0)),
                                                           reinterpret_cast<uintptr_t>(FakeAddress(1)),
                                                           0x3000000,
                                                           3,
                                                           reinterpret_cast<uintptr_t>(FakeAddress(2)),
                                                           0x3400000,
                                                           12};
    for (int i = 0; i < GLESOAL_MEMINFO_WORDS; ++i)
        EXPECT_EQ(expectedInfo[i], info[i]) << "word " << i;
    EXPECT_EQ(Fb0, fb_fd);
    EXPECT_EQ(Ga3d, fd_dev);
    EXPECT_EQ(Mem, fd_mem);
    EXPECT_EQ(2 * sysconf(_SC_PAGESIZE), len3DE);
}

TEST_F(DisplayPortTest, InitalizeFailuresPrintTheirMessageAndExit)
{
    const std::string sync = Hex(static_cast<unsigned>(O_RDWR | O_SYNC));
    const std::string mapRegisters = "mmap 0x0 " + Pages(2) + " 0x3 0xa001 31 0xc001a000";
    const std::string mapBlock1 = "mmap 0xb1000000 0x400000 0x3 0xa001 32 0x3000000";
    const std::string mapBlock2 = "mmap 0xb1400000 0xc00000 0x3 0xa001 32 0x3400000";
    const std::string unmapRegisters =
        "munmap " + Hex(reinterpret_cast<std::uintptr_t>(FakeAddress(0))) + " " + Pages(2);
    const std::string unmapBlock1 =
        "munmap " + Hex(reinterpret_cast<std::uintptr_t>(FakeAddress(1))) + " 0x400000";
    struct Case
    {
        const char* name;
        const char* failOpen;
        int failOpenErrno;
        int failMmap;
        const char* out;
        const char* err;
        std::vector<std::string> log;
    };
    // The fb0 failure prints to stdout without errno text, while the later open failures print
    // strerror text to stderr. Mapping failures print the offset as eight hex digits, for example
    // "0x03000000".
    const Case cases[] = {
        {"fb0",
         "/dev/fb0",
         ENOENT,
         -1,
         "error: failed to open /dev/fb0\n",
         "",
         {"open /dev/fb0 0x2", "exit -1"}},
        {"ga3d",
         "/dev/ga3d",
         ENOENT,
         -1,
         "",
         "open /dev/ga3d failed: No such file or directory\n",
         {"open /dev/fb0 0x2", "ioctl 30 0x4008445a", "open /dev/ga3d " + sync, "exit -1"}},
        {"mem",
         "/dev/mem",
         EACCES,
         -1,
         "",
         "open /dev/mem failed: Permission denied\n",
         {"open /dev/fb0 0x2", "ioctl 30 0x4008445a", "open /dev/ga3d " + sync, "open /dev/mem " + sync,
          "exit -1"}},
        {"registers",
         "",
         0,
         0,
         "mmap 0xc001a000 failed\n",
         "",
         {"open /dev/fb0 0x2", "ioctl 30 0x4008445a", "open /dev/ga3d " + sync, "open /dev/mem " + sync,
          mapRegisters, "exit -1"}},
        {"block 1",
         "",
         0,
         1,
         "mmap 0x03000000 failed\n",
         "",
         {"open /dev/fb0 0x2", "ioctl 30 0x4008445a", "open /dev/ga3d " + sync, "open /dev/mem " + sync,
          mapRegisters, mapBlock1, unmapRegisters, "exit -1"}},
        {"block 2",
         "",
         0,
         2,
         "mmap 0x03400000 failed\n",
         "",
         {"open /dev/fb0 0x2", "ioctl 30 0x4008445a", "open /dev/ga3d " + sync, "open /dev/mem " + sync,
          mapRegisters, mapBlock1, mapBlock2, unmapRegisters, unmapBlock1, "exit -1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh simulation per case restarts mapping numbering at zero and empties the log. The
        // library globals carry over between cases.
        m_Sim = SimulatedSystem();
        m_Sim.failOpen = c.failOpen;
        m_Sim.failOpenErrno = c.failOpenErrno;
        m_Sim.failMmap = c.failMmap;
        // The sentinels 1 to 7 reveal any write to the description.
        uintptr_t info[GLESOAL_MEMINFO_WORDS] = {1, 2, 3, 4, 5, 6, 7};
        CapturedOutput output;
        EXPECT_EQ(-1, StatusOf([&] { GLESOAL_Initalize(info); }));
        EXPECT_EQ(c.out, output.Out());
        EXPECT_EQ(c.err, output.Err());
        EXPECT_EQ(c.log, m_Sim.log);
        // The description is only written once everything is mapped.
        EXPECT_EQ(1u, info[0]);
        EXPECT_EQ(7u, info[6]);
    }
    // A failed register mapping leaves no stale window behind.
    EXPECT_EQ(nullptr, p3DE);
}

// With the real exit, EXPECT_EXIT runs the call in a child process, and exit(-1) shows up as code
// 255. The fb0 case matches an empty pattern because its message goes to stdout, while EXPECT_EXIT
// matches stderr.
TEST_F(DisplayPortTest, InitalizeFailureEndsTheProcessWithAFailureStatus)
{
    GetSystemCalls().Exit = GetDefaultSystemCalls().Exit;
    m_Sim.failOpen = "/dev/fb0";
    uintptr_t info[GLESOAL_MEMINFO_WORDS] = {};
    EXPECT_EXIT(GLESOAL_Initalize(info), ::testing::ExitedWithCode(255), "");
    m_Sim.failOpen = "/dev/ga3d";
    EXPECT_EXIT(GLESOAL_Initalize(info), ::testing::ExitedWithCode(255), "open /dev/ga3d failed");
}

// A null description must return 0 and print to stderr before any system call is made.
TEST_F(DisplayPortTest, InitalizeWithoutDescriptionTouchesNoDevice)
{
    CapturedOutput output;
    EXPECT_EQ(0, GLESOAL_Initalize(nullptr));
    EXPECT_NE(std::string::npos, output.Err().find("no memory description"));
    EXPECT_TRUE(m_Sim.log.empty());
}

// Each case is a captureless lambda converted to a plain function pointer. The high address checks
// that all 32 bits arrive as the same bit pattern, here a negative int32.
TEST_F(DisplayPortTest, DisplayAddressAndSwapProgramTheLayerThenEnableIt)
{
    struct Case
    {
        const char* name;
        void (*call)();
        std::int32_t address;
    };
    const Case cases[] = {
        {"set address", [] { GLESOAL_SetDisplayAddress(0x3A00000u); }, 0x3A00000},
        {"set high address", [] { GLESOAL_SetDisplayAddress(0xC0000000u); },
         static_cast<std::int32_t>(0xC0000000u)},
        {"swap", [] { GLESOAL_SwapBufferCallback(); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Sim = SimulatedSystem();
        c.call();
        // Exactly two fb0 requests and nothing else: the layer, then the enable payload {0, 1, 1}.
        ASSERT_EQ(2u, m_Sim.requests.size());
        EXPECT_EQ(Fb0, m_Sim.requests[0].fd);
        EXPECT_EQ(0x402C444Eu, m_Sim.requests[0].number);
        EXPECT_EQ(Layer(c.address, 1), m_Sim.requests[0].payload);
        EXPECT_EQ(Fb0, m_Sim.requests[1].fd);
        EXPECT_EQ(0x400C444Du, m_Sim.requests[1].number);
        EXPECT_EQ((std::vector<std::int32_t>{0, 1, 1}), m_Sim.requests[1].payload);
        EXPECT_EQ(2u, m_Sim.log.size());
    }
}

TEST_F(DisplayPortTest, FinalizeClearsOnlyTheEnableWordAndReleasesAllButGa3d)
{
    // The set call leaves the library's layer words in place. Resetting the simulation drops its
    // log, so only Finalize's calls are compared.
    GLESOAL_SetDisplayAddress(0x3B00000u);
    m_Sim = SimulatedSystem();
    GLESOAL_Finalize();

    // Finalize resends the same layer with word 8 cleared, then the enable payload {0, 0, 1}, then
    // the request with first word 6 that Initalize sent.
    ASSERT_EQ(3u, m_Sim.requests.size());
    EXPECT_EQ(0x402C444Eu, m_Sim.requests[0].number);
    EXPECT_EQ(Layer(0x3B00000, 0), m_Sim.requests[0].payload);
    EXPECT_EQ(0x400C444Du, m_Sim.requests[1].number);
    EXPECT_EQ((std::vector<std::int32_t>{0, 0, 1}), m_Sim.requests[1].payload);
    EXPECT_EQ(0x4008445Au, m_Sim.requests[2].number);
    EXPECT_EQ(6, m_Sim.requests[2].payload[0]);

    // The three windows are unmapped with their mapped lengths, mem is closed, and the last fb0
    // request comes before fb0 is closed. ga3d is never closed and fd_dev keeps its value.
    const std::vector<std::string> expected = {
        "ioctl 30 0x402c444e",
        "ioctl 30 0x400c444d",
        "munmap " + Hex(reinterpret_cast<std::uintptr_t>(FakeAddress(0))) + " " + Pages(2),
        "munmap " + Hex(reinterpret_cast<std::uintptr_t>(FakeAddress(1))) + " 0x400000",
        "munmap " + Hex(reinterpret_cast<std::uintptr_t>(FakeAddress(2))) + " 0xc00000",
        "close 32",
        "ioctl 30 0x4008445a",
        "close 30",
    };
    EXPECT_EQ(expected, m_Sim.log);
    EXPECT_EQ(Ga3d, fd_dev);
    EXPECT_EQ(-1, fb_fd);
    EXPECT_EQ(-1, fd_mem);

    // A second call must not unmap or close what the process may have reused.
    m_Sim = SimulatedSystem();
    GLESOAL_Finalize();
    // Passes only if the first call left nothing for the second call to release.
    for (const std::string& line : m_Sim.log)
    {
        EXPECT_EQ(std::string::npos, line.find("munmap")) << line;
        EXPECT_EQ(std::string::npos, line.find("close")) << line;
    }
}

TEST_F(DisplayPortTest, FinalizeSendsTheOtherLayerWordsAsTheyWereLeft)
{
    // Without an earlier set, the layer is SetUp's 100 to 110 with only word 8 changed, to 0.
    GLESOAL_Finalize();
    ASSERT_FALSE(m_Sim.requests.empty());
    EXPECT_EQ((std::vector<std::int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 0, 109, 110}),
              m_Sim.requests[0].payload);
}

TEST_F(DisplayPortTest, WaitForDisplayAddressPatchedPollsUntilZero)
{
    struct Case
    {
        const char* name;
        std::deque<int> answers;
    };
    // Any nonzero answer, positive or negative, leads to a 10 µs sleep and another request. So
    // "after three" gives four requests and three sleeps.
    const Case cases[] = {{"at once", {}}, {"after three", {1, -1, 5}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Sim = SimulatedSystem();
        m_Sim.statusAnswers = c.answers;
        // DevEnable holds 7s, yet every payload must be {0, 1, 1}, so the sent words do not come
        // from these presets.
        DevEnable[0] = DevEnable[1] = DevEnable[2] = 7;
        GLESOAL_WaitForDisplayAddressPatched();

        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.answers.size(); ++i)
        {
            expected.push_back("ioctl 30 0x400c4450");
            expected.push_back("usleep 10");
        }
        expected.push_back("ioctl 30 0x400c4450");
        EXPECT_EQ(expected, m_Sim.log);
        for (const Request& r : m_Sim.requests)
            EXPECT_EQ((std::vector<std::int32_t>{0, 1, 1}), r.payload);
    }
}

// Both window-size queries must give 240x320, GLESOAL_GetWindowSize must accept null pointers, and
// the direction must be 0, all without a system call.
TEST_F(DisplayPortTest, WindowIsAlwaysThePortraitPanel)
{
    int window = 0;
    GLESOAL_SetWindow(&window);
    OS_InitFakeOS();
    int width = -1;
    int height = -1;
    GLESOAL_GetWindowSize(&width, &height);
    EXPECT_EQ(240, width);
    EXPECT_EQ(320, height);
    width = height = -1;
    OS_GetWindowSize(&window, &width, &height);
    EXPECT_EQ(240, width);
    EXPECT_EQ(320, height);
    GLESOAL_GetWindowSize(nullptr, nullptr);
    EXPECT_EQ(0, GLESOAL_GetDisplayDirection());
    EXPECT_TRUE(m_Sim.log.empty());
}

TEST_F(DisplayPortTest, SleepTurnsMillisecondsIntoMicroseconds)
{
    struct Case
    {
        unsigned int milliseconds;
        std::vector<useconds_t> sleeps;
    };
    // Zero milliseconds still sleeps 1 µs. 5000000 ms is 5000000000 µs, which does not fit in 32
    // bits, so 4294967295 is slept first and then the remaining 705032705.
    const Case cases[] = {
        {0, {1}},
        {1, {1000}},
        {5, {5000}},
        // Past 32 bits of microseconds: slept in pieces rather than wrapped.
        {5000000, {4294967295u, 705032705u}},
    };
    for (void (*sleep)(unsigned int) : {GLESOAL_Sleep, OS_Sleep})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.milliseconds);
            m_Sim.sleeps.clear();
            sleep(c.milliseconds);
            EXPECT_EQ(c.sleeps, m_Sim.sleeps);
        }
    }
}

TEST_F(DisplayPortTest, TickCountIsWallClockMillisecondsWrappingAt32Bits)
{
    struct Case
    {
        time_t seconds;
        suseconds_t microseconds;
        uint32_t ticks;
    };
    // ticks = seconds * 1000 + microseconds / 1000, modulo 2^32. 999 µs truncates to 0 ms. 4294967
    // s plus 296 ms is exactly 2^32 ms, which wraps to 0. 4294968000 minus 4294967296 gives 704.
    const Case cases[] = {
        {0, 0, 0},
        {1000, 999999, 1000 * 1000 + 999},
        {1000, 999, 1000000},
        {4294967, 295999, 4294967295u},
        {4294967, 296000, 0},
        {4294968, 0, 704},
        {1765000000, 123456, 4063408763u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        m_Sim.now.tv_sec = c.seconds;
        m_Sim.now.tv_usec = c.microseconds;
        EXPECT_EQ(c.ticks, OS_GetTickCount());
    }
}

TEST_F(DisplayPortTest, TickCountFollowsTheRealClock)
{
    ResetSystemCalls();
    timeval now;
    gettimeofday(&now, nullptr);
    // Uses the same 32-bit wrap as the library. Unsigned subtraction survives a wrap between the
    // two reads, and a clock running behind would turn into a huge difference and fail.
    const uint32_t expected =
        static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_usec) / 1000u;
    // A second of slack for a loaded machine.
    EXPECT_LE(OS_GetTickCount() - expected, 1000u);
}

// Each call must return a distinct heap block of at least 16384 bytes that the caller frees with
// free.
TEST_F(DisplayPortTest, CreateWindowHandsOutAFreshBlockEachTime)
{
    void* first = OS_CreateWindow();
    void* second = OS_CreateWindow();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_GE(malloc_usable_size(first), 16384u);
    // The whole block belongs to the caller (the sanitizer build checks the bounds).
    std::memset(first, 0xA5, 16384);
    std::free(first);
    std::free(second);
}
} // namespace
