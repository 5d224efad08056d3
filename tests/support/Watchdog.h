#pragma once
// A bound on a case that could hang: when the guarded scope has not ended in
// time, the test program stops with a message naming the case, instead of
// waiting for ever. It never makes a passing case fail by being slow within
// the bound, and it times nothing.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class Watchdog {
public:
    explicit Watchdog(std::string what, int seconds = 30)
        : m_what(std::move(what)), m_thread([this, seconds] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_ended; })) {
                  std::fprintf(stderr, "FAIL: %s did not return within %d s\n", m_what.c_str(), seconds);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_ended = false;
    std::thread m_thread; // last: starts once the rest is made
};

} // namespace testsupport
