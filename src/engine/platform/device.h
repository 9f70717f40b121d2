// Small services of the device: the screen's size, quitting, keeping the display awake, the
// camera permission and the clipboard. Each has a test double here; the SDL backend brings the
// desktop screen, screen sleep and clipboard.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

class Screen {
  public:
    virtual ~Screen() = default;
    virtual int width() const = 0;  // pixels
    virtual int height() const = 0;
    virtual std::optional<float> dpi() const = 0;  // nothing when the system does not say
};

class FakeScreen : public Screen {
  public:
    FakeScreen(int width = 1080, int height = 1920, std::optional<float> dpi = std::nullopt)
        : width_(width), height_(height), dpi_(dpi) {}
    void set(int width, int height, std::optional<float> dpi = std::nullopt) {
        width_ = width;
        height_ = height;
        dpi_ = dpi;
    }
    int width() const override { return width_; }
    int height() const override { return height_; }
    std::optional<float> dpi() const override { return dpi_; }

  private:
    int width_, height_;
    std::optional<float> dpi_;
};

class AppQuit {
  public:
    virtual ~AppQuit() = default;
    // Asks the application to close; the main loop ends after the current frame.
    virtual void quit() = 0;
};

// The desktop: the main loop polls the flag.
class QuitFlag : public AppQuit {
  public:
    void quit() override { requested_ = true; }
    bool requested() const { return requested_; }

  private:
    bool requested_ = false;
};

class FakeAppQuit : public AppQuit {
  public:
    void quit() override { ++calls; }
    int calls = 0;
};

class ScreenSleep {
  public:
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;  // the device's own time-out

    virtual ~ScreenSleep() = default;
    // Seconds of idle time before the display sleeps, or one of the constants above.
    virtual void setSleepTimeout(int seconds) = 0;
    virtual int sleepTimeout() const = 0;
};

class FakeScreenSleep : public ScreenSleep {
  public:
    void setSleepTimeout(int seconds) override {
        timeout_ = seconds;
        history.push_back(seconds);
    }
    int sleepTimeout() const override { return timeout_; }
    std::vector<int> history;  // every value set, in order

  private:
    int timeout_ = kSystemSetting;
};

class CameraPermission {
  public:
    using Answer = std::function<void(bool granted)>;
    virtual ~CameraPermission() = default;
    // Asks for the camera. The answer may come at once or later, on the main thread; an empty
    // Answer means the caller does not care.
    virtual void request(Answer answer) = 0;
};

// The desktop build uses no camera: every request is answered "not granted" at once.
class DesktopCameraPermission : public CameraPermission {
  public:
    void request(Answer answer) override {
        if (answer) answer(false);
    }
};

// Test double: requests wait until the test answers them.
class FakeCameraPermission : public CameraPermission {
  public:
    void request(Answer answer) override {
        ++requests;
        pending_.push_back(std::move(answer));
    }
    // Answers every waiting request; returns how many there were.
    int answer(bool granted) {
        auto waiting = std::exchange(pending_, {});
        for (auto& a : waiting)
            if (a) a(granted);
        return static_cast<int>(waiting.size());
    }
    int requests = 0;

  private:
    std::vector<Answer> pending_;
};

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual std::string text() const = 0;  // empty when the clipboard holds no text
    virtual void setText(std::string_view text) = 0;
};

class FakeClipboard : public Clipboard {
  public:
    std::string text() const override { return text_; }
    void setText(std::string_view text) override {
        text_ = text;
        ++writes;
    }
    int writes = 0;

  private:
    std::string text_;
};

}  // namespace bw
