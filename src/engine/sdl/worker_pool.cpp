// The renderer's worker pool (worker_pool.h): threads made once, woken for each round of a job.
#include "engine/sdl/worker_pool.h"

namespace bw::sdl {

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void WorkerPool::run(unsigned count, const std::function<void()>& job) {
    while (threads_.size() + 1 < count)
        threads_.emplace_back([this] { serve(); });
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        wanted_ = count > 0 ? count - 1 : 0;
        ++round_;
    }
    wake_.notify_all();
    job();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return wanted_ == 0 && running_ == 0; });
    job_ = nullptr;
}

void WorkerPool::serve() {
    std::uint64_t served = 0;  // the last round this thread took part in
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || (round_ != served && wanted_ > 0); });
        if (stopping_) return;
        served = round_;
        --wanted_;
        ++running_;
        const std::function<void()>* job = job_;
        lock.unlock();
        (*job)();
        lock.lock();
        if (--running_ == 0 && wanted_ == 0) done_.notify_all();
    }
}

}  // namespace bw::sdl
