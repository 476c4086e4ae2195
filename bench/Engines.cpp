// Adapters from the runner's Engine interface to TRegex and to the peer engines.
#include "Engines.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <re2/re2.h>

#include <algorithm>
#include <boost/regex.hpp>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <vector>

#include "Regex.h"

namespace tvfbench {

using tregex::ERegex;
using tregex::TRegex;
namespace {

// Advances a find-all cursor past a match: to its end, or one further when it was empty, so
// that an empty match cannot be found again at the same place.
inline std::size_t NextStart(std::size_t begin, std::size_t end) {
  return end > begin ? end : begin + 1;
}

// Which of TRegex's executors answered the searches of one find-all: each name LastExecutor
// gave, in the order first seen, so that a row whose searches went two ways shows both. The
// names are the engine's constants, so a pointer tells them apart without a compare; "none"
// (no executor ran, as for the last search when a needed literal is missing) is left out.
class TExecutorsSeen {
 public:
  void Clear() { names_.clear(); }
  void Note(const TRegex& re) {
    const char* name = re.LastExecutor();
    if (!names_.empty() && names_.back() == name) return;
    if (std::strcmp(name, "none") == 0) return;
    for (const char* seen : names_) {
      if (seen == name) return;
    }
    names_.push_back(name);
  }
  std::string Describe() const {
    std::string out;
    for (const char* name : names_) out += (out.empty() ? "" : ", ") + std::string(name);
    return out.empty() ? "none" : out;
  }

 private:
  std::vector<const char*> names_;
};

Failure TRegexFailure(const std::exception& e) {
  if (const auto* r = dynamic_cast<const ERegex*>(&e))
    return {"error " + std::to_string(r->code), e.what()};
  return {"fails", e.what()};
}

class TRegexEngine : public Engine {
 public:
  const char* Name() const override { return "TRegex"; }
  bool Prepare(const std::string& pattern, Failure& why) override {
    try {
      re_ = std::make_unique<TRegex>();
      re_->SetExpression(pattern);
      re_->Compile();
      if (!subject_.empty()) re_->SetInputString(subject_);
      return true;
    } catch (const std::exception& e) {
      why = TRegexFailure(e);
      re_.reset();
      return false;
    }
  }
  void SetHaystack(const char* data, std::size_t size) override {
    subject_.assign(data, size);
    length_ = size;
    if (re_) re_->SetInputString(subject_);
  }
  int64_t CountAll(Failure& why) override {
    int64_t count = 0;
    seen_.Clear();
    try {
      // ExecPos takes 1-based offsets and allows length + 1, where only an empty match fits.
      int64_t offset = 1;
      while (offset <= static_cast<int64_t>(length_) + 1) {
        const bool found = re_->ExecPos(static_cast<int32_t>(offset));
        seen_.Note(*re_);
        if (!found) break;
        ++count;
        const int64_t begin = re_->MatchPosition(0);
        const int64_t length = re_->MatchLength(0);
        offset = begin + (length > 0 ? length : 1);
      }
    } catch (const std::exception& e) {
      why = TRegexFailure(e);
      return -1;
    }
    return count;
  }
  bool CompileOnce(const std::string& pattern, Failure& why) override {
    try {
      TRegex re;
      re.SetExpression(pattern);
      re.Compile();
      return true;
    } catch (const std::exception& e) {
      why = TRegexFailure(e);
      return false;
    }
  }
  std::string Executor() const override { return re_ ? seen_.Describe() : ""; }

