// Reading a whole input (a file or standard input) into memory for the command-line programs.
#pragma once

#include <cstddef>
#include <string>

// The longest text the engine and the editor interface can address. Their positions are
// 1-based signed 32-bit numbers, and a search may stand at length + 1, just past the end, so
// that position must fit as well.
constexpr std::size_t kMaxTextLength = 2147483646;

// How much of an input that is read (not mapped) is kept: all of it, or the text up to its
// first NUL, where the engine's subject ends anyway. Past that NUL the input is still read to
// its end, and refused as too long as any other, but its bytes are not held: /dev/zero costs
// a moment and no memory.
enum class TInputEnd { kWhole, kFirstNul };

// Reads all of `path` into `text`: "-" is standard input. A regular file is sized first and
// read into one buffer of exactly its size, in large blocks; a pipe or a device is read in
// large blocks into a buffer that grows. Answers false with a one-line `error` that names the
// input when it is missing, a directory, unreadable, longer than `limit` bytes (refused before
// anything is read where the size is known), or does not fit in memory.
bool ReadInputFile(const std::string& path, std::string& text, std::string& error,
                   std::size_t limit = kMaxTextLength);

// A whole input held for reading in place, with a readable 0 after its last byte, so that the
// engine can take it as a view of its subject and a host can serve it without a copy.
//
// A regular file is mapped, read-only and private: its pages come from the system's file
// cache, so it costs no copy and no memory of the process's own beyond the mapping. Anything
// that cannot be mapped (a pipe, a FIFO, a device, a file the system reports as empty, such as
// those of /proc) is read by ReadInputFile's block reader into memory of its own.
//
// A mapped file must keep its size while it is read: one cut short by another program meanwhile
// ends the process with SIGBUS, as with any mapping. One that grows is read as it was sized.
class TInputText {
 public:
  TInputText() = default;
  ~TInputText() { Release(); }
  TInputText(const TInputText&) = delete;
  TInputText& operator=(const TInputText&) = delete;

  // The bytes; Data()[Size()] is 0.
  const char* Data() const { return data; }
  std::size_t Size() const { return size; }
  // Whether the bytes are a mapping of the file rather than read into memory.
  bool Mapped() const { return mapping != nullptr; }

 private:
  friend bool OpenInputText(const std::string& path, TInputText& text, std::string& error,
                            std::size_t limit, TInputEnd end);
  void Release();

  void* mapping = nullptr;
  std::size_t mappingLength = 0;
  std::string read;  // an input that is not mapped
  const char* data = "";
  std::size_t size = 0;
};

// All of `path` ("-": standard input) into `text`, mapped where it can be and read otherwise,
// with the errors of ReadInputFile worded as it words them. Standard input redirected from a
// file is mapped from where a reader before left it, and left at its end, as reading leaves it.
// A mapped file is held whole; what is read is held as `end` says.
bool OpenInputText(const std::string& path, TInputText& text, std::string& error,
                   std::size_t limit = kMaxTextLength, TInputEnd end = TInputEnd::kWhole);

// How the messages name an input: the path, or "standard input" for "-".
std::string InputName(const std::string& path);
