// Threads that live as long as their owner (the SDL renderer, which rasterises the pictures a
// frame needs on them) and take turns at a job, instead of threads made for every frame that
// needs new pictures. One job runs at a time, from one calling thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bw::sdl {

class WorkerPool {
  public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // Runs `job` on `count` threads, the caller's among them, and returns once all are done.
    void run(unsigned count, const std::function<void()>& job);

    std::size_t threads() const { return threads_.size(); }

  private:
    void serve();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void()>* job_ = nullptr;
    std::uint64_t round_ = 0;
    unsigned wanted_ = 0;   // places in this round not yet taken
    unsigned running_ = 0;  // threads inside the job
    bool stopping_ = false;
};

}  // namespace bw::sdl
