// How often each byte is met in ordinary editor text, roughly: what a scan anchors on.
#pragma once

#include <cstdint>

namespace tregex {

// Occurrences per 10,000 bytes of English prose with CR LF line ends, rounded; a byte that is
// hardly ever met gets 1, never 0, so that sums over a set of bytes keep their order. Only
// the order and the rough size matter: it picks the bytes a scan stops on.
int ByteCommonness(uint8_t c);

// The commonness at or below which a byte set is seldom enough to be looked for alone, one
// place at a time (about one stop every 250 bytes of prose).
constexpr int kRareCommonness = 40;

}  // namespace tregex
