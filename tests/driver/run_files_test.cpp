#include "driver/run_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "support/text_run.h"

namespace velk::driver {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPiece = "i1 = 4 0 2 {\np2 1\np3 1\np4 1\n}\n";

// Whole runs in a scratch folder of their own, with names that reach one file by other ways
// than its spelling: an absolute path, "..", a symbolic link and a hard link.
class RunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = folder_.root();
    fs::create_directories(scratch_ / "dir");
    write("dir/a.vk", kPiece);
    write("dir/m.vk", "#include |inc.vk|\n");
    write("dir/inc.vk", kPiece);
    fs::create_symlink(scratch_ / "dir/a.vk", scratch_ / "dir/link.vk");
    fs::create_hard_link(scratch_ / "dir/a.vk", scratch_ / "dir/hard.vk");
    ASSERT_EQ(chdir((scratch_ / "dir").c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(fs::temp_directory_path().c_str()), 0); }
  void write(const std::string& name, const std::string& text) { folder_.write(name, text); }
  std::string read(const std::string& name) { return folder_.read(name); }
  // Every file of the scratch folder, so that a test can tell that nothing was left or made.
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(scratch_))
      names.push_back(fs::relative(entry.path(), scratch_).generic_string());
    std::sort(names.begin(), names.end());
    return names;
  }
  testing::ScratchFolder folder_{"velk-files"};
  fs::path scratch_;
};

// Each output named as a file the run reads, spelled another way: refused, nothing written.
TEST_F(RunFiles, NoOutputIsAFileTheRunReads) {
  std::string absolute = (scratch_ / "dir/a.vk").string();
  const std::vector<std::vector<std::string>> cases = {
      {"a.vk", "./a.vk"},
      {"a.vk", absolute},
      {"a.vk", "../dir/a.vk"},
      {"a.vk", "link.vk"},
      {"a.vk", "hard.vk"},
      {"link.vk", "a.vk"},
      {"-l", "./a.vk", "a.vk", "out.sco"},
      {"-x", "hard.vk", "a.vk", "out.sco"},
      {"m.vk", "./inc.vk"},
      {"-m", "m.vk", "../dir/inc.vk"},
      {"-l", "inc.vk", "m.vk", "out.sco"},
      {"-x", "out.sco", "a.vk", "./out.sco"},
  };
  std::vector<std::string> before = files();
  for (const std::vector<std::string>& arguments : cases) {
    std::string label;
    for (const std::string& a : arguments) label += a + " ";
    testing::TextRun t;
    std::vector<std::string> quiet = {"-s"};
    quiet.insert(quiet.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(t.runWith(quiet), 1) << label;
    EXPECT_NE(t.screen().find("You can't use a filename multiple times!"), std::string::npos) << label;
    EXPECT_EQ(read("dir/a.vk"), kPiece) << label;
    EXPECT_EQ(read("dir/inc.vk"), kPiece) << label;
    EXPECT_EQ(files(), before) << label;
  }
}

// A score is replaced only by a finished one; the file a symbolic link names is the one
// replaced, and a replaced file keeps its permissions.
TEST_F(RunFiles, FinishedOutputsReplaceTheirTargets) {
  write("dir/old.sco", "the previous score\n");
  fs::permissions(scratch_ / "dir/old.sco", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(scratch_ / "dir/old.sco", scratch_ / "dir/score-link.sco");
  write("dir/bad.vk", std::string(kPiece) + "i1 = 4 0 2 {\np2 x\n}\n");
  testing::TextRun failed;
  EXPECT_EQ(failed.runWith({"-s", "bad.vk", "old.sco"}), 1);
  EXPECT_EQ(read("dir/old.sco"), "the previous score\n");
  testing::TextRun done;
  EXPECT_EQ(done.runWith({"-s", "a.vk", "score-link.sco"}), 0);
  EXPECT_TRUE(fs::is_symlink(scratch_ / "dir/score-link.sco"));
  EXPECT_NE(read("dir/old.sco").find("i1    0.000  1.000"), std::string::npos);
  EXPECT_EQ(fs::status(scratch_ / "dir/old.sco").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
}  // namespace velk::driver
