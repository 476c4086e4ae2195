// TRegex: a backtracking regular-expression engine for 8-bit text, and its exception ERegex.
// Everything the engine declares lives in namespace tregex; installed, this header is
// <tregex/Regex.h>, and it brings RegexBase.h (the bounds, the modifier bits, the case
// companion) with it.
//
// A TRegex holds one pattern (SetExpression), the program compiled from it, one subject
// (SetInputString), the group positions of the last match and the modifier settings.
// The program is compiled lazily by the first search and reused until the pattern, the
// modifiers or the paired line separator change.
//
// Searching is leftmost and first-way: the first start position, scanning forward from the
// offset, at which the program matches wins, and at that position the first match that the
// fixed order of tries finds (alternatives in pattern order, greedy repetition longest first,
// lazy repetition shortest first). No longer or later match is looked for.
//
// Positions are 1-based (ExecPos, MatchPosition); text is 8-bit characters, and a NUL inside
// the pattern or the subject ends it there.
//
// Every failure raises ERegex with a numbered code (named in RegexBase.h: errTooManyGroups, ...)
// and a fixed English message. Codes below 1000 concern the pattern; their messages end in
// " (pos N)", N being the number of pattern characters before the compiler's cursor. A search
// that finds nothing is no error. The codes:
//   100..128  a malformed pattern or setting: 102 more than kMaxGroups groups, 103/104 an
//             unmatched parenthesis, 106 a "*" or "+" on what may be empty, 107 nested
//             quantifiers, 108/111/112 hexadecimal escapes, 109/113 classes, 122/124 counts
//             in braces, 125 an unclosed comment, 127 an unknown inline modifier, 128 a
//             paired separator that is not two different characters; 101 a pattern too
//             big: its program would outgrow 32-bit sizes (some 58 million class escapes),
//             or the memory its search plan needs cannot be had (raised by the first search,
//             which plans it; the object stays usable). Where the program itself finds no
//             memory, compiling raises std::bad_alloc: a caller that compiles apart from the
//             search (Compile) knows it is the pattern's;
//   1000..1002, 1004  a damaged program (never one the compiler made);
//   1003 no pattern, 1005 no subject, 1006 an offset below 1, 1013 a modifier index outside
//             1..6;
//   1014 more than kMaxLoopDepth complex loops active at once; 1015 a loop node reached
//             without its entry;
//   1016, 1017  a bound of the search was met (the backtrack stack, the steps; see below);
//   1018 a subject longer than kMaxSubjectLength.
//
// Threads: the engine keeps no mutable state outside its objects (the case companion's table
// and the defaults are constant data, made once and only read), so separate TRegex objects may
// be used from separate threads at the same time. One object is not safe to use from two
// threads at once, not even for two searches: a search writes the object's program (compiled
// on first use), its backtrack stack and its group positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "RegexBase.h"

namespace tregex {

// The engine's exception. `code` is the error code; `patternPosition` the number of pattern
// characters before the compiler's cursor when a compile error was raised, 0 otherwise.
class TREGEX_API ERegex : public std::runtime_error {
 public:
  ERegex(const std::string& message, int32_t errorCode, int32_t position)
      : std::runtime_error(message), code(errorCode), patternPosition(position) {}
  int32_t code;
  int32_t patternPosition;
};

// Exact search for a text without a pattern (the plug-in's plain Find): the first occurrence of
// the `length` characters at `literal` in [from, end), every character compared as it is (a NUL
// included), or nullptr; `from` for an empty literal. The scan the engine runs for a pattern
// that is one literal: quick scans on the literal's rarest characters, and where a text that
// repeats the literal in part makes their compares too costly, the two-way search, so the time
// stays linear in the two lengths.
TREGEX_API const char* FindLiteralText(const char* from, const char* end, const char* literal,
                                       std::size_t length);

class TCompiler;
class TProgram;
class TSearcher;

// A new TRegex has no pattern and no subject, the modifiers kDefaultModifiers, the paired
// separator CR LF, and the character lists every object keeps: space characters " \t\n\r\f",
// word characters 0-9, a-z, A-Z and "_", line separators CR and LF; its case companion is
// SwapCaseAnsi.
class TREGEX_API TRegex {
 public:
  TRegex();
  virtual ~TRegex();
  TRegex(const TRegex&) = delete;
  TRegex& operator=(const TRegex&) = delete;

