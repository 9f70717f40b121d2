// The system share sheet: a text with an optional attached file, handed to the apps the player
// picks. Nothing reports back whether a share took place.
#pragma once

#include <filesystem>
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
    virtual ~ShareSheet() = default;
    // Opens the sheet and returns at once.
    virtual void share(const ShareRequest& request) = 0;
};

class FakeShareSheet : public ShareSheet {
  public:
    void share(const ShareRequest& request) override { shared.push_back(request); }
    std::vector<ShareRequest> shared;
};

}  // namespace bw
