// Whole inputs read into one buffer with read(2) in large blocks, and their errors worded.
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// One read(2) asks for at most this much; Linux hands out a little under 2 GiB per call anyway.
constexpr std::size_t kBlock = std::size_t(1) << 30;
// The first buffer for an input of unknown size; it doubles from there.
constexpr std::size_t kFirstBuffer = std::size_t(1) << 20;

std::string TooLarge(const std::string& path, unsigned long long size, std::size_t limit) {
  return InputName(path) + " is too large: " +
         (size ? std::to_string(size) + " bytes" : "over " + std::to_string(limit) + " bytes") +
         ", more than the " + std::to_string(limit) + " that 32-bit positions can address";
}

// Reads into text[used..size) until that is full or the input ends; false on a read error,
// with errno set. `used` is advanced by what was read.
bool ReadInto(int fd, std::string& text, std::size_t& used) {
  while (used < text.size()) {
    const std::size_t want = std::min(text.size() - used, kBlock);
    const ssize_t got = read(fd, &text[used], want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  return true;
}

bool ReadOpen(int fd, const std::string& path, std::string& text, std::string& error,
              std::size_t limit) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = "cannot read " + InputName(path) + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "cannot read " + InputName(path) + ": " + std::strerror(EISDIR);
    return false;
  }
  // A regular file's size is known: refuse it unread when it is too large, and otherwise
  // make the buffer its exact size. Standard input may be a file already partly read.
  std::size_t expected = 0;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    const unsigned long long rest =
        static_cast<unsigned long long>(st.st_size) - (at > 0 && at <= st.st_size ? at : 0);
    if (rest > limit) {
      error = TooLarge(path, rest, limit);
      return false;
    }
    expected = static_cast<std::size_t>(rest);
  }
  std::size_t used = 0;
  try {
    text.clear();
    text.resize(expected);
    bool ok = ReadInto(fd, text, used);
    // The size was only a hint: a file may have grown, /proc reports 0, a pipe has none. A small
    // probe tells the common case (the end, right there) without growing the buffer.
    bool more = false;
    if (ok && used == expected) {
      char probe[1 << 16];
      ssize_t got;
      do got = read(fd, probe, sizeof probe);
      while (got < 0 && errno == EINTR);
      ok = got >= 0;
      if (got > 0) {
        text.append(probe, static_cast<std::size_t>(got));
        used = text.size();
        more = true;
      }
    }
    // From here the buffer doubles until the input ends; one byte past the limit tells that
    // the input is too long.
    while (ok && more) {
      if (used > limit) {
        error = TooLarge(path, 0, limit);
        text = std::string();
        return false;
      }
      text.resize(std::min(std::max(kFirstBuffer, used * 2), limit + 1));
      ok = ReadInto(fd, text, used);
      more = ok && used == text.size();
    }
    if (!ok) {
      error = "cannot read " + InputName(path) + ": " + std::strerror(errno);
      text = std::string();
      return false;
    }
    text.resize(used);
  } catch (const std::bad_alloc&) {
    text = std::string();
    error = "out of memory reading " + InputName(path) +
            (expected ? " (" + std::to_string(expected) + " bytes)" : std::string());
    return false;
  }
  return true;
}

}  // namespace

std::string InputName(const std::string& path) {
  return path == "-" ? std::string("standard input") : path;
}

bool ReadInputFile(const std::string& path, std::string& text, std::string& error,
                   std::size_t limit) {
  if (path == "-") return ReadOpen(STDIN_FILENO, path, text, error, limit);
  // A FIFO without a writer makes open wait, as it does for cat: that is how FIFOs are used.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = ReadOpen(fd, path, text, error, limit);
  close(fd);
  return ok;
}
