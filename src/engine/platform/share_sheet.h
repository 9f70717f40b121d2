// The system share sheet: a text with an optional attached file, handed to the apps the player
// picks. Nothing reports back whether a share took place.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bw {

struct ShareRequest {
    std::string text;
    std::optional<std::filesystem::path> file;  // the type is worked out from the file itself
};

class ShareSheet {
  public:
    using NoticeHandler = std::function<void(const std::string& notice)>;

    virtual ~ShareSheet() = default;
    // Opens the sheet and returns at once.
    virtual void share(const ShareRequest& request) = 0;
    // A sheet that has to tell the player something itself (the desktop's stand-in says where
    // the picture went) hands the sentence to this handler; a native sheet shows its own and
    // ignores it.
    virtual void setNoticeHandler(NoticeHandler handler) { (void)handler; }
};

class FakeShareSheet : public ShareSheet {
  public:
    void share(const ShareRequest& request) override { shared.push_back(request); }
    std::vector<ShareRequest> shared;
};

}  // namespace bw
