// The string helpers of the Find command: substring search from a position, and the phrase's
// escape translation for the regular-expression path.
#pragma once

#include <cstdint>
#include <string>

// The 1-based position of the first occurrence of phrase in text that begins at or after the
// 1-based position start; 0 when there is none or the phrase is empty. A start below 1 searches
// from 1; a start past the end finds nothing. The comparison is exact (case-sensitive).
int32_t PosFrom(const std::string& phrase, const std::string& text, int32_t start);
// PosFrom from position 1.
int32_t PosFromStart(const std::string& phrase, const std::string& text);

// One pass from left to right, each pair consumed whole: backslash backslash gives one backslash,
// backslash n gives CR LF, backslash t gives TAB; every other character (a backslash before any
// other character, or at the very end, included) is copied unchanged.
std::string TranslateEscapes(const std::string& s);
