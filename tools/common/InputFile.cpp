// Whole inputs mapped, or read into one buffer with read(2) in large blocks, and their errors
// worded.
#include "InputFile.h"

#include <fcntl.h>
#include <sys/mman.h>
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

// One read(2), tried again when a signal interrupted it: the bytes read, 0 at the end, or -1
// on a read error with errno set.
ssize_t ReadSome(int fd, char* into, std::size_t want) {
  ssize_t got;
  do got = read(fd, into, want);
  while (got < 0 && errno == EINTR);
  return got;
}

// Reads into text[used..size) until that is full or the input ends; false on a read error,
// with errno set. `used` is advanced by what was read.
bool ReadInto(int fd, std::string& text, std::size_t& used) {
  while (used < text.size()) {
    const ssize_t got = ReadSome(fd, &text[used], std::min(text.size() - used, kBlock));
    if (got <= 0) return got == 0;
    used += static_cast<std::size_t>(got);
  }
  return true;
}

// The input's kind and size; false, with `error` set, when it cannot be read or is a directory.
bool StatOpen(int fd, const std::string& path, struct stat& st, std::string& error) {
  if (fstat(fd, &st) != 0) {
    error = "cannot read " + InputName(path) + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = "cannot read " + InputName(path) + ": " + std::strerror(EISDIR);
    return false;
  }
  return true;
}

std::string OutOfMemory(const std::string& path, std::size_t size) {
  return "out of memory reading " + InputName(path) +
         (size ? " (" + std::to_string(size) + " bytes)" : std::string());
}

// A regular file's size is known: what is left of it from where it is to be read (standard
// input may be a file already partly read) goes to `rest`, and one too large is refused unread.
// `rest` is 0 for an input of no known size, and for a file that reports none (those of /proc).
bool SizeOfRest(int fd, const std::string& path, const struct stat& st, std::size_t limit,
                off_t& from, std::size_t& rest, std::string& error) {
  from = 0;
  rest = 0;
  if (!S_ISREG(st.st_mode) || st.st_size <= 0) return true;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at > 0 && at <= st.st_size) from = at;
  const auto left = static_cast<unsigned long long>(st.st_size - from);
  if (left > limit) {
    error = TooLarge(path, left, limit);
    return false;
  }
  rest = static_cast<std::size_t>(left);
  return true;
}

// Reads the rest of the input in blocks it does not keep, until it ends or `used` passes
// `limit`; false on a read error, with errno set.
bool SkipRest(int fd, std::size_t& used, std::size_t limit) {
  char scratch[1 << 16];
  while (used <= limit) {
    const ssize_t got = ReadSome(fd, scratch, sizeof scratch);
    if (got <= 0) return got == 0;
    used += static_cast<std::size_t>(got);
  }
  return true;
}

bool ReadOpen(int fd, const std::string& path, const struct stat& st, std::string& text,
              std::string& error, std::size_t limit, TInputEnd end) {
  // A file of known size is read into a buffer of exactly that size.
  off_t from;
  std::size_t expected;
  if (!SizeOfRest(fd, path, st, limit, from, expected, error)) return false;
  std::size_t used = 0;
  // Where the text ends, for TInputEnd::kFirstNul: at its first NUL, once one was read.
  std::size_t kept = std::string::npos, searched = 0;
  auto findNul = [&] {
    if (end != TInputEnd::kFirstNul || kept != std::string::npos) return;
    const void* nul = std::memchr(text.data() + searched, 0, used - searched);
    searched = used;
    if (nul) kept = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
  };
  try {
    text.clear();
    text.resize(expected);
    bool ok = ReadInto(fd, text, used);
    // The size was only a hint: a file may have grown, /proc reports 0, a pipe has none. A small
    // probe tells the common case (the end, right there) without growing the buffer.
    bool more = false;
    if (ok && used == expected) {
      char probe[1 << 16];
      const ssize_t got = ReadSome(fd, probe, sizeof probe);
      ok = got >= 0;
      if (got > 0) {
        text.append(probe, static_cast<std::size_t>(got));
        used = text.size();
        more = true;
      }
    }
    // From here the buffer doubles until the input ends; one byte past the limit tells that
    // the input is too long. Past a NUL that ends the text nothing more is kept: the rest is
    // only counted, so that an endless device such as /dev/zero costs no memory.
    while (ok && more) {
      findNul();
      if (kept != std::string::npos) {
        ok = SkipRest(fd, used, limit);
        break;
      }
      if (used > limit) break;
      text.resize(std::min(std::max(kFirstBuffer, used * 2), limit + 1));
      ok = ReadInto(fd, text, used);
      more = ok && used == text.size();
    }
    if (ok && used > limit) {
      error = TooLarge(path, 0, limit);
      text = std::string();
      return false;
    }
    if (!ok) {
      error = "cannot read " + InputName(path) + ": " + std::strerror(errno);
      text = std::string();
      return false;
    }
    findNul();
    text.resize(std::min(used, kept));
  } catch (const std::bad_alloc&) {
    text = std::string();
    error = OutOfMemory(path, expected);
    return false;
  }
  return true;
}

