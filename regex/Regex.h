// TRegex: a backtracking regular-expression engine for 8-bit text, and its exception ERegex.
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
// Every failure raises ERegex with a numbered code and a fixed English message. Codes below
// 1000 concern the pattern; their messages end in " (pos N)", N being the number of pattern
// characters before the compiler's cursor. A search that finds nothing is no error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Modifier bits of TRegex's modifier word; the letters are those of inline "(?...)" groups.
enum : uint32_t {
  modCaseInsensitive = 1,  // i: letters match regardless of case
  modCyrillicRanges = 2,   // r: Windows-1251 Cyrillic ranges take in the letters IO (on by default)
  modSingleLine = 4,       // s: "." matches line separators too (on by default)
  modGreedy = 8,           // g: unmarked quantifiers are greedy (on by default)
  modMultiLine = 16,       // m: "^" and "$" also match at line separators
  modExtended = 32,        // x: whitespace and "#" comments in the pattern are ignored
};

// The engine's exception. `code` is the error code; `patternPosition` the number of pattern
// characters before the compiler's cursor when a compile error was raised, 0 otherwise.
class ERegex : public std::runtime_error {
 public:
  ERegex(const std::string& message, int32_t errorCode, int32_t position)
      : std::runtime_error(message), code(errorCode), patternPosition(position) {}
  int32_t code;
  int32_t patternPosition;
};

// Raised by the compiler's internal consistency checks (the set builder). It is not an
// ERegex and has no code: reaching it means a fault in the engine, never in the pattern.
class ERegexInternal : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A literal that the search driver looks for in the subject, and how: worked out once per
// program, since a find-all searches again after every match.
struct TLiteralScan {
  const char* text = nullptr;  // inside the program; nullptr for none
  std::size_t length = 0;
  int32_t rare = -1;  // the offset of a byte seldom met, where memchr anchors; -1 for none
  // With no rare byte: the offsets of the two seldomest bytes (different ones), on which
  // sixteen starts are tested at once.
  std::size_t pick1 = 0;
  std::size_t pick2 = 1;
};

// A set of 8-bit codes: code c is bit (c mod 8) of byte (c div 8), bit 0 the least significant.
struct TCharSet {
  uint8_t bits[32] = {};
  bool Has(uint8_t c) const { return (bits[c >> 3] >> (c & 7)) & 1; }
  void Add(uint8_t c) { bits[c >> 3] = static_cast<uint8_t>(bits[c >> 3] | (1u << (c & 7))); }
  void Clear() {
    for (auto& b : bits) b = 0;
  }
  void Fill() {
    for (auto& b : bits) b = 0xFF;
  }
  int Count() const;
};

// The case companion: gives the other-case form of a character (itself when it has none).
using TCaseInverter = char (*)(char c, const void* context);

// The default case companion: the system's ANSI upper-case form of c, or, when that changes
// nothing, its lower-case form (Windows CharUpperA/CharLowerA; elsewhere the same mapping
// for the Windows-1252 code page).
char SwapCaseAnsi(char c, const void* context = nullptr);

class TRegex {
 public:
  TRegex();
  virtual ~TRegex();
  TRegex(const TRegex&) = delete;
  TRegex& operator=(const TRegex&) = delete;

  // Records `code` in lastError and raises ERegex worded by ErrorText; codes below 1000 get
  // the " (pos N)" suffix.
  [[noreturn]] virtual void RaiseError(int32_t code);
  // The fixed message of a code; "Unknown error" for a code without one.
  virtual std::string ErrorText(int32_t code) const;

