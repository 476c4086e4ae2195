// The PCRE2 side of the differential test, the case generator and the comparison.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "Oracle.h"

#include <pcre2.h>

#include <cstdio>

#include "Regex.h"
#include "RegexTestAccess.h"

using namespace tregex;

namespace tvf_oracle {

// For n above 0, seeded mode advances the state once per call, while fuzzer mode spends exactly
// one byte, so a byte of 137 under Below(100) gives 37. A call with n of 0 consumes nothing. One
// byte cannot reach past 255, so in fuzzer mode larger results never come up.
uint32_t ByteSource::Below(uint32_t n) {
  if (n == 0) return 0;
  if (fromBytes_) {
    // Running dry also makes Chance true for any percentage above 0, since 0 is below it.
    // Generation therefore ends quickly: an empty input yields the TRegex pattern "a*?", the PCRE2
    // pattern "a*" and an empty subject.
    if (used_ >= size_) return 0;
    return data_[used_++] % n;
  }
  // splitmix64: small, fast and the same on every platform.
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z % n);
}

namespace {

// Builds the pattern twice, in TRegex's syntax and in PCRE2's, keeping track of what TRegex's
// compiler will think of each piece (whether it has width) so that quantifiers go only where
// TRegex accepts them, and of the modifiers in force, which decide how a lazy mark is written
// for PCRE2.
class Generator {
 public:
  explicit Generator(ByteSource& s) : src(s) {}

  // Good for one call per Generator, because the pattern strings, group numbers and flags build up
  // in members that are not reset.
  Case Make() {
    Case c;
    c.modifiers = modCyrillicRanges | modSingleLine | modGreedy;
    if (src.Chance(20)) c.modifiers |= modCaseInsensitive;
    if (src.Chance(25)) c.modifiers |= modMultiLine;
    if (src.Chance(25)) c.modifiers &= ~uint32_t(modSingleLine);
    if (src.Chance(15)) c.modifiers &= ~uint32_t(modGreedy);
    // From here on mods follows inline modifiers through the pattern, while c.modifiers stays the
    // starting word that both engines are given.
    mods = c.modifiers;
    bool width = false, empty = false;
    Alternation(0, &width, &empty);
    c.repeatsEmptyableGroup = repeatsEmptyableGroup;
    c.pattern = re;
    c.pcrePattern = pcre;
    const uint32_t length = src.Below(13);
    static const char alphabet[] = "aaabbcAB1 _\r\n";
    // The minus 1 keeps the terminating NUL out of the draw. Repeated letters weight it: "a" has 3
    // chances in 13.
    for (uint32_t i = 0; i < length; ++i) c.subject += alphabet[src.Below(sizeof alphabet - 1)];
    c.offsets.push_back(1);
    const uint32_t more = src.Below(3);
    for (uint32_t i = 0; i < more; ++i) {
      // Offsets run from 1 to length + 2. For a subject of 3 characters, 4 is the empty position
      // at its end and 5 lies beyond it, where RunPcre2 tries no start at all. Duplicates may
      // occur.
      c.offsets.push_back(static_cast<int32_t>(src.Below(length + 2)) + 1);
    }
    return c;
  }

 private:
  ByteSource& src;
  std::string re, pcre;
  uint32_t mods = 0;
  int groupsOpened = 0;
  bool repeatsEmptyableGroup = false;
  // Holds only groups whose closing parenthesis is already written, so a back-reference never
  // points into a group that is still open.
  std::vector<int> closedGroups;

  void Both(const std::string& s) {
    re += s;
    pcre += s;
  }

  // `width`: what TRegex's compiler takes the construct to have (flagHasWidth); `empty`:
  // whether it can in fact match empty text.
  void Alternation(int depth, bool* width, bool* empty) {
    const uint32_t alternatives = src.Chance(75) ? 1 : 2 + src.Below(2);
    const uint32_t saved = mods;
    *width = true;
    *empty = false;
    for (uint32_t i = 0; i < alternatives; ++i) {
      if (i > 0) Both("|");
      bool w = false, e = false;
      // mods is not restored between alternatives, so a modifier set in one still governs how the
      // later ones are written. Width needs every alternative to have it; matching empty needs
      // just one that can.
      Sequence(depth, alternatives > 1, &w, &e);
      *width = *width && w;
      *empty = *empty || e;
    }
    mods = saved;  // an inline modifier holds to the end of its group
  }

