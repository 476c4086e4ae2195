// The table of how often bytes are met in editor text.
#include "prefilter/ByteFrequency.h"

#include <initializer_list>

namespace tregex {

namespace {

struct TCommonnessTable {
  int of[256];
  TCommonnessTable() {
    for (int& x : of) x = 1;
    // Lower-case letters, most frequent first, with their rough share.
    static const struct {
      char c;
      int n;
    } kLetters[] = {{'e', 1000}, {'t', 720}, {'a', 650}, {'o', 610}, {'i', 560}, {'n', 560},
                    {'s', 510},  {'h', 490}, {'r', 480}, {'d', 340}, {'l', 320}, {'c', 220},
                    {'u', 220},  {'m', 190}, {'w', 190}, {'f', 180}, {'g', 160}, {'y', 160},
                    {'p', 150},  {'b', 120}, {'v', 80},  {'k', 60},  {'x', 12},  {'j', 10},
                    {'q', 8},    {'z', 6}};
    for (const auto& l : kLetters) of[static_cast<uint8_t>(l.c)] = l.n;
    // Capitals begin sentences and names: a few of them often, the rest seldom.
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = 5;
    for (const char c : {'T', 'I'}) of[static_cast<uint8_t>(c)] = 30;
    for (const char c : {'A', 'S', 'H', 'W', 'M'}) of[static_cast<uint8_t>(c)] = 15;
    for (const char c : {'B', 'C', 'D', 'E', 'L', 'N', 'O', 'P', 'R'})
      of[static_cast<uint8_t>(c)] = 8;
    for (int c = '0'; c <= '9'; ++c) of[c] = 8;
    of[static_cast<uint8_t>(' ')] = 1700;
    of[static_cast<uint8_t>('\n')] = 180;
    of[static_cast<uint8_t>('\r')] = 180;
    of[static_cast<uint8_t>(',')] = 100;
    of[static_cast<uint8_t>('.')] = 90;
    of[static_cast<uint8_t>('"')] = 30;
    of[static_cast<uint8_t>('\'')] = 25;
    of[static_cast<uint8_t>('-')] = 15;
    of[static_cast<uint8_t>('\t')] = 10;
  }
};

}  // namespace

int ByteCommonness(uint8_t c) {
  static const TCommonnessTable table;
  return table.of[c];
}

}  // namespace tregex