  // --- Settings -------------------------------------------------------------------------
  // The pattern, compiled up to its first NUL. Setting the same pattern again after a
  // successful compilation keeps the program; the empty pattern makes the next search raise
  // 1003.
  void SetExpression(const std::string& pattern);
  // The subject, searched up to its first NUL. Clears the group positions; never recompiles.
  void SetInputString(const std::string& subject);
  // Two different characters, or "" to switch the pair off; anything else raises 128.
  void SetLinePairedSeparator(const std::string& pair);
  // Modifier index 1..6 = i, r, s, g, m, x; any other index raises 1013. A change takes
  // effect at the next search, which then recompiles.
  bool ModifierFlag(int32_t index);
  void SetModifierFlag(int32_t index, bool value);

  // --- Searching ------------------------------------------------------------------------
  // ExecPos(offset): the first match at or after the 1-based offset. Offset below 1 raises
  // 1006; above length + 1 answers false. Exec() is ExecPos(1).
  bool Exec();
  bool ExecPos(int32_t offset);

  // Group n (0 = the whole match, 1..14) of the last match: 1-based position and length,
  // or -1 when the group did not take part or n is outside 0..14.
  int32_t MatchPosition(int32_t n) const;
  int32_t MatchLength(int32_t n) const;
  // Characters before the compiler's cursor while compiling; 0 at all other times.
  int32_t ErrorPosition() const;
  int32_t LastError() const { return lastError; }

  // --- Bounds of a search ---------------------------------------------------------------
  // The matcher keeps its backtrack stack on the heap, never on the thread's stack. The
  // stack may grow to BacktrackLimit() bytes; a search that needs more raises 1016
  // "TRegex(exec): Backtrack Stack Exceeded". The default fits comfortably in a 32-bit
  // process.
  static constexpr std::size_t kDefaultBacktrackLimit = std::size_t(64) << 20;
  void SetBacktrackLimit(std::size_t bytes) { backtrackLimit = bytes; }
  std::size_t BacktrackLimit() const { return backtrackLimit; }
  // Searches are bounded in matcher steps (one step is one node tried, one way resumed, or
  // one character taken by a simple repeat), and exceeding either bound below raises 1017
  // "TRegex(exec): Match Step Limit Exceeded". F stands for the pattern's size: the larger of
  // 16 and ProgramSize(); a search whose cost is linear spends at most about F steps per
  // character, so neither default is reached by one, while an exponential pattern or a
  // search that rescans the rest of the subject from every start ends after time linear in
  // the subject (about 0.4 s per megabyte).
  //
  // One attempt (one start position): with 0, the default, 1,000,000 + F * (length + 1).
  void SetStepLimit(int64_t steps) { stepLimit = steps; }
  int64_t StepLimit() const { return stepLimit; }
  // All attempts of one Exec or ExecPos together: with 0, the default,
  // 10,000,000 + 8 * F * (length + 1).
  void SetSearchStepLimit(int64_t steps) { searchStepLimit = steps; }
  int64_t SearchStepLimit() const { return searchStepLimit; }

  // --- Read access for tests and tools (not for the plug-in) ----------------------------
  // The compiled program (after a search has compiled it), or nullptr and 0.
  const uint8_t* ProgramBytes() const { return program; }
  int32_t ProgramSize() const { return program ? programSize : 0; }
  // Compiles the pattern now if no valid program exists (as the next search would).
  void Compile();
  // The start analysis of the current program.
  char FirstChar() const { return firstChar; }
  bool AnchoredStart() const { return anchoredStart != 0; }
  std::string MustLiteral() const;
  const TCharSet& FirstCharSet() const { return firstCharSet; }
  uint32_t Modifiers() const { return modifiers; }
  // Test-only: with false, the search driver ignores mustLiteral, anchoredStart, firstChar,
  // firstCharSet and the leading literal or repeat, and tries every start position; results
  // must not change.
  void SetSearchShortcuts(bool on) { searchShortcuts = on; }

  // Applies a run of modifier letters ("i", "-s", "ix-g", ...) to `bits` as an inline
  // modifier group does; false when a character is neither a modifier letter nor "-" (the
  // bits changed before it stay changed).
  static bool ParseModifierLetters(const char* letters, std::size_t count, uint32_t& bits);

