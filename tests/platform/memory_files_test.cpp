#include "platform/memory_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/stream.h"

namespace velk::platform {
namespace {

TEST(MemoryFiles, NamesAreKeptWithTheirStepsTaken) {
  struct Case {
    const char* name;
    const char* kept;
  };
  const Case cases[] = {
      {"a.vk", "a.vk"},         {"./a.vk", "a.vk"},        {"sub//b.inc", "sub/b.inc"},
      {"sub/../a.vk", "a.vk"},  {"../a.vk", "../a.vk"},    {"/x/./y/../z", "/x/z"},
      {"/../a", "/a"},          {"a/b/../../c", "c"},      {"sub/", "sub"},
  };
  for (const Case& c : cases) EXPECT_EQ(memoryName(c.name), c.kept) << c.name;
}

TEST(MemoryFiles, FoldersAreThePrefixesOfNames) {
  MemoryFiles files;
  files.files["sub/b.inc"] = "x";
  FileSystem system = memoryFileSystem(files);
  EXPECT_EQ(system.kindOf(system.state, "sub"), FileKind::Folder);
  EXPECT_EQ(system.kindOf(system.state, "./sub/b.inc"), FileKind::Regular);
  EXPECT_EQ(system.kindOf(system.state, "su"), FileKind::Missing);
  Stream out;
  EXPECT_EQ(system.openOutput(system.state, "nofolder/out.sco", out), ENOENT);
  EXPECT_EQ(system.openOutput(system.state, "sub/b.inc/out.sco", out), ENOTDIR);
  EXPECT_EQ(system.openOutput(system.state, "sub", out), EISDIR);
  // A new file becomes a file of the run only when it is kept.
  ASSERT_EQ(system.openOutput(system.state, "sub/new.sco", out), 0);
  putText(out, "kept");
  EXPECT_EQ(files.written.count("sub/new.sco"), 0u);
  EXPECT_EQ(closeStream(out, true), 0);
  EXPECT_EQ(files.written["sub/new.sco"], "kept");
  ASSERT_EQ(system.openOutput(system.state, "sub/dropped.sco", out), 0);
  putText(out, "dropped");
  EXPECT_EQ(closeStream(out, false), 0);
  EXPECT_EQ(files.written.count("sub/dropped.sco"), 0u);
}

// Pieces larger than the buffer and formatted text longer than the room left arrive whole and
// in order.
TEST(Stream, LargePiecesAndLongFormatsKeepTheirOrder) {
  std::string text;
  Stream stream;
  Sink sink;
  sink.write = [](void* place, const char* data, size_t size) {
    static_cast<std::string*>(place)->append(data, size);
    return 0;
  };
  sink.place = &text;
  openStream(stream, sink, 8);
  putText(stream, "abc");
  putText(stream, "0123456789");
  printTo(stream, "<%s|%d>", "long enough to pass", 42);
  putChar(stream, '!');
  EXPECT_EQ(flushStream(stream), 0);
  EXPECT_EQ(text, "abc0123456789<long enough to pass|42>!");
  // A failing sink: the first error is kept and nothing more is handed on.
  sink.write = [](void*, const char*, size_t) { return 28; };
  openStream(stream, sink, 8);
  putText(stream, "0123456789");
  EXPECT_EQ(flushStream(stream), 28);
}

}  // namespace
}  // namespace velk::platform
