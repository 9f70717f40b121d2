// Starting programs without a shell, for the desktop's URL opener. Kept apart from the opener
// itself because a browser has no processes to start.
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "engine/platform/url_opener.h"

extern char** environ;

namespace bw {

namespace {

// Keeps the ids of started programs, reaps the ones that have ended and remembers how they
// ended until the program's exitCode is asked or let go.
class Reaper {
  public:
    void add(pid_t pid) {
        std::lock_guard lock(mutex_);
        reap();
        running_.push_back(pid);
        watched_.insert(pid);
    }
    // The exit code once the program has ended (128 + the signal for one killed by a signal).
    std::optional<int> exitCode(pid_t pid) {
        std::lock_guard lock(mutex_);
        reap();
        const auto it = ended_.find(pid);
        if (it == ended_.end()) return std::nullopt;
        return it->second;
    }
    void forget(pid_t pid) {
        std::lock_guard lock(mutex_);
        watched_.erase(pid);
        ended_.erase(pid);
    }

  private:
    void reap() {
        std::erase_if(running_, [this](pid_t pid) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == 0) return false;
            if (r == pid && watched_.contains(pid))
                ended_[pid] = WIFEXITED(status)     ? WEXITSTATUS(status)
                              : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                                    : 1;
            return true;  // ended, or not ours to wait for any more
        });
    }
    std::mutex mutex_;
    std::vector<pid_t> running_;
    std::set<pid_t> watched_;  // someone may still ask how these end
    std::map<pid_t, int> ended_;
};

// Asks the reaper for one program; lets its record go with the last copy.
class ExitCode {
  public:
    ExitCode(std::shared_ptr<Reaper> reaper, pid_t pid)
        : held_(std::make_shared<Held>(std::move(reaper), pid)) {}
    std::optional<int> operator()() const { return held_->reaper->exitCode(held_->pid); }

  private:
    struct Held {
        Held(std::shared_ptr<Reaper> r, pid_t p) : reaper(std::move(r)), pid(p) {}
        ~Held() { reaper->forget(pid); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        std::shared_ptr<Reaper> reaper;
        pid_t pid;
    };
    std::shared_ptr<Held> held_;
};

}  // namespace

Spawner posixSpawner() {
    auto reaper = std::make_shared<Reaper>();
    return [reaper](const std::vector<std::string>& argv) -> Spawned {
        if (argv.empty()) return {"no program given", {}};
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
        if (rc != 0) return {std::strerror(rc), {}};
        reaper->add(pid);
        return {{}, ExitCode(reaper, pid)};
    };
}

}  // namespace bw