 protected:
  // --- Object state, in the engine's own order -----------------------------------------
  const char* groupBegin[15] = {};
  const char* groupEnd[15] = {};
  int32_t loopCounters[11] = {};  // 1..10 used: indexed by nesting depth
  int32_t loopDepth = 0;
  char firstChar = 0;
  uint8_t anchoredStart = 0;
  const char* mustLiteral = nullptr;  // points into the program
  int32_t mustLiteralLength = 0;
  TCharSet firstCharSet;
  const char* inputCursor = nullptr;
  const char* inputStart = nullptr;
  const char* inputEnd = nullptr;
  const char* parseCursor = nullptr;
  int32_t nextGroupNumber = 0;
  uint8_t sizingMark = 0;  // only its address is used: the sizing pass emits "to" it
  uint8_t* emitCursor = nullptr;
  int32_t programSize = 0;
  const char* parseStart = nullptr;
  bool expressionCompiled = false;
  uint8_t* program = nullptr;
  char* expressionBuffer = nullptr;
  char* inputBuffer = nullptr;
  int32_t lastError = 0;
  uint32_t modifiers = 0;
  uint32_t parseModifiers = 0;
  uint32_t programModifiers = 0;
  std::string spaceCharList;
  std::string wordCharList;
  TCaseInverter caseInverter = nullptr;
  const void* caseInverterContext = nullptr;
  std::string lineSeparatorList;
  bool pairedSeparatorSet = false;
  char pairedSeparatorHead = 0;
  char pairedSeparatorTail = 0;
  TCharSet lineSeparatorSet;

  std::size_t backtrackLimit = kDefaultBacktrackLimit;
  int64_t stepLimit = 0;
  int64_t searchStepLimit = 0;
  bool searchShortcuts = true;

  // --- Lifecycle (Regex.cpp) -----------------------------------------------------------
  void DiscardProgram();
  char InvertCase(char c) const { return caseInverter(c, caseInverterContext); }

  // --- Program emitter (Program.cpp) ---------------------------------------------------
  bool Sizing() const { return emitCursor == &sizingMark; }
  uint8_t* EmitOp(uint8_t op);
  void EmitByte(uint8_t b);
  void InsertOpBefore(uint8_t op, uint8_t* operandStart, int32_t size);
  uint8_t* NextNode(uint8_t* node) const;
  void LinkTail(uint8_t* chain, uint8_t* target);
  void LinkOperandTail(uint8_t* node, uint8_t* target);

  // --- Compiler (Compiler.cpp, Atoms.cpp, Classes.cpp, Escapes.cpp, FirstChars.cpp) ------
  void CompileExpression();
  bool BuildProgram(const char* pattern);
  uint8_t* ParseReg(bool group, uint32_t& flags);
  uint8_t* ParseSequence(uint32_t& flags);
  uint8_t* ParseQuantified(uint32_t& flags);
  int32_t ParseBraceCount(const char* first, const char* last);
  uint8_t* ParseAtom(uint32_t& flags);
  char DecodeEscapeChar();
  uint8_t HexDigitValue(char c);
  void CollectFirstChars(uint8_t* node);
  // Compiler-private helpers may be added below this line.
  struct SetBuilder;  // the set node under construction (Classes.cpp)
  void EmitBracesNode(uint8_t* atom, int32_t minimum, int32_t maximum, bool nonGreedy);
  void EmitLoopNodes(uint8_t* atom, int32_t minimum, int32_t maximum, bool nonGreedy);
  uint8_t* EmitLiteralChar(char c, uint32_t& flags);
  uint8_t* ParseParenthesis(uint32_t& flags);
  uint8_t* ParseEscape(uint32_t& flags);
  uint8_t* ParseLiteralRun(uint32_t& flags);
  uint8_t* ParseClass();
  uint8_t* EmitSetEscape(const std::string& members, bool negated);
  void StartAnalysis(uint32_t patternFlags);

