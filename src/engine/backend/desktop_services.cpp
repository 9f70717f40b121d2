/*
 * Puts a share request's text on the clipboard and builds a notice saying where the picture went.
 * shareWithNotice() makes the picture's path absolute, tidies it, splits it into a file name and a
 * folder with the home part shortened, and lets the delivery's answer choose the sentence. The
 * clipboard is set before the picture is looked at, so the text is there even when the picture is
 * missing.
 */
#include "engine/backend/desktop_services.h"

#include <system_error>

namespace bw {

namespace fs = std::filesystem;

std::optional<fs::path> knownHomeFolder(const Log& log) {
    fs::path home = homeFolder(processEnvironment(), &log);
    if (home.empty()) return std::nullopt;
    return home;
}

namespace {

// Without ".", ".." and empty steps, and no trailing slash (but the root's).
fs::path tidy(const fs::path& path) {
    fs::path out = path.lexically_normal();
    // Normalising keeps a trailing slash as an empty last step: "/a/b/" has no filename, and its
    // parent is "/a/b".
    if (!out.has_filename() && out.has_parent_path() && out != out.root_path())
        out = out.parent_path();
    return out;
}

}  // namespace

std::string userFolderName(const fs::path& folder, const std::optional<fs::path>& home) {
    const fs::path where = tidy(folder);
    if (home) {
        const fs::path base = tidy(*home);
        // With "/" as home, every absolute path would begin with "~", so it shortens nothing.
        if (base != base.root_path()) {
            const fs::path rest = where.lexically_relative(base);
            // Compared step by step, without the disk: under "/home/u", "/home/u/pics" gives
            // "pics" and so "~/pics", while "/home/u2" gives "../u2" and stays whole. The result
            // is empty when only one of the two is absolute.
            if (!rest.empty() && *rest.begin() != "..") {
                return rest == "." ? "~" : "~/" + rest.generic_string();
            }
        }
    }
    return where.generic_string();
}

std::string fillTemplate(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == '{') {
            for (const auto& [name, value] : values) {
                // The length test comes before the brace is read, so an unclosed "{file" at the
                // end is copied as text.
                if (text.substr(i + 1, name.size()) == name && i + 1 + name.size() < text.size() &&
                    text[i + 1 + name.size()] == '}') {
                    // The value goes straight to the output and is not scanned again, so a file
                    // named "{folder}" keeps its name.
                    out += value;
                    i += name.size() + 2;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

std::string DesktopShareSheet::shareWithNotice(const ShareRequest& request) {
    ++shares_;
    clipboard_.setText(request.text);
    std::string notice;
    if (request.file) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(*request.file, ec);
        const fs::path where = tidy(ec ? *request.file : absolute);
        const std::string file = where.filename().string();
        const std::string folder = userFolderName(where.parent_path(), home_);
        if (fs::is_regular_file(*request.file, ec)) {
            const std::optional<bool> delivered =
                delivery_ ? delivery_(*request.file) : std::nullopt;
            if (!delivered) {
                notice = texts_.saved.empty()
                             ? (folder == "/" ? "/" : folder + "/") + file
                             : fillTemplate(texts_.saved, {{"file", file}, {"folder", folder}});
                log_.info("The picture to share is " + printable(where.string(), 300) +
                          "; the text is on the clipboard.");
            } else if (*delivered) {
                notice =
                    texts_.downloaded.empty()
                        ? file
                        : fillTemplate(texts_.downloaded, {{"file", file}, {"folder", folder}});
                log_.info("The picture to share, " + printable(file, 300) +
                          ", was offered as a download; the text is on the clipboard.");
            } else {
                notice = texts_.notSaved;
            }
        } else {
            log_.error("The picture to share, " + printable(where.string(), 300) +
                       ", does not exist.");
            notice = texts_.notSaved;
        }
    } else {
        log_.info("The text to share is on the clipboard.");
        notice = texts_.textOnly;
    }
    // Stored before the handler runs, so lastNotice() already gives this notice there; an empty
    // one is stored too but not sent.
    lastNotice_ = notice;
    if (handler_ && !notice.empty()) handler_(notice);
    return notice;
}

void DesktopShareSheet::share(const ShareRequest& request) {
    shareWithNotice(request);
}

}  // namespace bw
