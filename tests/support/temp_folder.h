// The one temporary folder the tests make: a fresh folder under the run's temporary folder
// (BW_TEST_TMP, which the build points at build/test-tmp; else the system's), removed with all
// it holds when the test is done. The name carries the test's word, the process and a count,
// so tests running at once, in one process or several, never share a folder.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bw::test {

class TempFolder {
  public:
    explicit TempFolder(const std::string& name) {
        static std::atomic<int> counter{0};
        const char* root = std::getenv("BW_TEST_TMP");
        const std::filesystem::path base =
            root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
        path_ = base / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `content` to `name` inside the folder (making the folders on the way) and returns
    // the file's path. A write that fails throws, so a test never goes on with a missing file.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view content) const {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) throw std::runtime_error("cannot write the test file " + file.string());
        return file;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace bw::test
