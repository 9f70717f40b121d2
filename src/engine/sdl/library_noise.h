// Keeps what system libraries print straight to the terminal while SDL probes the display and
// the sound device (Wayland's "XDG_RUNTIME_DIR is invalid", ALSA's lines about a missing card)
// out of it: the game says in its own one line what happened. Only SDL calls belong inside a
// hold; anything logged there would be lost with the noise.
#pragma once

namespace bw {

class LibraryNoiseHold {
  public:
    // Points the process's standard error at /dev/null until the hold ends. When that cannot be
    // done the hold does nothing and the noise shows as before.
    LibraryNoiseHold();
    ~LibraryNoiseHold();
    LibraryNoiseHold(const LibraryNoiseHold&) = delete;
    LibraryNoiseHold& operator=(const LibraryNoiseHold&) = delete;

    // Gives standard error back early; the destructor then has nothing left to do.
    void release();
    bool holding() const { return saved_ >= 0; }

  private:
    int saved_ = -1;  // the terminal's standard error while held
};

}  // namespace bw
