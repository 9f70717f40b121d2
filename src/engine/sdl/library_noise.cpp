#include "engine/sdl/library_noise.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace bw {

LibraryNoiseHold::LibraryNoiseHold() {
    // Anything of ours still buffered belongs on the terminal, not in the hold.
    std::fflush(stderr);
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) return;
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0 && ::dup2(sink, STDERR_FILENO) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
    ::close(sink);
}

LibraryNoiseHold::~LibraryNoiseHold() {
    release();
}

void LibraryNoiseHold::release() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
}

}  // namespace bw
