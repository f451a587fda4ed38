#pragma once
// A fresh folder of its own for tests that run Velk on real files, removed with everything
// in it when the test is done.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velk::testing {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& stem) {
    std::string name = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (mkdtemp(name.data())) root_ = name;
    EXPECT_FALSE(root_.empty()) << "no scratch folder";
  }
  ~ScratchFolder() {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string path(const std::string& name) const { return (root_ / name).string(); }
  void write(const std::string& name, const std::string& text) const { std::ofstream(root_ / name) << text; }
  std::string read(const std::string& name) const {
    std::ifstream in(root_ / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path root_;
};

}  // namespace velk::testing