  // --- Matcher and search driver (Matcher.cpp, Repeat.cpp, Driver.cpp) ------------------
  bool ExecFrom(int32_t offset);
  bool TryMatchAt(const char* position);
  void ResetGroups();
  bool ProgramReady();
  bool MatchPrim(uint8_t* node);
  int32_t RegRepeat(uint8_t* node, int32_t max);
  // Matcher-private state and helpers may be added below this line.
  // The matcher's backtrack stack. MatchPrim never recurses: every place where the recursive
  // description of the matcher would call itself and undo on failure pushes a frame instead.
  // Two sorts of frame share the stack:
  //  - choice points, each a way not yet tried, resumed with inputCursor = position:
  //      kTryBranch        the alternative of `node` (an opBranch) and the ones after it
  //      kRepeatGreedy     simple repeat `node`: the counts a, a - 1, ... down to its minimum
  //      kRepeatLazy       simple repeat `node`: the counts a, a + 1, ... up to b (the run)
  //      kLoopLeave        greedy loop `node`: leave the loop instead of the pass just begun
  //      kLoopPass         lazy loop `node`: begin another pass after the rest has failed
  //  - undo records, popped on the way back to a choice point so that every way resumes
  //    with exactly the state it saw when the choice was made:
  //      kUndoGroupBegin   groupBegin[a] := position   ("undo capture")
  //      kUndoGroupEnd     groupEnd[a] := position
  //      kUndoLoopDepth    loopDepth := a
  //      kUndoLoopCounter  loopCounters[a] := b
  //      kUndoPassStart    loopPassStart[a] := position
  //      kUndoBackSlot     backPassSlot[a] := position
  // Bound: the stack holds at most BacktrackLimit() / sizeof(TBacktrackFrame) frames (32 bytes
  // each on a 64-bit build, 20 on a 32-bit one); one more push raises 1016. Its storage is
  // kept between attempts and searches, so that no attempt allocates once it has grown.
  struct TBacktrackFrame {
    const uint8_t* node;
    const char* position;
    int32_t a;
    int32_t b;
    uint8_t kind;
  };
  std::vector<TBacktrackFrame> backtrackStack;
  // Pushes up to this size need no check: the smaller of the capacity and the bound.
  std::size_t backtrackPushLimit = 0;
  // Where the current pass of the complex loop at each depth began; none before its first
  // pass. A pass that ends where it began consumed nothing and ends the loop.
  const char* loopPassStart[11] = {};
  // General loops ("x*" and "x+" of a group), each known by the offset of its opBack node:
  // backPassSlot[k] is where the loop's current pass began on the current way, or none.
  // loopPassNode[n] is that k for the node at offset n where a pass begins (the opBranch
  // heading "x*", the first node of the body of "x+"), -1 for every other node. Both are
  // sized and filled once per program (PlanSearch).
  std::vector<const char*> backPassSlot;
  std::vector<int32_t> loopPassNode;
  bool hasGeneralLoops = false;
  bool hasBackReferences = false;
  // possessiveRepeat[n] is 1 for a greedy simple repeat at offset n whose smaller counts can
  // never be followed by a match (MarkPossessive), 0 for every other node.
  std::vector<uint8_t> possessiveRepeat;
  // aheadSetOf[n] indexes aheadSets for a simple repeat at offset n followed by a node of one
  // character: the characters that node may take. -1 for every other node.
  std::vector<int32_t> aheadSetOf;
  std::vector<TCharSet> aheadSets;
  // setTableOf[n] indexes setTables, a byte per code, for an opAnyOfSet node at offset n that
  // a simple repeat counts (the first few hundred of them); -1 for every other node. A run is
  // counted faster through a byte than through a bit.
  std::vector<int32_t> setTableOf;
  std::vector<std::array<uint8_t, 256>> setTables;
  const TCharSet* AheadSet(const uint8_t* node) const {
    const int32_t i = aheadSetOf[static_cast<std::size_t>(node - program)];
    return i < 0 ? nullptr : &aheadSets[static_cast<std::size_t>(i)];
  }
  void MarkPossessive(int32_t offset);
  // branchLead[n], for an opBranch at offset n that has a next alternative and whose own
  // alternative begins with a literal, holds the characters that literal may begin with
  // (low byte, high byte; equal for a case-sensitive one): on any other character the
  // alternative fails at once, so it is passed over without a choice frame. 0 for every
  // other node, and always for the opBranch nodes of general loops, whose passes must be
  // recorded.
  std::vector<uint16_t> branchLead;
  // The offset of the opLiteral or opLiteralCI node that the chain from `offset` reaches
  // through opComment nodes only, with at least `chars` characters inside the program; -1
  // where the chain meets anything else first.
  int64_t LeadLiteralAt(int64_t offset, int32_t chars) const;
  // A search that ended with a match or an error may have left pass slots set; the next
  // search clears them first.
  bool passSlotsDirty = false;
  void MapGeneralLoops();
  // What the driver derives from the program once, before its first search: the tables
  // above, the word set, and how start positions are found. Discarded with the program.
  bool searchPlanReady = false;
  enum : uint8_t {
    kStartEveryPosition,
    kStartLiteral,
    kStartOneChar,
    kStartFewChars,
    kStartSet,
    kStartPairs,
    kStartOffsetLiteral,
  };
  uint8_t startKind = kStartEveryPosition;
  TLiteralScan leadScan;              // kStartLiteral: a leading case-sensitive literal
  bool leadLiteralIsPattern = false;  // the literal is the whole pattern
  TLiteralScan mustScan;              // mustLiteral, when the program has one
  uint8_t startChars[3] = {};         // kStartOneChar, kStartFewChars: the members of firstCharSet
  int32_t startCharCount = 0;
  uint8_t startTable[256] = {};  // kStartSet: firstCharSet, one byte per code
  // kStartPairs: a bit per pair of leading characters (first * 256 + second) that an
  // alternation whose every alternative begins with a literal of two or more characters can
  // begin with; empty for every other plan.
  std::vector<uint8_t> startPairs;
  bool startAtEnd = false;  // an attempt at the subject's end may match (code 0 in the set)
  // A leading simple repeat with no upper bound, or nullptr: an attempt that failed at p
  // rules out every start inside the run it counted from p.
  uint8_t* leadRepeat = nullptr;
  // The attempt's start, and where the leading repeat's count from it ended (nullptr until an
  // attempt has counted it there): the driver passes over that run without counting it again.
  const char* leadRunFrom = nullptr;
  const char* leadRunEnd = nullptr;
  // The pattern begins with "\b" and can begin only with word characters: a start is worth
  // an attempt only where no word character stands before it, so the driver passes over the
  // rest of every run of word characters instead of trying each place in it.
  bool leadWordStart = false;
  // kStartOffsetLiteral: every match has this case-sensitive literal at anchorOffset
  // characters from its start, behind nodes of a fixed width; starts are found through the
  // literal where the first-character set would stop at most places. anchorCheckFirst: the
  // start found must also be in startTable.
  TLiteralScan anchorScan;
  int32_t anchorOffset = 0;
  bool anchorCheckFirst = false;
  void PlanSearch();
  void BeginGeneralPass(int32_t slot, const char* position);
  // The characters in inputBuffer before its NUL, kept by SetInputString so that a search
  // (and every one of many successive searches) need not measure the subject again.
  std::size_t inputLength = 0;
  TCharSet wordCharSet;          // wordCharList as a set, built with the search plan
  int64_t attemptStepLimit = 0;  // the step bound that each attempt of this search gets
  int64_t searchStepsLeft = 0;   // what the attempts of this search have not spent yet
  void PushFrame(uint8_t kind, const uint8_t* node, const char* position, int32_t a, int32_t b);
  void GrowBacktrackStack();
};