 private:
  std::unique_ptr<TRegex> re_;
  TExecutorsSeen seen_;
  std::string subject_;
  std::size_t length_ = 0;
};

class Pcre2Engine : public Engine {
 public:
  explicit Pcre2Engine(bool jit) : jit_(jit) {
    compileContext_ = pcre2_compile_context_create(nullptr);
    matchContext_ = pcre2_match_context_create(nullptr);
    UseLibraryLimits(false);
    if (jit_) {
      jitStack_ = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
      pcre2_jit_stack_assign(matchContext_, nullptr, jitStack_);
    }
  }
  ~Pcre2Engine() override {
    Release();
    if (jitStack_) pcre2_jit_stack_free(jitStack_);
    pcre2_match_context_free(matchContext_);
    pcre2_compile_context_free(compileContext_);
  }
  const char* Name() const override { return jit_ ? "PCRE2 JIT" : "PCRE2"; }
  std::string Version() const override {
    char version[64] = {};
    pcre2_config(PCRE2_CONFIG_VERSION, version);
    return std::string(version).substr(0, std::string(version).find(' '));
  }
  void UseLibraryLimits(bool on) override {
    if (on) {
      // The limits this build of the library was configured with.
      uint32_t match = 0, depth = 0, heap = 0;
      pcre2_config(PCRE2_CONFIG_MATCHLIMIT, &match);
      pcre2_config(PCRE2_CONFIG_DEPTHLIMIT, &depth);
      pcre2_config(PCRE2_CONFIG_HEAPLIMIT, &heap);
      pcre2_set_match_limit(matchContext_, match);
      pcre2_set_depth_limit(matchContext_, depth);
      pcre2_set_heap_limit(matchContext_, heap);
    } else {
      // A find-all over 16 MB is one long search per call when matches are rare; the default
      // match limit would end such a search with an error that this engine never raises.
      pcre2_set_match_limit(matchContext_, UINT32_MAX);
      pcre2_set_depth_limit(matchContext_, UINT32_MAX);
      pcre2_set_heap_limit(matchContext_, 1u << 20);  // KiB: 1 GiB
    }
  }
  bool Prepare(const std::string& pattern, Failure& why) override {
    Release();
    code_ = CompileCode(pattern, why);
    if (!code_) return false;
    matchData_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    return true;
  }
  void SetHaystack(const char* data, std::size_t size) override {
    data_ = data;
    size_ = size;
  }
  int64_t CountAll(Failure& why) override {
    int64_t count = 0;
    std::size_t offset = 0;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(data_);
    while (offset <= size_) {
      const int rc =
          jit_ ? pcre2_jit_match(code_, subject, size_, offset, 0, matchData_, matchContext_)
               : pcre2_match(code_, subject, size_, offset, 0, matchData_, matchContext_);
      if (rc == PCRE2_ERROR_NOMATCH) break;
      if (rc < 0) {
        why = {MatchErrorCell(rc), ErrorMessage(rc)};
        return -1;
      }
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_);
      ++count;
      offset = NextStart(ovector[0], ovector[1]);
    }
    return count;
  }
  bool CompileOnce(const std::string& pattern, Failure& why) override {
    pcre2_code* code = CompileCode(pattern, why);
    if (!code) return false;
    pcre2_code_free(code);
    return true;
  }

 private:
  pcre2_code* CompileCode(const std::string& pattern, Failure& why) {
    // Line anchors under (?m) need CR, LF and CR LF as separators (ANYCRLF). Without (?m) the
    // newline convention must stay LF: under ANYCRLF PCRE2's scan never starts a match at the
    // LF of a CR LF pair, which loses every "\s..." match that begins there.
    pcre2_set_newline(compileContext_,
                      TurnsOnMultiLine(pattern) ? PCRE2_NEWLINE_ANYCRLF : PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &errorOffset, compileContext_);
    if (!code) {
      why = {error == PCRE2_ERROR_PATTERN_TOO_LARGE ? "too large" : "rejects", ErrorMessage(error)};
      return nullptr;
    }
    if (jit_) {
      const int rc = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
      if (rc != 0) {
        why = {"JIT rejects", "JIT: " + ErrorMessage(rc)};
        pcre2_code_free(code);
        return nullptr;
      }
    }
    return code;
  }
  static std::string MatchErrorCell(int rc) {
    switch (rc) {
      case PCRE2_ERROR_MATCHLIMIT:
        return "match limit";
      case PCRE2_ERROR_DEPTHLIMIT:
        return "depth limit";
      case PCRE2_ERROR_HEAPLIMIT:
        return "heap limit";
      case PCRE2_ERROR_JIT_STACKLIMIT:
        return "JIT stack limit";
      case PCRE2_ERROR_NOMEMORY:
        return "no memory";
      default:
        return "error " + std::to_string(rc);
    }
  }
  static std::string ErrorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
  }
  void Release() {
    if (matchData_) pcre2_match_data_free(matchData_);
    if (code_) pcre2_code_free(code_);
    matchData_ = nullptr;
    code_ = nullptr;
  }

  bool jit_;
  pcre2_compile_context* compileContext_ = nullptr;
  pcre2_match_context* matchContext_ = nullptr;
  pcre2_jit_stack* jitStack_ = nullptr;
  pcre2_code* code_ = nullptr;
  pcre2_match_data* matchData_ = nullptr;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

class Re2Engine : public Engine {
 public:
  const char* Name() const override { return "RE2"; }
  void UseLibraryLimits(bool on) override { libraryLimits_ = on; }
  bool Prepare(const std::string& pattern, Failure& why) override {
    re_ = std::make_unique<RE2>(pattern, Options());
    if (!re_->ok()) {
      why = {re_->error_code() == RE2::ErrorPatternTooLarge ? "too large" : "rejects",
             re_->error()};
      re_.reset();
      return false;
    }
    return true;
  }
  void SetHaystack(const char* data, std::size_t size) override {
    text_ = re2::StringPiece(data, size);
  }
  int64_t CountAll(Failure&) override {
    int64_t count = 0;
    std::size_t offset = 0;
    re2::StringPiece match;
    while (offset <= text_.size() &&
           re_->Match(text_, offset, text_.size(), RE2::UNANCHORED, &match, 1)) {
      ++count;
      const std::size_t begin = static_cast<std::size_t>(match.data() - text_.data());
      offset = NextStart(begin, begin + match.size());
    }
    return count;
  }
  bool CompileOnce(const std::string& pattern, Failure& why) override {
    RE2 re(pattern, Options());
    if (!re.ok()) why = {"rejects", re.error()};
    return re.ok();
  }