  // Records `code` in lastError and raises ERegex worded by ErrorText; codes below 1000 get
  // the " (pos N)" suffix. Every error of the engine is raised here, so a subclass may record
  // more; an override must raise, never return.
  [[noreturn]] virtual void RaiseError(int32_t code);
  // The fixed message of a code; "Unknown error" for a code without one. A subclass may word
  // the messages otherwise.
  virtual std::string ErrorText(int32_t code) const;

  // --- Settings -------------------------------------------------------------------------
  // The pattern, compiled up to its first NUL; none by default. The pattern is copied; it is
  // compiled by the next search (two passes over it, time and program size linear in its
  // length; the program and its plan hold a few bytes a pattern byte, an alternation of
  // literals at most some sixteen, beyond a few megabytes for the scans of small lists).
  // Setting the same pattern again after a successful compilation keeps the program; the
  // empty pattern makes the next search raise 1003.
  void SetExpression(const std::string& pattern);
  // The subject, searched up to its first NUL; none by default (a search raises 1005). It is
  // copied into the object's own buffer of length + 1 bytes, which the next subject reuses
  // while it needs at least half of it (or into a block lent for it, below): time and memory linear
  // in the length, with one pass over the text that finds the NUL and copies together. The
  // subject's length is measured there, once; no search measures it again. Clears the group
  // positions; never recompiles. A subject given with more than kMaxSubjectLength characters raises
  // 1018 before anything is copied, whatever NUL lies earlier, and the subject set before stays;
  // when no memory is left for the copy, std::bad_alloc leaves the object with no subject.
  void SetInputString(const std::string& subject);
  // The same for the `length` characters at `text`.
  void SetInputString(const char* text, std::size_t length);
  // The subject as a view of the caller's bytes, for a caller that already holds the text (a
  // mapped file, say): it is searched in place, nothing is copied or allocated, and the object
  // gives up its own copy of an earlier subject. A NUL inside still ends the subject, found
  // with one memchr pass over text[0..length) here, not at each search. Positions count from
  // `text`. A null `text` leaves the object with no subject.
  //
  // The caller guarantees that text[length] is readable and holds 0 (the executors may read
  // the character at the end), and that the bytes stay where they are, unchanged, until the
  // object has another subject or is destroyed; MatchPosition and MatchLength only do
  // arithmetic on the last match and never read them. Clears the group positions; never
  // recompiles. More than kMaxSubjectLength characters raise 1018 before any is read, whatever
  // NUL lies earlier, and the subject set before stays.
  void SetInputView(const char* text, std::size_t length);
  // A block for a subject's copy, which a caller that makes one object per search over the same
  // large text hands from one object to the next: copying into memory the process already
  // touched costs no page faults, where a fresh block of many MiB costs about as much again as
  // the copy itself.
  struct TInputBlock {
    std::unique_ptr<char[]> chars;
    std::size_t capacity = 0;  // bytes at chars, the subject's NUL included
  };
  // Lends a block to the next SetInputString, which copies into it when it holds the subject
  // and its NUL, and else lets it go with the object. The subject set before stays.
  void LendInputBlock(TInputBlock block);
  // Hands back the block of the object's own copy (or the block lent and not used), leaving
  // the object with no subject and no group positions, as a new object has; an empty block when
  // there is neither.
  TInputBlock TakeInputBlock();
  // The paired line separator, CR LF by default: two different characters that the line
  // forms of "^", "$" and "." take as one separator, or "" to switch the pair off; anything
  // else raises 128. A change discards the program.
  void SetLinePairedSeparator(const std::string& pair);
  // Modifier index 1..6 = i, r, s, g, m, x; any other index raises 1013. A change takes
  // effect at the next search, which then recompiles (a flag switched and back between two
  // searches keeps the program).
  bool ModifierFlag(int32_t index);
  void SetModifierFlag(int32_t index, bool value);
  // The whole modifier word at once (the mod... bits; other bits are ignored), with the same
  // effect as setting each of the six flags.
  void SetModifiers(uint32_t bits);

