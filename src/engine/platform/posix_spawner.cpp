// Starting programs without a shell, for the desktop's URL opener. Kept apart from the opener
// itself because a browser has no processes to start.
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <mutex>

#include "engine/platform/url_opener.h"

extern char** environ;

namespace bw {

namespace {

// Keeps the ids of started programs and reaps the ones that have ended.
class Reaper {
  public:
    void add(pid_t pid) {
        std::lock_guard lock(mutex_);
        reap();
        pids_.push_back(pid);
    }

  private:
    void reap() {
        std::erase_if(pids_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    }
    std::mutex mutex_;
    std::vector<pid_t> pids_;
};

}  // namespace

Spawner posixSpawner() {
    auto reaper = std::make_shared<Reaper>();
    return [reaper](const std::vector<std::string>& argv) -> std::string {
        if (argv.empty()) return "no program given";
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
        if (rc != 0) return std::strerror(rc);
        reaper->add(pid);
        return {};
    };
}

}  // namespace bw