 private:
  RE2::Options Options() const {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);  // bytes, as this engine sees them
    options.set_dot_nl(true);
    options.set_log_errors(false);
    // The library's own budget for its automata is 8 MiB, too little for the large
    // alternations; raised, it keeps them in the DFA instead of falling back to the NFA.
    if (!libraryLimits_) options.set_max_mem(int64_t(256) << 20);
    return options;
  }
  std::unique_ptr<RE2> re_;
  re2::StringPiece text_;
  bool libraryLimits_ = false;
};

class BoostEngine : public Engine {
 public:
  const char* Name() const override { return "Boost"; }
  std::string Version() const override {
    std::string v = BOOST_LIB_VERSION;
    std::replace(v.begin(), v.end(), '_', '.');
    return v;
  }
  bool Prepare(const std::string& pattern, Failure& why) override {
    try {
      re_ = boost::regex(pattern, Flags());
      return true;
    } catch (const std::exception& e) {
      why = {"rejects", e.what()};
      return false;
    }
  }
  void SetHaystack(const char* data, std::size_t size) override {
    data_ = data;
    size_ = size;
  }
  int64_t CountAll(Failure& why) override {
    int64_t count = 0;
    std::size_t offset = 0;
    boost::cmatch match;
    try {
      while (offset <= size_) {
        // match_prev_avail lets "\b" and "^" look at the character before the restart.
        const auto flags =
            offset > 0 ? boost::match_default | boost::match_prev_avail : boost::match_default;
        if (!boost::regex_search(data_ + offset, data_ + size_, match, re_, flags)) break;
        ++count;
        const std::size_t begin = static_cast<std::size_t>(match[0].first - data_);
        offset = NextStart(begin, static_cast<std::size_t>(match[0].second - data_));
      }
    } catch (const std::exception& e) {
      // A search gives up with a plain std::runtime_error, told apart only by its message.
      const std::string what = e.what();
      why = {what.find("complexity") != std::string::npos         ? "complexity limit"
             : what.find("Memory exhausted") != std::string::npos ? "stack limit"
                                                                  : "fails",
             what};
      return -1;
    }
    return count;
  }
  bool CompileOnce(const std::string& pattern, Failure& why) override {
    try {
      boost::regex re(pattern, Flags());
      return true;
    } catch (const std::exception& e) {
      why = {"rejects", e.what()};
      return false;
    }
  }

 private:
  // Boost's Perl syntax makes "^" and "$" line anchors unless told otherwise.
  static boost::regex::flag_type Flags() {
    return boost::regex::perl | boost::regex::no_mod_m | boost::regex::mod_s;
  }
  boost::regex re_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

class StdRegexEngine : public Engine {
 public:
  const char* Name() const override { return "std::regex"; }
  bool Prepare(const std::string& pattern, Failure& why) override {
    try {
      re_ = Build(pattern);
      return true;
    } catch (const std::exception& e) {
      why = {"rejects", e.what()};
      return false;
    }
  }
  void SetHaystack(const char* data, std::size_t size) override {
    data_ = data;
    size_ = size;
  }
  int64_t CountAll(Failure& why) override {
    int64_t count = 0;
    std::size_t offset = 0;
    std::cmatch match;
    try {
      while (offset <= size_) {
        const auto flags = offset > 0 ? std::regex_constants::match_default |
                                            std::regex_constants::match_prev_avail
                                      : std::regex_constants::match_default;
        if (!std::regex_search(data_ + offset, data_ + size_, match, re_, flags)) break;
        ++count;
        const std::size_t begin = static_cast<std::size_t>(match[0].first - data_);
        offset = NextStart(begin, static_cast<std::size_t>(match[0].second - data_));
      }
    } catch (const std::regex_error& e) {
      why = {e.code() == std::regex_constants::error_complexity ? "complexity limit"
             : e.code() == std::regex_constants::error_stack    ? "stack limit"
                                                                : "fails",
             e.what()};
      return -1;
    } catch (const std::exception& e) {
      why = {"fails", e.what()};
      return -1;
    }
    return count;
  }
  bool CompileOnce(const std::string& pattern, Failure& why) override {
    try {
      Build(pattern);
      return true;
    } catch (const std::exception& e) {
      why = {"rejects", e.what()};
      return false;
    }
  }