  // --- Searching ------------------------------------------------------------------------
  // ExecPos(offset): the first match at or after the 1-based offset. Offset below 1 raises
  // 1006; above length + 1 answers false. Exec() is ExecPos(1). The first search of a program
  // compiles it if needed and plans it (once, in time linear in the program); every search
  // then costs at most the bounds below. Storage is made per program or per search, never per
  // position: the backtrack stack grows to what the searches need and is kept; the NFA and its
  // executors are made by the first search that needs them and kept with the program.
  bool Exec();
  bool ExecPos(int32_t offset);

  // Group n (0 = the whole match, 1..kMaxGroups) of the last match: 1-based position and
  // length, or -1 when the group did not take part or n is outside 0..kMaxGroups.
  int32_t MatchPosition(int32_t n) const;
  int32_t MatchLength(int32_t n) const;
  // Characters before the compiler's cursor while compiling; 0 at all other times.
  int32_t ErrorPosition() const;
  int32_t LastError() const { return lastError; }

  // --- Bounds of a search ---------------------------------------------------------------
  // Every search ends in time an editor's user accepts, whatever the pattern: about a second
  // per megabyte of subject plus a second at most, on the machine the engine is measured on.
  // A search runs on the executor its plan chooses (the backtracker, the lazy DFA, a linear
  // executor over the NFA), each with a bound that stands for that time.
  //
  // The backtracker counts steps: one node tried, one way resumed, one character taken by a
  // simple repeat, and one more for every 16 characters a literal compares, every 128 a
  // back-reference's copy compares (for either, every 4 under (?i)); a step takes 3 to 5.5 ns.
  // Its bounds depend on the program (length is the subject's length; P the program's size,
  // ProgramSize(), held between 16 and 64):
  //
  //   bound                 | program with an NFA        | program without an NFA
  //   ----------------------+----------------------------+---------------------------------
  //   backtrack stack       | 64 MiB                     | 64 MiB, then 1016
  //   steps of one attempt  | 1,000,000 + 4 * (length+1) | 1,000,000 + P * (length+1), 1017
  //   steps of the search   | 4,000,000 + 8 * (length+1) | 100,000,000 + 160 * (length+1),
  //                         |                            | 1017
  //   reaching one          | hands the search over      | ends it with the error
  //
  // A program that can match only at the search's start ("^" outside (?m)) makes one attempt,
  // which may spend the search's steps. Without an NFA the search's bound is some 0.5 s plus
  // 0.9 s per megabyte at the slowest steps, whatever the pattern's length.
  //
  // A program has an NFA unless it has back-references, its automaton would exceed the state
  // budget (counted repeats are unrolled: kNfaStateBudget states, about 10 MB of the Pike VM's
  // lists at most, built in a twentieth of a second), or it nests more than kMaxLoopDepth
  // complex loops (error 1014 on the backtracker). On a program with one, where the
  // backtracker meets a bound the same search goes on from the start it was trying on the NFA
  // backtracker (when the rest of the subject fits its bitset) or the Pike VM, and gives the
  // match the backtracker would have found with no bound at all, every group included; the
  // handing-over bounds let a search the backtracker answers in linear time through (common
  // searches spend one or two steps per character) and hand an exponential one over after at
  // most about 0.05 s plus 0.1 s per megabyte. Where the planner knows the backtracker to be
  // slow on a shape, the search starts on the lazy DFA or a linear executor.
  //
  // The automata share one bound per search: the work the lazy DFA spends making transitions
  // (reading the states its cache holds costs none) and the steps of the Pike VM, some
  // 250,000,000 + 250 * (length+1) units of 2 to 4 ns (a Pike VM step is three), about a
  // second plus a second a megabyte; beyond it the search ends with 1017, unless the
  // backtracker, which tries the rest first wherever an automaton gives up (within the bounds
  // that hand over, a few steps a character), finds the answer. The DFA's cache
  // starts at 2 MiB a direction and grows to 16 MiB when it thrashes; at 16 MiB it hands the
  // search to the Pike VM only where that is expected to cost less (the reverse one, making a
  // state at nearly every byte of a long match, sooner where it costs four times as much).
  // Ways that can match only at the subject's first position ("^" outside (?m), "\A") are
  // dropped once past it, so a search behind one ends with its match. Common searches never
  // come near the bound: it is met by automata of thousands of states that make a state at
  // nearly every byte, or whose groups must be followed through a match of megabytes.
  //
  // So a search ends in 1016 or 1017 only on a program without an NFA, or on one whose
  // automaton meets its bound as just said. (On a host out of memory, where even a linear
  // executor's lists cannot be made, a search raises 1016 too.) A search that meets the
  // handing-over bounds of a program without an NFA (found out only then) goes on from that
  // start on the backtracker within the bounds of the second column.
  //
  // The settings below replace the backtracker's defaults of both columns (0 restores them);
  // the stack's storage grows only as the searches need it. The automata's bound has no
  // setting.
  static constexpr std::size_t kDefaultBacktrackLimit = tregex::kDefaultBacktrackLimit;
  static constexpr int32_t kNfaStateBudget = tregex::kNfaStateBudget;
  void SetBacktrackLimit(std::size_t bytes) { limits.backtrackBytes = bytes; }
  std::size_t BacktrackLimit() const { return limits.backtrackBytes; }
  // Steps are counted by the backtracker, as above. 1016 is "TRegex(exec): Backtrack Stack
  // Exceeded", 1017 "TRegex(exec): Match Step Limit Exceeded".
  // One attempt (one start position); 0 for the default.
  void SetStepLimit(int64_t steps) { limits.attemptSteps = steps; }
  int64_t StepLimit() const { return limits.attemptSteps; }
  // All attempts of one Exec or ExecPos together; 0 for the default.
  void SetSearchStepLimit(int64_t steps) { limits.searchSteps = steps; }
  int64_t SearchStepLimit() const { return limits.searchSteps; }

