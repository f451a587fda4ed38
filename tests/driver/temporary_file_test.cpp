#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "support/text_run.h"

namespace velk::driver {
namespace {

namespace fs = std::filesystem;

// Whole runs in a scratch folder with TMPDIR pointing at a folder of their own: the
// temporary file must be gone after every run, whichever way it ends.
class TemporaryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = folder_.root();
    fs::create_directory(scratch_ / "tmp");
    const char* old = std::getenv("TMPDIR");
    hadTmpdir_ = old != nullptr;
    if (old) oldTmpdir_ = old;
    setenv("TMPDIR", (scratch_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (hadTmpdir_) setenv("TMPDIR", oldTmpdir_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  std::string path(const char* name) const { return folder_.path(name); }
  void write(const char* name, const std::string& text) { folder_.write(name, text); }
  bool temporaryFolderEmpty() const { return fs::is_empty(scratch_ / "tmp"); }
  // No unfinished output is left beside its target.
  bool noPartialOutputs() const {
    for (const auto& entry : fs::recursive_directory_iterator(scratch_))
      if (entry.path().filename().string().find(".velk") != std::string::npos) return false;
    return true;
  }

  // Runs velk with `arguments`; the screen text is left in `screen`.
  int run(const std::vector<std::string>& arguments) {
    velk::testing::TextRun t;
    int status = t.runWith(arguments);
    screen = t.screen();
    EXPECT_FALSE(platform::isOpen(t->files.temporary));
    EXPECT_EQ(t->files.input.read, nullptr);
    EXPECT_FALSE(platform::isOpen(t->files.output));
    EXPECT_FALSE(platform::isOpen(t->files.log));
    EXPECT_FALSE(platform::isOpen(t->files.expansions));
    EXPECT_FALSE(platform::isOpen(t->files.picture));
    EXPECT_FALSE(platform::isOpen(t->picture.spool));
    return status;
  }

  velk::testing::ScratchFolder folder_{"velk-run"};
  fs::path scratch_;
  bool hadTmpdir_ = false;
  std::string oldTmpdir_;
  std::string screen;
};

TEST_F(TemporaryFile, RemovedAfterEveryKindOfEnd) {
  write("ok.vk", "rs(1)\n> f1 0 16 10 1\n");
  write("bad.vk", "rs(1)\n  x\n");
  write("include.vk", "#include |" + path("missing.inc") + "|\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {{path("ok.vk"), path("ok.sco")}, 0},
      {{"-m", path("ok.vk"), path("ok.mid")}, 0},
      {{"-l", path("ok.log"), "-x", path("ok.txt"), path("ok.vk"), path("ok2.sco")}, 0},
      {{path("bad.vk"), path("bad.sco")}, 1},                        // an error report
      {{path("include.vk"), path("include.sco")}, 1},                // an include failure
      {{"-l", path("no/run.log"), path("ok.vk"), path("x.sco")}, 1},  // log after the temporary
      {{path("missing.vk"), path("x.sco")}, 1},
      {{path("ok.vk"), path("no/x.sco")}, 1},
      {{"-p", path("ok.svg"), path("ok.vk"), path("ok3.sco")}, 0},   // the picture's scratch stream too
      {{"-p", path("bad.svg"), path("bad.vk"), path("bad.sco")}, 1},
      {{"-p", path("no/x.svg"), path("ok.vk"), path("ok4.sco")}, 1},  // the picture last of all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.arguments), c.status) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_TRUE(temporaryFolderEmpty()) << c.arguments[0] << " " << c.arguments[1];
    EXPECT_TRUE(noPartialOutputs()) << c.arguments[0] << " " << c.arguments[1];
  }
}

TEST_F(TemporaryFile, UnusableFolderIsReported) {
  write("ok.vk", "rs(1)\n");
  setenv("TMPDIR", path("no/such/folder").c_str(), 1);
  EXPECT_EQ(run({path("ok.vk"), path("ok.sco")}), 1);
  EXPECT_EQ(screen, "\nERROR: Can't open temporary file (No such file or directory)\n\n");
}

}  // namespace
}  // namespace velk::driver
