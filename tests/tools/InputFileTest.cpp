// The tools' whole inputs held in place: a regular file mapped with a zero after its last byte
// (on a page boundary too), what cannot be mapped read by the block reader, and standard input
// mapped from where a reader before left it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "InputFile.h"

namespace {

class InputText : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tvf-input-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // A file of `size` bytes that differ from their neighbours and are never 0, so that a byte
  // out of place or a missing end shows.
  std::string MakeFile(const std::string& name, std::size_t size) {
    std::string bytes(size, 'x');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  }

  // The text holds `bytes` and a readable 0 after them.
  static void ExpectHolds(const TInputText& text, const std::string& bytes) {
    ASSERT_EQ(text.Size(), bytes.size());
    EXPECT_EQ(std::string(text.Data(), text.Size()), bytes);
    EXPECT_EQ(text.Data()[text.Size()], '\0');
  }

  static std::string Contents(const std::string& path) {
    std::string bytes, error;
    EXPECT_TRUE(ReadInputFile(path, bytes, error)) << error;
    return bytes;
  }

  std::string dir;
};

// The zero after the end lies in the file's last page, or, on a page boundary, in a page of its
// own behind the file: both ways it must be there.
TEST_F(InputText, RegularFilesAreMappedWithAZeroAfterThem) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (const std::size_t size : {std::size_t(1), page - 1, page, page + 1, 2 * page, 5 * page}) {
    SCOPED_TRACE(size);
    const std::string path = MakeFile("f" + std::to_string(size), size);
    TInputText text;
    std::string error;
    ASSERT_TRUE(OpenInputText(path, text, error)) << error;
    EXPECT_TRUE(text.Mapped());
    ExpectHolds(text, Contents(path));
  }
}

TEST_F(InputText, AnEmptyFileIsAnEmptyText) {
  const std::string path = MakeFile("empty", 0);
  TInputText text;
  std::string error;
  ASSERT_TRUE(OpenInputText(path, text, error)) << error;
  EXPECT_FALSE(text.Mapped());
  ExpectHolds(text, "");
}

// A FIFO has no size and cannot be mapped: its bytes are read, beyond the block reader's first
// buffer too.
TEST_F(InputText, AFifoIsRead) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::size_t size : {std::size_t(0), std::size_t(4096), std::size_t(3) << 20}) {
    SCOPED_TRACE(size);
    const std::string bytes = Contents(MakeFile("source", size));
    std::thread writer([&] {
      FILE* f = std::fopen(fifo.c_str(), "wb");
      if (!f) return;
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    });
    TInputText text;
    std::string error;
    const bool ok = OpenInputText(fifo, text, error);
    writer.join();
    ASSERT_TRUE(ok) << error;
    EXPECT_FALSE(text.Mapped());
    ExpectHolds(text, bytes);
  }
}

// Read to its first NUL, a stream keeps only the text before it, however long the rest; the
// rest still counts towards the limit, as it counts for a file of known size. A mapped file is
// held whole either way.
TEST_F(InputText, ReadUpToTheFirstNulKeepsTheTextBeforeIt) {
  // The reader stops at the limit, before the writer is done.
  signal(SIGPIPE, SIG_IGN);
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string before = Contents(MakeFile("before", 5000));
  const struct {
    const char* name;
    std::string bytes;
    std::size_t limit;
    bool ok;
    std::string kept;  // with TInputEnd::kFirstNul; kWhole keeps `bytes`
  } cases[] = {
      {"no NUL", before, kMaxTextLength, true, before},
      {"a NUL, then 3 MiB", before + '\0' + std::string(std::size_t(3) << 20, 'z'), kMaxTextLength,
       true, before},
      {"a NUL first", std::string(std::size_t(1) << 20, '\0'), kMaxTextLength, true, ""},
      {"a NUL, then past the limit", before + '\0' + std::string(1 << 16, 'z'), 50000, false, ""},
  };
  for (const auto& c : cases) {
    for (const TInputEnd end : {TInputEnd::kFirstNul, TInputEnd::kWhole}) {
      SCOPED_TRACE(std::string(c.name) + (end == TInputEnd::kWhole ? ", whole" : ", to the NUL"));
      std::thread writer([&] {
        FILE* f = std::fopen(fifo.c_str(), "wb");
        if (!f) return;
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
      });
      TInputText text;
      std::string error;
      const bool ok = OpenInputText(fifo, text, error, c.limit, end);
      writer.join();
      ASSERT_EQ(ok, c.ok) << error;
      if (!ok) {
        EXPECT_EQ(error, fifo +
                             " is too large: over 50000 bytes, more than the 50000 that "
                             "32-bit positions can address");
        continue;
      }
      ExpectHolds(text, end == TInputEnd::kWhole ? c.bytes : c.kept);
    }
  }
  const std::string path = dir + "/with-nul";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite("ab\0cd", 1, 5, f);
  std::fclose(f);
  TInputText text;
  std::string error;
  ASSERT_TRUE(OpenInputText(path, text, error, kMaxTextLength, TInputEnd::kFirstNul)) << error;
  EXPECT_TRUE(text.Mapped());
  EXPECT_EQ(text.Size(), 5u);
}

// Standard input from a file a reader before has partly read, at an offset inside a page: what
// is left is mapped, and the offset ends at the file's end, where reading would have left it.
// Opening another input in the same object lets the mapping go.
TEST_F(InputText, StandardInputFromAPartlyReadFile) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::string path = MakeFile("stdin", 3 * page);
  const std::string bytes = Contents(path);
  const int saved = dup(STDIN_FILENO);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(dup2(fd, STDIN_FILENO), STDIN_FILENO);
  close(fd);
  ASSERT_EQ(lseek(STDIN_FILENO, page + 7, SEEK_SET), off_t(page + 7));
  TInputText text;
  std::string error;
  const bool ok = OpenInputText("-", text, error);
  const off_t after = lseek(STDIN_FILENO, 0, SEEK_CUR);
  dup2(saved, STDIN_FILENO);
  close(saved);
  ASSERT_TRUE(ok) << error;
  EXPECT_TRUE(text.Mapped());
  ExpectHolds(text, bytes.substr(page + 7));
  EXPECT_EQ(after, off_t(3 * page));

  ASSERT_TRUE(OpenInputText(MakeFile("small", 5), text, error)) << error;
  ExpectHolds(text, "abcde");
}

// The errors are ReadInputFile's, word for word.
TEST_F(InputText, ErrorsNameTheInput) {
  const std::string big = MakeFile("big", 100);
  const struct {
    std::string path;
    std::size_t limit;
    std::string error;
  } cases[] = {
      {dir + "/missing", kMaxTextLength,
       "cannot read " + dir + "/missing: No such file or directory"},
      {dir, kMaxTextLength, "cannot read " + dir + ": Is a directory"},
      {big, 99,
       big + " is too large: 100 bytes, more than the 99 that 32-bit positions can address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TInputText text;
    std::string error, readError, ignored;
    EXPECT_FALSE(OpenInputText(c.path, text, error, c.limit));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(ReadInputFile(c.path, ignored, readError, c.limit));
    EXPECT_EQ(readError, c.error);
    ExpectHolds(text, "");
  }
}

}  // namespace
