// Where every match of a program must begin or end: only at the subject's start, only at its
// end, only at the search's first start. Read from the program bytes, over-approximating the ways:
// a program said to be anchored is, while one whose shape the walks do not follow is said not to
// be.
#pragma once

#include <cstdint>

namespace tregex {

// Every way from the program's start meets "^" outside multi-line mode (or "\A") before it
// takes a character or ends: through nodes that take nothing, alternations and groups.
bool MatchesOnlyAtStart(const uint8_t* bytes, int32_t size);

// Every way that reaches the program's end has met "$" outside multi-line mode (or "\Z") since
// it last took a character, or a back-reference's copy: every match ends at the subject's end.
bool MatchesOnlyAtEnd(const uint8_t* bytes, int32_t size);

// The program's only alternative begins, behind group openings and nodes that take nothing
// and test nothing, with a greedy ".*" of single-line mode (any character, as often as there
// are): where any start has a match the first start has one, whose ".*" runs to the subject's
// end and gives back from there.
bool LeadsWithDotStar(const uint8_t* bytes, int32_t size);

}  // namespace tregex