// Opens the input ("-": standard input, already open) and runs `use` on its descriptor and
// kind; the descriptor is closed afterwards, standard input excepted.
template <class Use>
bool WithOpenInput(const std::string& path, std::string& error, Use&& use) {
  // A FIFO without a writer makes open wait, as it does for cat: that is how FIFOs are used.
  const int fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  const bool ok = StatOpen(fd, path, st, error) && use(fd, st);
  if (fd != STDIN_FILENO) close(fd);
  return ok;
}

// The mapping of a regular file's bytes from `from` to its end, `rest` of them, with a zero
// after them. The region reserved is one byte longer than those bytes, rounded up to whole
// pages, and the file is mapped over its start: when the bytes end on a page boundary, the zero
// is the anonymous page behind them; otherwise it lies in the file's last page, past its end,
// where the system shows zeros, but is written all the same (into a private copy of that one
// page), since the file may have grown since it was sized. Answers nullptr with errno set when
// the file cannot be mapped.
char* MapFile(int fd, off_t from, std::size_t rest, void*& region, std::size_t& regionLength) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto base = static_cast<off_t>(static_cast<std::size_t>(from) & ~(page - 1));
  const std::size_t skip = static_cast<std::size_t>(from - base);
  const std::size_t fileBytes = skip + rest;
  if (fileBytes < rest || fileBytes + page < fileBytes) {
    errno = ENOMEM;
    return nullptr;
  }
  regionLength = (fileBytes + page) & ~(page - 1);
  region =
      mmap(nullptr, regionLength, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region == MAP_FAILED) {
    region = nullptr;
    return nullptr;
  }
  const auto fail = [&]() -> char* {
    const int why = errno;
    munmap(region, regionLength);
    region = nullptr;
    errno = why;
    return nullptr;
  };
  char* const start = static_cast<char*>(region);
  if (mmap(start, fileBytes, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, base) == MAP_FAILED)
    return fail();
  if (fileBytes % page != 0) {
    char* const lastPage = start + (fileBytes & ~(page - 1));
    if (mprotect(lastPage, page, PROT_READ | PROT_WRITE) != 0) return fail();
    start[fileBytes] = '\0';
    mprotect(lastPage, page, PROT_READ);
  }
  // The search reads the file from start to end once.
  madvise(region, fileBytes, MADV_SEQUENTIAL);
  return start + skip;
}

}  // namespace

std::string InputName(const std::string& path) {
  return path == "-" ? std::string("standard input") : path;
}

bool ReadInputFile(const std::string& path, std::string& text, std::string& error,
                   std::size_t limit) {
  return WithOpenInput(path, error, [&](int fd, const struct stat& st) {
    return ReadOpen(fd, path, st, text, error, limit, TInputEnd::kWhole);
  });
}

void TInputText::Release() {
  if (mapping) munmap(mapping, mappingLength);
  mapping = nullptr;
  mappingLength = 0;
  read = std::string();
  data = "";
  size = 0;
}

bool OpenInputText(const std::string& path, TInputText& text, std::string& error, std::size_t limit,
                   TInputEnd end) {
  text.Release();
  return WithOpenInput(path, error, [&](int fd, const struct stat& st) {
    off_t from;
    std::size_t rest;
    if (!SizeOfRest(fd, path, st, limit, from, rest, error)) return false;
    if (rest > 0) {
      const char* bytes = MapFile(fd, from, rest, text.mapping, text.mappingLength);
      if (bytes) {
        text.data = bytes;
        text.size = rest;
        // Where reading would have left it, for whoever reads standard input next.
        if (fd == STDIN_FILENO) lseek(fd, st.st_size, SEEK_SET);
        return true;
      }
      if (errno == ENOMEM) {
        error = OutOfMemory(path, rest);
        return false;
      }
      // A file system that cannot map its files still reads them.
    }
    if (!ReadOpen(fd, path, st, text.read, error, limit, end)) return false;
    text.data = text.read.data();
    text.size = text.read.size();
    return true;
  });
}
