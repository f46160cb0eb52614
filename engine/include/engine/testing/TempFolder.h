#pragma once
// A fresh folder under the system's temp directory for one test, removed with everything in it
// when the object goes away.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace engine::testkit {

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "peghero") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temp folder");
        _path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return _path; }

  private:
    std::string _path;
};

}  // namespace engine::testkit