  void Sequence(int depth, bool mayBeEmpty, bool* width, bool* empty) {
    uint32_t pieces = 1 + src.Below(4);
    // Only a branch with siblings may be empty, which gives forms like "(a|)" but never "()". With
    // no pieces the starting values stand: no width, can be empty.
    if (mayBeEmpty && src.Chance(10)) pieces = 0;
    *width = false;
    *empty = true;
    for (uint32_t i = 0; i < pieces; ++i) {
      bool w = false, e = false;
      Piece(depth, &w, &e);
      *width = *width || w;
      *empty = *empty && e;
    }
  }

  void Piece(int depth, bool* width, bool* empty) {
    bool atomWidth = false, atomEmpty = false;
    bool quantifiable = true, group = false;
    Atom(depth, &atomWidth, &atomEmpty, &quantifiable, &group);
    *width = atomWidth;
    *empty = atomEmpty;
    if (!quantifiable || !src.Chance(35)) return;
    // TRegex refuses "*", "+" and braces after an atom without width; "?" is always fine.
    const uint32_t kind = src.Below(6);
    // Leaving here drops the quantifier, and the piece keeps the atom's own width and emptiness.
    if (!atomWidth && kind != 2) return;
    std::string q;
    bool pieceWidth = false;
    uint32_t min = 0, max = 2;  // max 2 stands for any bound above 1
    switch (kind) {
      case 0:
        q = "*";
        break;
      case 1:
        q = "+";
        pieceWidth = true;
        min = 1;
        break;
      case 2:
        q = "?";
        max = 1;
        break;
      case 3: {
        const uint32_t n = src.Below(3);
        q = "{" + std::to_string(n) + "}";
        pieceWidth = n > 0;
        min = max = n;
        break;
      }
      case 4: {
        const uint32_t n = src.Below(3);
        q = "{" + std::to_string(n) + ",}";
        // Width is set even for "{0,}", unlike "*", so width and can-be-empty may both be true.
        // That is how "(a{0,})*" gets generated, whereas "(a*)" has no width and can take only
        // "?".
        pieceWidth = true;
        min = n;
        break;
      }
      default: {
        // m is built up from n, so the bounds are never reversed; the largest is "{2,4}".
        const uint32_t n = src.Below(3), m = n + src.Below(3);
        q = "{" + std::to_string(n) + "," + std::to_string(m) + "}";
        pieceWidth = m > 0;
        min = n;
        max = m;
        break;
      }
    }
    // At most one pass, as with "?" or "{1}", does not count as repeating. IsKnownDifference
    // relies on this flag to excuse differing groups, so setting it too freely would hide real
    // disagreements.
    if (group && atomEmpty && max > 1) repeatsEmptyableGroup = true;
    *empty = min == 0 || atomEmpty;
    const bool lazyMark = src.Chance(35);
    re += q;
    pcre += q;
    // Under TRegex's -g every quantifier is lazy, marked or not; PCRE2's UNGREEDY instead
    // turns a marked one greedy, so there the mark is left out.
    if (lazyMark) {
      re += "?";
      // After a group, mods is already back to its value outside the parentheses, so a "(?-g)"
      // inside does not affect the mark on the group's own quantifier.
      if (mods & modGreedy) pcre += "?";
    }
    *width = pieceWidth;
  }

