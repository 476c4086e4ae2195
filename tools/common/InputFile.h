// Reading a whole input (a file or standard input) into memory for the command-line programs.
#pragma once

#include <cstddef>
#include <string>

// The longest text the engine and the editor interface can address. Their positions are
// 1-based signed 32-bit numbers, and a search may stand at length + 1, just past the end, so
// that position must fit as well.
constexpr std::size_t kMaxTextLength = 2147483646;

// Reads all of `path` into `text`: "-" is standard input. A regular file is sized first and
// read into one buffer of exactly its size, in large blocks; a pipe or a device is read in
// large blocks into a buffer that grows. Answers false with a one-line `error` that names the
// input when it is missing, a directory, unreadable, longer than `limit` bytes (refused before
// anything is read where the size is known), or does not fit in memory.
//
// The callers take the bytes as one std::string because that is what the engine copies its
// subject from. Once the engine can search a borrowed view, a regular file can be mapped here
// instead and handed over without a copy; the callers see only this function.
bool ReadInputFile(const std::string& path, std::string& text, std::string& error,
                   std::size_t limit = kMaxTextLength);

// How the messages name an input: the path, or "standard input" for "-".
std::string InputName(const std::string& path);
