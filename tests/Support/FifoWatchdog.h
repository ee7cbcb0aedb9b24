#pragma once
// FIFOs for the tests of code that must never wait on one. A blocking open of
// a FIFO's read end waits until a writer comes; should the code under test do
// that, the watchdog comes as the writer after a few seconds (and again every
// 50 ms until it is stopped), so that the test ends and reports the wait
// instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport
{
inline bool MakeFifo(std::string const& path)
{
    return ::mkfifo(path.c_str(), 0644) == 0;
}

class FifoWatchdog
{
public:
    explicit FifoWatchdog(std::vector<std::string> fifos, std::chrono::milliseconds patience = std::chrono::seconds(5))
        : m_Fifos(std::move(fifos)), m_Thread([this, patience] { Watch(patience); })
    {
    }
    ~FifoWatchdog() { Stop(); }
    FifoWatchdog(FifoWatchdog const&) = delete;
    FifoWatchdog& operator=(FifoWatchdog const&) = delete;

    // Ends the watch; true when the watchdog had to open a FIFO, that is, when
    // something was still waiting on one after the patience had run out.
    bool Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopped = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Fired;
    }

private:
    void Watch(std::chrono::milliseconds patience)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Wake.wait_for(lock, patience, [this] { return m_Stopped; }))
            return;
        while (!m_Stopped)
        {
            for (std::string const& fifo : m_Fifos)
            {
                // Succeeds only while a reader waits in its open.
                int const fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                {
                    m_Fired = true;
                    ::close(fd);
                }
            }
            m_Wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_Stopped; });
        }
    }

    std::vector<std::string> m_Fifos;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stopped = false;
    bool m_Fired = false;
    std::thread m_Thread;
};
} // namespace TestSupport
