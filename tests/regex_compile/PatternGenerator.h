// A small random pattern generator over the engine's syntax, for the property tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>

// A small generator over the syntax. std::mt19937's output is fixed by the standard, and the
// choices use it directly, so the same patterns come out everywhere.
class PatternGenerator {
 public:
  // The seed fixes the number sequence. Pattern and Pick draw from the same one, so each call
  // carries on where the last stopped, and an added or removed draw changes the patterns that
  // follow.
  explicit PatternGenerator(uint32_t seed) : rng_(seed) {}
  std::string Pattern() { return Alternation(0); }
  // A number below n, from the same sequence.
  uint32_t Pick(uint32_t n) { return rng_() % n; }

 private:
  // Adds a further branch with a chance of one in four each time, with no upper limit. A branch
  // may be empty, so "|" or "a|" can come out.
  std::string Alternation(int depth) {
    std::string s = Sequence(depth);
    while (Pick(4) == 0) s += "|" + Sequence(depth);
    return s;
  }
  std::string Sequence(int depth) {
    std::string s;
    // Zero to four pieces; zero gives an empty pattern, branch or group.
    const uint32_t pieces = Pick(5);
    for (uint32_t i = 0; i < pieces; ++i) s += Atom(depth) + Quantifier();
    return s;
  }
  std::string Atom(int depth) {
    // Not every entry is valid wherever it lands: "^" followed by "*" is an error, for example, so
    // callers must expect patterns that do not compile. Entries such as "(?x)" also change how
    // later text is read, which is what gives " " and "#c\n" a second meaning.
    static const char* const atoms[] = {"a",
                                        "b",
                                        "ab",
                                        "xyz",
                                        ".",
                                        "^",
                                        "$",
                                        "\\d",
                                        "\\D",
                                        "\\w",
                                        "\\W",
                                        "\\s",
                                        "\\S",
                                        "\\b",
                                        "\\B",
                                        "\\A",
                                        "\\Z",
                                        "\\1",
                                        "\\2",
                                        "\\x41",
                                        "\\x{0}",
                                        "\\n",
                                        "\\.",
                                        "[abc]",
                                        "[^a-c]",
                                        "[a-z0-9]",
                                        "[]x-]",
                                        "[\\d\\s]",
                                        "[\\xE0-\\xFF]",
                                        "(?i)",
                                        "(?-g)",
                                        "(?x)",
                                        "(?-s)",
                                        "(?m)",
                                        "(?#c)",
                                        " ",
                                        "#c\n",
                                        "]",
                                        "}",
                                        "{",
                                        "{1}",
                                        "a{"};
    // Groups open at depths 0, 1 and 2 only, so nesting stops at three levels and the recursion is
    // bounded. The depth is tested first, so at depth 3 no number is drawn for this choice.
    if (depth < 3 && Pick(4) == 0) {
      return "(" + Alternation(depth + 1) + ")";
    }
    // The count comes from the array itself, so an entry can be added without changing anything
    // else, though it shifts what each number selects.
    return atoms[Pick(sizeof atoms / sizeof atoms[0])];
  }
  std::string Quantifier() {
    static const char* const quantifiers[] = {"*",   "+",     "?",  "{2}", "{1,3}", "{0,}",
                                              "{0}", "{0,2}", "*?", "+?",  "??",    "{2,}?"};
    // Two times in three the atom stays bare, which keeps many patterns free of quantifier errors.
    if (Pick(3) != 0) return "";
    return quantifiers[Pick(sizeof quantifiers / sizeof quantifiers[0])];
  }
  // The only state of the generator; every draw advances it.
  std::mt19937 rng_;
};