  void Atom(int depth, bool* width, bool* empty, bool* quantifiable, bool* group) {
    *width = true;
    *empty = false;
    *quantifiable = true;
    *group = false;
    // The bands are percentages, but a failed condition falls through to a later branch: 66 to 71
    // with no closed group yields an inline modifier, and 77 or more yields a plain "b" once the
    // nesting or group limit is reached.
    const uint32_t kind = src.Below(100);
    if (kind < 34) {
      static const char literals[] = "aaabbcA1_ ";
      Both(std::string(1, literals[src.Below(sizeof literals - 1)]));
    } else if (kind < 40) {
      Both(".");
    } else if (kind < 50) {
      static const char* const classes[] = {"[ab]",  "[^a]",   "[a-c]",     "[^ab]",
                                            "[b1_]", "[A-Ca]", "[^\\r\\n]", "[a\\d]"};
      Both(classes[src.Below(sizeof classes / sizeof classes[0])]);
    } else if (kind < 58) {
      static const char* const escapes[][2] = {
          {"\\d", "\\d"},
          {"\\D", "\\D"},
          {"\\w", "\\w"},
          {"\\W", "\\W"},
          {"\\s", "[ \\t\\n\\r\\f]"},  // TRegex's space characters have no VT
          {"\\S", "[^ \\t\\n\\r\\f]"},
          {"\\n", "\\n"},
          {"\\r", "\\r"}};
      const auto& e = escapes[src.Below(sizeof escapes / sizeof escapes[0])];
      re += e[0];
      pcre += e[1];
    } else if (kind < 66) {
      *width = false;
      *empty = true;
      *quantifiable = false;
      // The left column is for TRegex, the right for PCRE2. PCRE2's own "\Z" would also hold
      // before a final line break, so "\z", the very end only, is its counterpart here.
      static const char* const anchors[][2] = {{"^", "^"},     {"$", "$"},     {"\\b", "\\b"},
                                               {"\\B", "\\B"}, {"\\A", "\\A"}, {"\\Z", "\\z"}};
      const auto& a = anchors[src.Below(sizeof anchors / sizeof anchors[0])];
      re += a[0];
      // In "a\r\nb", the position after the CR has a CR behind and an LF ahead, so the negative
      // lookahead fails there. Before the CR the character behind is "a", and the anchor holds.
      // The non-capturing group leaves group numbers unchanged.
      if ((mods & modMultiLine) && (a[0][0] == '^' || a[0][0] == '$')) {
        // PCRE2's line anchors under ANYCRLF also hold between the CR and the LF of a pair;
        // TRegex's never do, so that one position is ruled out on PCRE2's side.
        pcre += std::string("(?:") + a[1] + "(?!(?<=\\r)\\n))";
      } else {
        pcre += a[1];
      }
    } else if (kind < 72 && !closedGroups.empty()) {
      const int n = closedGroups[src.Below(static_cast<uint32_t>(closedGroups.size()))];
      // TRegex reads one digit after the backslash; PCRE2 would read "\\11" as one number.
      re += "\\" + std::to_string(n);
      pcre += "\\g{" + std::to_string(n) + "}";
      *empty = true;  // the group's text may be empty
    } else if (kind < 77) {
      *width = false;
      *empty = true;
      *quantifiable = false;
      static const char* const letters[] = {"i", "-i", "m", "-m", "s", "-s", "g", "-g"};
      const std::string l = letters[src.Below(sizeof letters / sizeof letters[0])];
      re += "(?" + l + ")";
      // The sense is reversed: g turns greediness on, while PCRE2's U turns it off.
      if (l == "g") {
        pcre += "(?-U)";
      } else if (l == "-g") {
        pcre += "(?U)";
      } else {
        pcre += "(?" + l + ")";
      }
      uint32_t bits = mods;
      TRegex::ParseModifierLetters(l.data(), l.size(), bits);
      // Later pieces depend on this: the g bit decides how lazy marks are written and the m bit
      // how line anchors are. It lasts until the enclosing Alternation restores mods.
      mods = bits;
    } else if (depth < 3 && groupsOpened < kMaxGroups) {
      // The number is taken before the contents are generated, matching the engines' count by
      // opening parenthesis. In "((a)b)" the outer group is 1 and the inner 2, though the inner
      // one is listed as closed first.
      const int n = ++groupsOpened;
      Both("(");
      Alternation(depth + 1, width, empty);
      Both(")");
      *group = true;
      if (n <= 9) closedGroups.push_back(n);
    } else {
      Both("b");
    }
  }
};

uint32_t Pcre2Options(uint32_t modifiers) {
  // Without multi-line, "$" must hold only at the very end, not before a final line break. With
  // it, "^" must also hold after a line break that ends the subject.
  uint32_t options = PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX;
  if (modifiers & modCaseInsensitive) options |= PCRE2_CASELESS;
  if (modifiers & modSingleLine) options |= PCRE2_DOTALL;
  if (modifiers & modMultiLine) options |= PCRE2_MULTILINE;
  if (!(modifiers & modGreedy)) options |= PCRE2_UNGREEDY;
  return options;
}

std::string Escaped(const std::string& s) {
  std::string out;
  // The unsigned type keeps bytes from 128 up positive, so 0xE9 prints as "\xE9" rather than as a
  // sign-extended number.
  for (unsigned char ch : s) {
    if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch < 32 || ch >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

std::string ModifierLetters(uint32_t m) {
  std::string s;
  if (m & modCaseInsensitive) s += 'i';
  if (m & modMultiLine) s += 'm';
  if (!(m & modSingleLine)) s += "-s";
  // One minus sign covers all letters after it, so "g" joins an existing "-s": case-insensitive
  // with both switched off reads "i-sg".
  if (!(m & modGreedy)) s += (s.find('-') == std::string::npos ? "-g" : "g");
  return s.empty() ? "(defaults)" : s;
}

// Expects outcomes already found unequal. Once the limits are ruled out and the whole matches
// agree, only the groups can differ, and that is excused solely for a repeated group that can be
// empty.
bool IsKnownDifference(const Case& c, const Outcome& mine, const Outcome& theirs) {
  if (mine.kind == Outcome::kError && (mine.code == 1016 || mine.code == 1017)) return true;
  if (theirs.kind == Outcome::kError &&
      (theirs.code == PCRE2_ERROR_MATCHLIMIT || theirs.code == PCRE2_ERROR_DEPTHLIMIT ||
       theirs.code == PCRE2_ERROR_HEAPLIMIT))
    return true;
  if (mine.kind != Outcome::kMatch || theirs.kind != Outcome::kMatch) return false;
  if (mine.position[0] != theirs.position[0] || mine.length[0] != theirs.length[0]) return false;
  return c.repeatsEmptyableGroup;
}

}  // namespace

Case GenerateCase(ByteSource& source) { return Generator(source).Make(); }

Outcome RunPcre2(const std::string& pcrePattern, uint32_t modifiers, const std::string& subject,
                 int32_t offset) {
  Outcome out;
  pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pcrePattern.data()), pcrePattern.size(),
                    Pcre2Options(modifiers), &error, &errorOffset, cc);
  pcre2_compile_context_free(cc);
  if (!code) {
    out.kind = Outcome::kError;
    // Compile errors are positive in PCRE2 and match errors negative; negating keeps every code in
    // the outcome negative.
    out.code = -error;
    return out;
  }
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
  const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
  // Each start position is tried on its own: PCRE2's own scan would skip the LF of a CR LF.
  for (std::size_t start = static_cast<std::size_t>(offset - 1); start <= subject.size(); ++start) {
    // Passing a start offset rather than a shortened subject lets "\b", "^" and lookbehinds see
    // the characters before it. The loop includes the subject's end, where an empty match is still
    // possible.
    const int rc = pcre2_match(code, s, subject.size(), start, PCRE2_ANCHORED, md, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) continue;
    if (rc < 0) {
      out.kind = Outcome::kError;
      out.code = rc;
      break;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    const uint32_t pairs = pcre2_get_ovector_count(md);
    out.kind = Outcome::kMatch;
    out.slots = tvf_test::kSlots;
    for (uint32_t i = 0; i < pairs && i < uint32_t(tvf_test::kSlots); ++i) {
      // rc is one more than the highest group that took part. For "(a)|(b)" on "a" it is 2 of 3
      // pairs, so group 2 is skipped; on "b" it is 3 and group 1 is PCRE2_UNSET. Skipped slots
      // keep Outcome's initial values.
      if (i >= static_cast<uint32_t>(rc) || ov[2 * i] == PCRE2_UNSET) continue;
      out.position[i] = static_cast<int32_t>(ov[2 * i]) + 1;
      out.length[i] = static_cast<int32_t>(ov[2 * i + 1] - ov[2 * i]);
    }
    break;
  }
  pcre2_match_data_free(md);
  pcre2_code_free(code);
  return out;
}

std::string DescribeCase(const Case& c) {
  std::string s = "pattern \"" + Escaped(c.pattern) + "\" (PCRE2 \"" + Escaped(c.pcrePattern) +
                  "\") modifiers " + ModifierLetters(c.modifiers) + " subject \"" +
                  Escaped(c.subject) + "\"";
  return s;
}

Verdict CompareWithPcre2(const Case& c, bool searchShortcuts, TExecutorChoice executor) {
  Verdict v;
  for (int32_t offset : c.offsets) {
    const Outcome mine =
        tvf_test::RunTRegex(c.pattern, c.modifiers, c.subject, offset, searchShortcuts, executor);
    // Codes below 1000 count as a refused pattern, and PCRE2 is not run. A pattern that PCRE2
    // alone refuses goes on to the comparison and is reported as a disagreement.
    if (mine.kind == Outcome::kError && mine.code < 1000) {
      v.kind = Verdict::kRefused;
      return v;
    }
    const Outcome theirs = RunPcre2(c.pcrePattern, c.modifiers, c.subject, offset);
    if (!(mine == theirs)) {
      // The first unequal offset settles the verdict, even an excluded one, so later offsets are
      // not tried.
      v.kind = IsKnownDifference(c, mine, theirs) ? Verdict::kExcluded : Verdict::kDiffer;
      v.detail = DescribeCase(c) + " offset " + std::to_string(offset) + ": TRegex " +
                 mine.Describe() + ", PCRE2 " + theirs.Describe();
      return v;
    }
  }
  return v;
}

}  // namespace tvf_oracle
