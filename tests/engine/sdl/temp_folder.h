// A fresh folder under the test run's temporary folder, removed again afterwards.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bw::test {

class TempFolder {
  public:
    explicit TempFolder(const std::string& name) {
        const char* root = std::getenv("BW_TEST_TMP");
        std::filesystem::path base = root ? root : std::filesystem::temp_directory_path();
        // The steady clock's tick count keeps repeated uses of a name apart: two folders both
        // named "noise" end in different numbers.
        path_ =
            base / (name + "-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error_code, remove_all reports filesystem errors there instead of throwing; an
        // exception leaving this destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& content) const {
        const auto file = path_ / name;
        // Binary mode keeps line endings as given, and the temporary stream closes at the end of
        // this statement, before the caller gets the path.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace bw::test
