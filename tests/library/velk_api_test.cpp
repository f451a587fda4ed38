// The library's contract (include/velk.h): bad calls, names in memory, and runs in threads.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"
#include "velk.h"

namespace velk {
namespace {

// A piece with an include, a -x file, a log and a picture: every kind of file a run writes.
constexpr char kPiece[] =
    "#include |parts/tune.inc|\n"
    "i1 = 5 0 -12 {\n"
    "p2 rh 8 -8 4\n"
    "p3 .9\n"
    "p4 db < 60 70 >\n"
    "p5 (op) no c4 e4 g4 d4\n"
    "}\n";
constexpr char kTune[] = "; the tempo\nte(0 4 60 90 f)\n";

std::string fileOf(const velk_run* run, const char* name) {
  size_t size = 0;
  const char* bytes = velk_file(run, name, &size);
  return bytes ? std::string(bytes, size) : std::string("(none)");
}

int mainWith(velk_run* run, std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "velk");
  return velk_main(run, static_cast<int>(arguments.size()), arguments.data());
}

// Every file of one whole run of kPiece, in a fixed order.
std::string wholeRun() {
  velk_run* run = velk_new();
  velk_add_file(run, "in.vk", kPiece, sizeof kPiece - 1);
  velk_add_file(run, "parts/tune.inc", kTune, sizeof kTune - 1);
  int status = mainWith(run, {"-l", "run.log", "-x", "run.x", "-p", "pic.svg", "in.vk", "out.sco"});
  std::string all = std::to_string(status);
  for (const char* name : {"<stdout>", "<stderr>", "out.sco", "run.log", "run.x", "pic.svg"})
    all += std::string("\n--- ") + name + "\n" + fileOf(run, name);
  velk_free(run);
  return all;
}

TEST(Library, BadCallsGiveAStatusAndAMessage) {
  EXPECT_EQ(velk_add_file(nullptr, "a", "", 0), 1);
  const char* argv[] = {"velk"};
  EXPECT_EQ(velk_main(nullptr, 1, argv), 1);
  size_t size = 99;
  EXPECT_EQ(velk_file(nullptr, "<stderr>", &size), nullptr);
  EXPECT_EQ(size, 0u);
  velk_free(nullptr);

  struct Case {
    const char* label;
    int (*call)(velk_run*);
    const char* message;
  };
  const Case cases[] = {
      {"no name", [](velk_run* r) { return velk_add_file(r, nullptr, "x", 1); },
       "\nERROR: velk_add_file: the file has no name (NULL).\n\n"},
      {"no data", [](velk_run* r) { return velk_add_file(r, "a.vk", nullptr, 1); },
       "\nERROR: velk_add_file: the file has no data (NULL).\n\n"},
      {"no arguments", [](velk_run* r) { return velk_main(r, 0, nullptr); },
       "\nERROR: velk_main: no arguments (argv[0] is the program's name).\n\n"},
      {"a NULL argument", [](velk_run* r) {
         const char* argv[] = {"velk", nullptr, "out.sco"};
         return velk_main(r, 3, argv);
       },
       "\nERROR: velk_main: an argument is NULL.\n\n"},
  };
  for (const Case& c : cases) {
    velk_run* run = velk_new();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(c.call(run), 1) << c.label;
    EXPECT_EQ(fileOf(run, "<stderr>"), c.message) << c.label;
    EXPECT_EQ(fileOf(run, "<stdout>"), "") << c.label;
    velk_free(run);
  }
}

TEST(Library, ARunIsMadeOnce) {
  velk_run* run = velk_new();
  velk_add_file(run, "in.vk", kPiece, sizeof kPiece - 1);
  velk_add_file(run, "parts/tune.inc", kTune, sizeof kTune - 1);
  EXPECT_EQ(mainWith(run, {"-s", "in.vk", "out.sco"}), 0);
  std::string score = fileOf(run, "out.sco");
  std::string screen = fileOf(run, "<stderr>");
  EXPECT_EQ(mainWith(run, {"-s", "in.vk", "other.sco"}), 1);
  EXPECT_EQ(fileOf(run, "<stderr>"),
            screen + "\nERROR: velk_main: this run has been made already; make a new one.\n\n");
  EXPECT_EQ(fileOf(run, "out.sco"), score);
  EXPECT_EQ(fileOf(run, "other.sco"), "(none)");
  velk_free(run);
}

TEST(Library, TheLaterFileOfANameReplacesTheEarlier) {
  velk_run* run = velk_new();
  const char first[] = "i1 = 3 0 2 {\np2 1\np3 1\n}\n";
  const char second[] = "i7 = 3 0 2 {\np2 1\np3 1\n}\n";
  EXPECT_EQ(velk_add_file(run, "in.vk", first, sizeof first - 1), 0);
  // The same file under another spelling of its name.
  EXPECT_EQ(velk_add_file(run, "./sub/../in.vk", second, sizeof second - 1), 0);
  EXPECT_EQ(mainWith(run, {"-s", "in.vk", "out.sco"}), 0);
  EXPECT_NE(fileOf(run, "out.sco").find("\ni7 "), std::string::npos) << fileOf(run, "out.sco");
  velk_free(run);
}

// Names that are not in memory do not exist for the run, even where the disk has them; and
// nothing is written to the disk.
TEST(Library, TheRunSeesOnlyItsFilesInMemory) {
  testing::ScratchFolder folder("velk-library");
  folder.write("in.vk", "i1 = 3 0 2 {\np2 1\np3 1\n}\n");
  folder.write("tune.inc", kTune);
  std::string input = folder.path("in.vk");
  std::string output = folder.path("out.sco");

  velk_run* run = velk_new();
  EXPECT_EQ(mainWith(run, {"-s", input.c_str(), output.c_str()}), 1);
  EXPECT_EQ(fileOf(run, "<stderr>"), "\nERROR: Can't open \"" + input + "\" (No such file or directory).\n\n");
  velk_free(run);

  // An include found on the disk but not in memory.
  run = velk_new();
  std::string piece = "#include |" + folder.path("tune.inc") + "|\n";
  velk_add_file(run, "in.vk", piece.data(), piece.size());
  EXPECT_EQ(mainWith(run, {"-s", "in.vk", "out.sco"}), 1);
  EXPECT_NE(fileOf(run, "<stderr>").find("Bad include file name"), std::string::npos) << fileOf(run, "<stderr>");
  velk_free(run);

  // A run that succeeds writes its output in memory only, in a folder that exists there
  // (that of its input).
  run = velk_new();
  std::string block = "i1 = 3 0 2 {\np2 1\np3 1\n}\n";
  velk_add_file(run, input.c_str(), block.data(), block.size());
  EXPECT_EQ(mainWith(run, {"-s", input.c_str(), output.c_str()}), 0);
  EXPECT_NE(fileOf(run, output.c_str()), "(none)");
  velk_free(run);
  EXPECT_FALSE(std::filesystem::exists(output));
}

// Eight runs at once in eight threads give the bytes of the same runs one after the other.
TEST(Library, RunsInThreadsGiveTheBytesOfRunsInTurn) {
  std::string alone = wholeRun();
  ASSERT_EQ(alone.substr(0, 1), "0") << alone;
  ASSERT_NE(alone.find("\n--- pic.svg\n<?xml"), std::string::npos) << alone;
  ASSERT_NE(alone.find("Opening include file \"parts/tune.inc\""), std::string::npos) << alone;
  constexpr int kThreads = 8;
  std::vector<std::string> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([&results, i] { results[i] = wholeRun(); });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(results[i], alone) << "thread " << i;
}

}  // namespace
}  // namespace velk
