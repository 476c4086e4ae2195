// The string helpers of the Find command: substring search from a position, and the phrase's
// escape translation for the regular-expression path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The 1-based position of the first occurrence of phrase in text that begins at or after the
// 1-based position start; 0 when there is none or the phrase is empty. A start below 1 searches
// from 1; a start past the end finds nothing. The comparison is exact (case-sensitive), by the
// engine's literal scan (FindLiteralText): linear in the text and the phrase.
int32_t PosFrom(const std::string& phrase, std::string_view text, int32_t start);
// PosFrom from position 1.
int32_t PosFromStart(const std::string& phrase, std::string_view text);

// PosFrom over a text given as the `extent` characters at `chars` up to the first NUL among
// them (chars[extent] must be readable and 0): the answer of PosFrom over the text before that
// NUL, found without measuring the text first. The scan for the NUL and the search take the
// characters kScanBlock at a time (or the phrase's length at a time, for a longer phrase), so
// that each block is read from memory once and searched in the cache; nothing past the first
// NUL is read.
constexpr std::size_t kScanBlock = std::size_t(1) << 16;
int32_t PosFromBeforeNul(const std::string& phrase, const char* chars, std::size_t extent,
                         int32_t start);

// One pass from left to right, each pair consumed whole: backslash backslash gives one backslash,
// backslash n gives CR LF, backslash t gives TAB; every other character (a backslash before any
// other character, or at the very end, included) is copied unchanged.
std::string TranslateEscapes(const std::string& s);
