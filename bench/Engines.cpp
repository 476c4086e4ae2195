// Adapters from the runner's Engine interface to TRegex and to the peer engines.
#include "Engines.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <re2/re2.h>

#include <boost/regex.hpp>
#include <cstdint>
#include <regex>
#include <stdexcept>

#include "Regex.h"

namespace tvfbench {
namespace {

// Advances a find-all cursor past a match: to its end, or one further when it was empty, so
// that an empty match cannot be found again at the same place.
inline std::size_t NextStart(std::size_t begin, std::size_t end) {
  return end > begin ? end : begin + 1;
}

class TRegexEngine : public Engine {
 public:
  const char* Name() const override { return "TRegex"; }
  bool Prepare(const std::string& pattern, std::string& why) override {
    try {
      re_ = std::make_unique<TRegex>();
      re_->SetExpression(pattern);
      re_->Compile();
      if (!subject_.empty()) re_->SetInputString(subject_);
      return true;
    } catch (const std::exception& e) {
      why = e.what();
      re_.reset();
      return false;
    }
  }
  void SetHaystack(const char* data, std::size_t size) override {
    subject_.assign(data, size);
    length_ = size;
    if (re_) re_->SetInputString(subject_);
  }
  int64_t CountAll(std::string& why) override {
    int64_t count = 0;
    try {
      // ExecPos takes 1-based offsets and allows length + 1, where only an empty match fits.
      int64_t offset = 1;
      while (offset <= static_cast<int64_t>(length_) + 1 &&
             re_->ExecPos(static_cast<int32_t>(offset))) {
        ++count;
        const int64_t begin = re_->MatchPosition(0);
        const int64_t length = re_->MatchLength(0);
        offset = begin + (length > 0 ? length : 1);
      }
    } catch (const std::exception& e) {
      why = e.what();
      return -1;
    }
    return count;
  }
  bool CompileOnce(const std::string& pattern) override {
    try {
      TRegex re;
      re.SetExpression(pattern);
      re.Compile();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

 private:
  std::unique_ptr<TRegex> re_;
  std::string subject_;
  std::size_t length_ = 0;
};

class Pcre2Engine : public Engine {
 public:
  explicit Pcre2Engine(bool jit) : jit_(jit) {
    compileContext_ = pcre2_compile_context_create(nullptr);
    matchContext_ = pcre2_match_context_create(nullptr);
    // A find-all over 16 MB is one long search per call when matches are rare; the default
    // match limit would end such a search with an error that this engine never raises.
    pcre2_set_match_limit(matchContext_, UINT32_MAX);
    pcre2_set_depth_limit(matchContext_, UINT32_MAX);
    pcre2_set_heap_limit(matchContext_, 1u << 20);  // KiB: 1 GiB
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
  bool Prepare(const std::string& pattern, std::string& why) override {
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
  int64_t CountAll(std::string& why) override {
    int64_t count = 0;
    std::size_t offset = 0;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(data_);
    while (offset <= size_) {
      const int rc =
          jit_ ? pcre2_jit_match(code_, subject, size_, offset, 0, matchData_, matchContext_)
               : pcre2_match(code_, subject, size_, offset, 0, matchData_, matchContext_);
      if (rc == PCRE2_ERROR_NOMATCH) break;
      if (rc < 0) {
        why = ErrorMessage(rc);
        return -1;
      }
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_);
      ++count;
      offset = NextStart(ovector[0], ovector[1]);
    }
    return count;
  }
  bool CompileOnce(const std::string& pattern) override {
    std::string why;
    pcre2_code* code = CompileCode(pattern, why);
    if (!code) return false;
    pcre2_code_free(code);
    return true;
  }

 private:
  pcre2_code* CompileCode(const std::string& pattern, std::string& why) {
    // Line anchors under (?m) need CR, LF and CR LF as separators (ANYCRLF). Without (?m) the
    // newline convention must stay LF: under ANYCRLF PCRE2's scan never starts a match at the
    // LF of a CR LF pair, which loses every "\s..." match that begins there.
    pcre2_set_newline(compileContext_, pattern.find("(?m)") != std::string::npos
                                           ? PCRE2_NEWLINE_ANYCRLF
                                           : PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &errorOffset, compileContext_);
    if (!code) {
      why = ErrorMessage(error);
      return nullptr;
    }
    if (jit_) {
      const int rc = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
      if (rc != 0) {
        why = "JIT: " + ErrorMessage(rc);
        pcre2_code_free(code);
        return nullptr;
      }
    }
    return code;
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
  bool Prepare(const std::string& pattern, std::string& why) override {
    re_ = std::make_unique<RE2>(pattern, Options());
    if (!re_->ok()) {
      why = re_->error();
      re_.reset();
      return false;
    }
    return true;
  }
  void SetHaystack(const char* data, std::size_t size) override {
    text_ = re2::StringPiece(data, size);
  }
  int64_t CountAll(std::string&) override {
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
  bool CompileOnce(const std::string& pattern) override {
    RE2 re(pattern, Options());
    return re.ok();
  }

 private:
  static RE2::Options Options() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);  // bytes, as this engine sees them
    options.set_dot_nl(true);
    options.set_log_errors(false);
    options.set_max_mem(int64_t(256) << 20);
    return options;
  }
  std::unique_ptr<RE2> re_;
  re2::StringPiece text_;
};

class BoostEngine : public Engine {
 public:
  const char* Name() const override { return "Boost"; }
  bool Prepare(const std::string& pattern, std::string& why) override {
    try {
      re_ = boost::regex(pattern, Flags());
      return true;
    } catch (const std::exception& e) {
      why = e.what();
      return false;
    }
  }
  void SetHaystack(const char* data, std::size_t size) override {
    data_ = data;
    size_ = size;
  }
  int64_t CountAll(std::string& why) override {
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
      why = e.what();
      return -1;
    }
    return count;
  }
  bool CompileOnce(const std::string& pattern) override {
    try {
      boost::regex re(pattern, Flags());
      return true;
    } catch (const std::exception&) {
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
  bool Prepare(const std::string& pattern, std::string& why) override {
    try {
      re_ = Build(pattern);
      return true;
    } catch (const std::exception& e) {
      why = e.what();
      return false;
    }
  }
  void SetHaystack(const char* data, std::size_t size) override {
    data_ = data;
    size_ = size;
  }
  int64_t CountAll(std::string& why) override {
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
    } catch (const std::exception& e) {
      why = e.what();
      return -1;
    }
    return count;
  }
  bool CompileOnce(const std::string& pattern) override {
    try {
      Build(pattern);
      return true;
    } catch (const std::exception&) {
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

StdRegexForm TranslateForStdRegex(const std::string& pattern) {
  StdRegexForm form;
  std::size_t i = 0;
  // Only leading groups of the letters i and m are taken; anything else is left for
  // std::regex to reject, so that a row it cannot express shows as such.
  for (;;) {
    if (pattern.compare(i, 4, "(?i)") == 0) {
      form.icase = true;
      i += 4;
    } else if (pattern.compare(i, 4, "(?m)") == 0) {
      form.multiline = true;
      i += 4;
    } else {
      break;
    }
  }
  bool inClass = false;
  for (; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      form.pattern += c;
      form.pattern += pattern[++i];
      continue;
    }
    if (inClass) {
      // A "]" right after "[" or "[^" is a member, not the end.
      if (c == ']' && pattern[i - 1] != '[' && !(pattern[i - 1] == '^' && pattern[i - 2] == '['))
        inClass = false;
    } else if (c == '[') {
      inClass = true;
    } else if (c == '.') {
      form.pattern += "[\\s\\S]";
      continue;
    }
    form.pattern += c;
  }
  return form;
}

std::unique_ptr<Engine> MakeTRegex() { return std::make_unique<TRegexEngine>(); }
std::unique_ptr<Engine> MakePcre2(bool jit) { return std::make_unique<Pcre2Engine>(jit); }
std::unique_ptr<Engine> MakeRe2() { return std::make_unique<Re2Engine>(); }
std::unique_ptr<Engine> MakeBoost() { return std::make_unique<BoostEngine>(); }
std::unique_ptr<Engine> MakeStdRegex() { return std::make_unique<StdRegexEngine>(); }

}  // namespace tvfbench