 private:
  static std::regex Build(const std::string& pattern) {
    const StdRegexForm form = TranslateForStdRegex(pattern);
    auto flags = std::regex::ECMAScript | std::regex::optimize;
    if (form.icase) flags |= std::regex::icase;
    if (form.multiline) flags |= std::regex::multiline;
    return std::regex(form.pattern, flags);
  }
  std::regex re_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

namespace {

// Reads the modifier group at `at` ("(?" letters, at most one "-", more letters, ")"), setting
// `on` and `off` to the letters before and after the "-"; false when there is none there.
bool ModifierGroupAt(const std::string& pattern, std::size_t at, std::size_t& end, std::string& on,
                     std::string& off) {
  if (pattern.compare(at, 2, "(?") != 0) return false;
  on.clear();
  off.clear();
  bool negated = false;
  for (std::size_t i = at + 2; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == ')') {
      end = i + 1;
      return i > at + 2;
    }
    if (c == '-' && !negated) {
      negated = true;
    } else if (c >= 'a' && c <= 'z') {
      (negated ? off : on) += c;
    } else {
      return false;
    }
  }
  return false;
}

// The pattern from `from` on, with each `c` that stands outside a class and unescaped written
// as `with`.
std::string ReplaceOutsideClasses(const std::string& pattern, std::size_t from, char c,
                                  const std::string& with) {
  std::string out;
  bool inClass = false;
  for (std::size_t i = from; i < pattern.size(); ++i) {
    const char p = pattern[i];
    if (p == '\\' && i + 1 < pattern.size()) {
      out += p;
      out += pattern[++i];
      continue;
    }
    if (inClass) {
      // A "]" right after "[" or "[^" is a member, not the end.
      if (p == ']' && pattern[i - 1] != '[' && !(pattern[i - 1] == '^' && pattern[i - 2] == '['))
        inClass = false;
    } else if (p == '[') {
      inClass = true;
    } else if (p == c) {
      out += with;
      continue;
    }
    out += p;
  }
  return out;
}

}  // namespace

bool TurnsOnMultiLine(const std::string& pattern) {
  std::string on, off;
  for (std::size_t i = 0, end = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      ++i;  // an escaped "(" opens no group
    } else if (ModifierGroupAt(pattern, i, end, on, off) && on.find('m') != std::string::npos) {
      return true;
    }
  }
  return false;
}

StdRegexForm TranslateForStdRegex(const std::string& pattern) {
  StdRegexForm form;
  std::size_t i = 0;
  // Only leading groups of the letters i, m and s are taken; anything else is left for
  // std::regex to reject, so that a row it cannot express shows as such.
  std::string on, off;
  for (std::size_t end = 0; ModifierGroupAt(pattern, i, end, on, off) &&
                            (on + off).find_first_not_of("ims") == std::string::npos;
       i = end) {
    for (char c : on) {
      if (c == 'i') form.icase = true;
      if (c == 'm') form.multiline = true;
      if (c == 's') form.dotAll = true;
    }
    for (char c : off) {
      if (c == 'i') form.icase = false;
      if (c == 'm') form.multiline = false;
      if (c == 's') form.dotAll = false;
    }
  }
  form.pattern =
      form.dotAll ? ReplaceOutsideClasses(pattern, i, '.', "[\\s\\S]") : pattern.substr(i);
  return form;
}

double Engine::CompileEach(const std::vector<std::string>& patterns, int& rejected, Failure& why) {
  rejected = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (const std::string& p : patterns) {
    Failure one;
    if (CompileOnce(p, one)) continue;
    if (rejected++ == 0) why = one;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string EscapeHighBytes(const std::string& pattern) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (c == '\\' && i + 1 < pattern.size() && static_cast<unsigned char>(pattern[i + 1]) > 0x7F)
      c = static_cast<unsigned char>(pattern[++i]);  // an escaped byte stands for itself
    else if (c == '\\' && i + 1 < pattern.size()) {
      out += pattern[i];
      out += pattern[++i];
      continue;
    }
    if (c <= 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string DollarAsEnd(const std::string& pattern) {
  return ReplaceOutsideClasses(pattern, 0, '$', "\\z");
}

std::unique_ptr<Engine> MakeTRegex() { return std::make_unique<TRegexEngine>(); }
std::unique_ptr<Engine> MakePcre2(bool jit) { return std::make_unique<Pcre2Engine>(jit); }
std::unique_ptr<Engine> MakeRe2() { return std::make_unique<Re2Engine>(); }
std::unique_ptr<Engine> MakeBoost() { return std::make_unique<BoostEngine>(); }
std::unique_ptr<Engine> MakeStdRegex() { return std::make_unique<StdRegexEngine>(); }

}  // namespace tvfbench