  // --- What a search is and how it ran ----------------------------------------------
  // Compiles the pattern now if no valid program exists (as the next search would), so that a
  // malformed pattern raises here.
  void Compile();
  // The compiled program's size in bytes (P in the bounds above), or 0 before a compilation.
  int32_t ProgramSize() const;
  uint32_t Modifiers() const { return modifiers; }
  // What answered the last search, one of:
  //   "literal"       a program that is one literal, found by its scan;
  //   "literals"      an alternation of literals, found by the literal-set scan;
  //   "inner"         a literal inside the program, found by its scan, then the automata;
  //   "anchored"      a program that can match only at the subject's start: from a later
  //                   offset nothing runs, and at the start one attempt is handed on
  //                   ("anchored>dfa", "anchored>backtrack", "anchored>dfa>pikevm", ...);
  //   "reverse-anchored"  a program whose every match ends at the subject's end, found by the
  //                   reversed DFA run from there ("reverse-anchored>pikevm" where it thrashed);
  //   "reverse-inner", "reverse-suffix"  a literal inside the program (at its end) that the
  //                   part before it may also take, found by its scan, that part's automaton run
  //                   backwards from each occurrence, then the DFA ("reverse-inner>dfa" where
  //                   the runs read too much again);
  //   "dot-star"      a program led by ".*" under (?s): one attempt at the first start, on the
  //                   backtracker giving back from the end ("dot-star>backtrack"), handed to
  //                   the DFA where that costs too much ("dot-star>backtrack>dfa");
  //   "dfa"           the lazy DFA (its groups from an exact executor on the match's start);
  //   "backtrack", "pikevm", "nfa-backtrack"  the backtracker, the Pike VM, the NFA backtracker;
  //   "none"          nothing ran: no search yet, a new subject, an offset past the end, or a
  //                   literal every match needs missing from the subject;
  // or the names joined by ">" where one handed the search on to the next: the backtracker at
  // its bounds ("backtrack>pikevm", "backtrack>nfa-backtrack"), the DFA where its cache
  // thrashed ("dfa>pikevm", "dfa>nfa-backtrack"), the inner literal where its automata
  // thrashed or its forward runs read too much ("inner>dfa", "inner>pikevm",
  // "inner>nfa-backtrack", "inner>dfa>pikevm", "inner>dfa>nfa-backtrack"). A constant string:
  // the same answer is the same pointer.
  const char* LastExecutor() const;
  // The planner's view of the program (compiled and planned now if need be), one fact a line:
  // "plan: ..." (which executor a search starts on, and why), "nfa: ..." (its states, or why
  // there is none) and, for a program planned on the lazy DFA, "dfa: ..." (its byte classes,
  // or why it refuses the program).
  std::string DescribePlan();

