#include "engine/backend/desktop_services.h"

#include <filesystem>
#include <system_error>

namespace bw {

namespace fs = std::filesystem;

std::string DesktopShareSheet::shareWithNotice(const ShareRequest& request) {
    ++shares_;
    clipboard_.setText(request.text);
    std::string notice;
    if (request.file) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(*request.file, ec);
        const std::string where = ec ? request.file->string() : absolute.string();
        if (fs::is_regular_file(*request.file, ec)) {
            const std::string delivered = delivery_ ? delivery_(*request.file) : std::string();
            notice = (delivered.empty() ? "Picture saved to " + where + "." : delivered) +
                     " The text is on the clipboard.";
        } else {
            log_.error("The picture to share, " + where + ", does not exist.");
            notice = "The picture could not be saved. The text is on the clipboard.";
        }
    } else {
        notice = "The text is on the clipboard.";
    }
    log_.info(notice);
    lastNotice_ = notice;
    if (handler_) handler_(notice);
    return notice;
}

void DesktopShareSheet::share(const ShareRequest& request) {
    shareWithNotice(request);
}

}  // namespace bw
