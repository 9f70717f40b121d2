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

// The sentences of a sheet that tells the player something itself, in the device language; the
// game hands them over, since the engine holds no game texts. In each, {file} stands for the
// picture's file name and {folder} for the folder it is in, as the player knows it ("~" for the
// home folder). An empty sentence shows nothing.
struct ShareNoticeTexts {
    std::string saved;       // the picture is written and the text is on the clipboard
    std::string downloaded;  // the same, the picture taken on by the browser as a download
    std::string notSaved;    // the picture is not there; the text is on the clipboard
    std::string textOnly;    // no picture; the text is on the clipboard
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
    // The sentences of that notice; a native sheet has its own.
    virtual void setNoticeTexts(ShareNoticeTexts texts) { (void)texts; }
};

class FakeShareSheet : public ShareSheet {
  public:
    void share(const ShareRequest& request) override { shared.push_back(request); }
    std::vector<ShareRequest> shared;
};

}  // namespace bw