  // Applies a run of modifier letters ("i", "-s", "ix-g", ...) to `bits` as an inline
  // modifier group does; false when a character is neither a modifier letter nor "-" (the
  // bits changed before it stay changed).
  static bool ParseModifierLetters(const char* letters, std::size_t count, uint32_t& bits);

 private:
  friend struct TRegexTestAccess;

  // Nothing below is exported from the shared library: only the engine's inside calls it.
  // Lifecycle of the program.
  TREGEX_LOCAL void DiscardProgram();
  // Leaves the object with no subject, freeing its own copy.
  TREGEX_LOCAL void ReleaseInput();
  TREGEX_LOCAL bool ProgramReady();
  TREGEX_LOCAL void CompileExpression();
  TREGEX_LOCAL bool BuildProgram(const char* pattern);
  // Everything a search needs before the searcher runs, in the order its errors are raised:
  // the program (compiled), the subject and the offset. The first start, or nullptr when no
  // start is left (an offset just past the end + 1).
  TREGEX_LOCAL const char* SearchStart(int32_t offset);
  // The searcher, made at the first call: an object that only compiles needs none.
  TREGEX_LOCAL TSearcher& Searcher();
  // Forgets the last search's groups and what answered it.
  TREGEX_LOCAL void ResetResults();

  // The pattern (expressionBuffer, NUL-terminated; none for the empty pattern) and whether
  // the program was compiled from it, so that setting it again keeps the program.
  char* expressionBuffer = nullptr;
  bool expressionCompiled = false;
  // The subject up to its first NUL, and its length, measured once by the setter;
  // inputBuffer[inputLength] is 0. It is either the object's own copy, ownedInput, or a view
  // of the caller's bytes, and then ownedInput is none: an owned copy is always the subject.
  const char* inputBuffer = nullptr;
  std::size_t inputLength = 0;
  char* ownedInput = nullptr;
  std::size_t ownedCapacity = 0;  // bytes at ownedInput
  TInputBlock lentInput;          // for the next copy, from LendInputBlock
  int32_t lastError = 0;
  uint32_t modifiers = 0;
  // The character lists the escapes, the word boundaries and the line modes consult.
  std::string spaceCharList;
  std::string wordCharList;
  std::string lineSeparatorList;
  TCaseInverter caseInverter = nullptr;
  const void* caseInverterContext = nullptr;
  bool pairedSeparatorSet = false;
  char pairedSeparatorHead = 0;
  char pairedSeparatorTail = 0;
  TSearchLimits limits;

  // The compiled program and everything derived from it; none before the first compilation,
  // after a failed one and after DiscardProgram.
  std::unique_ptr<TProgram> program;
  // The compilation under way, whose cursor ErrorPosition reads; none at all other times.
  const TCompiler* compiling = nullptr;
  // The searcher (meta/Searcher.h): the last match's group slots, what answered it, and the
  // engines, kept between searches so that their storage (the backtrack stack above all) is
  // reused; made by the first search. It holds nothing of a program once it is discarded.
  std::unique_ptr<TSearcher> searcher;
};

}  // namespace tregex
