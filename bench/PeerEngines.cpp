// Adapters for the peers that do not fit the runner's process as a library call: Rust's regex
// (a program of its own beside the runner, spoken to over pipes) and Hyperscan (whose scan
// reports where matches end rather than finding them one after another).
#include <fcntl.h>
#include <hs.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engines.h"

namespace tvfbench {
namespace {

// Rust's regex: tvf_bench_rust, started on first use in each process that uses it (a child the
// runner forks starts its own, so that a child killed mid-command leaves the parent's intact),
// and ended with it.
class RustEngine : public Engine {
 public:
  RustEngine(std::string path, std::string version)
      : path_(std::move(path)), version_(std::move(version)) {}
  ~RustEngine() override { Stop(); }
  const char* Name() const override { return "Rust regex"; }
  std::string Version() const override { return version_; }
  void UseLibraryLimits(bool on) override { libraryLimits_ = on; }
  bool Prepare(const std::string& pattern, Failure& why) override {
    std::string reply;
    if (!Ask('P', (libraryLimits_ ? "1" : "0") + EscapeHighBytes(pattern), reply, why))
      return false;
    return Accepted(reply, why);
  }
  void SetHaystack(const char* data, std::size_t size) override {
    std::string reply;
    Failure why;
    haystackSent_ = Ask('H', std::string(data, size), reply, why) && reply == "ok";
  }
  int64_t CountAll(Failure& why) override {
    std::string reply;
    if (!haystackSent_) {
      why = {"fails", "the haystack did not reach tvf_bench_rust"};
      return -1;
    }
    if (!Ask('C', "", reply, why)) return -1;
    long long count = -1;
    double seconds = 0;
    if (std::sscanf(reply.c_str(), "%lld %lf", &count, &seconds) != 2) {
      why = {"fails", reply};
      return -1;
    }
    seconds_ = seconds;
    return count;
  }
  double SearchSeconds(double) const override { return seconds_; }
  bool CompileOnce(const std::string& pattern, Failure& why) override {
    int rejected = 0;
    CompileEach({pattern}, rejected, why);
    return rejected == 0;
  }
  double CompileEach(const std::vector<std::string>& patterns, int& rejected,
                     Failure& why) override {
    std::string payload, reply;
    for (const std::string& p : patterns) {
      const std::string escaped = EscapeHighBytes(p);
      payload += std::to_string(escaped.size()) + "\n" + escaped;
    }
    rejected = static_cast<int>(patterns.size());
    if (!Ask('K', payload, reply, why)) return 0;
    int count = 0;
    double seconds = 0;
    int used = 0;
    if (std::sscanf(reply.c_str(), "%d %lf %n", &count, &seconds, &used) < 2) {
      why = {"fails", reply};
      return 0;
    }
    rejected = count;
    if (count) why = Rejection(reply.substr(static_cast<std::size_t>(used)));
    return seconds;
  }

 private:
  static Failure Rejection(const std::string& message) {
    return {message.find("size limit") != std::string::npos ? "too large" : "rejects", message};
  }
  static bool Accepted(const std::string& reply, Failure& why) {
    if (reply == "ok") return true;
    why = Rejection(reply.rfind("err ", 0) == 0 ? reply.substr(4) : reply);
    return false;
  }
  bool Start(Failure& why) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
      why = {"not run", "pipe failed"};
      return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      why = {"not run", "pipe failed"};
      return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      why = {"not run", "fork failed"};
      return false;
    }
    if (pid == 0) {
      // It goes when the process that uses it goes, even by SIGKILL.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      signal(SIGPIPE, SIG_DFL);
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      execl(path_.c_str(), path_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    to_ = toChild[1];
    from_ = fromChild[0];
    pid_ = pid;
    owner_ = parent;
    pending_.clear();
    // A write to a server that died must fail, not end the runner.
    signal(SIGPIPE, SIG_IGN);
    return true;
  }
  void Stop() {
    if (pid_ <= 0 || owner_ != getpid()) return;
    close(to_);
    close(from_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  bool WriteAll(const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = write(to_, data + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  bool ReadLine(std::string& line) {
    for (;;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
      }
      char buf[4096];
      const ssize_t n = read(from_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      pending_.append(buf, static_cast<std::size_t>(n));
    }
  }
  // Sends one command and reads its reply line; false with `why` set when the program cannot
  // be started or died.
  bool Ask(char letter, const std::string& payload, std::string& reply, Failure& why) {
    if (pid_ <= 0 || owner_ != getpid()) {
      if (owner_ != getpid()) pid_ = -1;  // the parent's server: not this process's to use
      if (!Start(why)) return false;
    }
    const std::string header = std::string(1, letter) + " " + std::to_string(payload.size()) + "\n";
    if (WriteAll(header.data(), header.size()) && WriteAll(payload.data(), payload.size()) &&
        ReadLine(reply))
      return true;
    close(to_);
    close(from_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    why = WIFEXITED(status) && WEXITSTATUS(status) == 127
              ? Failure{"not built", path_ + " could not be started"}
              : Failure{"crash", "tvf_bench_rust ended without an answer"};
    return false;
  }

  std::string path_;
  std::string version_;
  bool libraryLimits_ = false;
  bool haystackSent_ = false;
  double seconds_ = 0;
  pid_t pid_ = -1;
  pid_t owner_ = 0;
  int to_ = -1;
  int from_ = -1;
  std::string pending_;
};

// The state of one scan: successive matches without overlap, as the other engines count them.
struct THyperscanCount {
  int64_t count = 0;
  unsigned long long nextStart = 0;  // the earliest start the next match may have
};

int OnHyperscanMatch(unsigned int, unsigned long long from, unsigned long long to, unsigned int,
                     void* context) {
  auto& state = *static_cast<THyperscanCount*>(context);
  if (from < state.nextStart) return 0;
  ++state.count;
  state.nextStart = to > from ? to : to + 1;
  return 0;
}

// Hyperscan reports each end of a match with the leftmost start that reaches it, in the order
// of the ends; a find-all here takes the first report that starts at or after the previous
// match's end. That is the leftmost-first find-all wherever every match is the shortest one
// from its start, as with literals; where a greedy repeat could go on, the counts part. An
// alternation of plain literals is compiled as Hyperscan's set of literals.
class HyperscanEngine : public Engine {
 public:
  ~HyperscanEngine() override { Release(); }
  const char* Name() const override { return "Hyperscan"; }
  std::string Version() const override {
    const std::string v = hs_version();
    return v.substr(0, v.find(' '));
  }
  bool CountsOwnWay() const override { return true; }
  bool Prepare(const std::string& pattern, Failure& why) override {
    Release();
    database_ = Compile(pattern, why);
    if (!database_) return false;
    if (hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS) {
      why = {"no memory", "hs_alloc_scratch failed"};
      Release();
      return false;
    }
    return true;
  }
  void SetHaystack(const char* data, std::size_t size) override {
    data_ = data;
    size_ = size;
  }
  int64_t CountAll(Failure& why) override {
    THyperscanCount state;
    const hs_error_t rc = hs_scan(database_, data_, static_cast<unsigned int>(size_), 0, scratch_,
                                  OnHyperscanMatch, &state);
    if (rc != HS_SUCCESS) {
      why = {"error " + std::to_string(rc), "hs_scan failed"};
      return -1;
    }
    return state.count;
  }
  bool CompileOnce(const std::string& pattern, Failure& why) override {
    hs_database_t* database = Compile(pattern, why);
    if (!database) return false;
    hs_free_database(database);
    return true;
  }

 private:
  // The words of a pattern that is only an alternation of plain literals (a leading "(?i)"
  // allowed), which Hyperscan takes as a set of literals, as its users give it a word list:
  // one expression of them all outgrows its limit on the pattern's length.
  static bool LiteralSet(const std::string& pattern, std::vector<std::string>& words,
                         bool& caseless) {
    caseless = pattern.rfind("(?i)", 0) == 0;
    const std::string body = caseless ? pattern.substr(4) : pattern;
    if (body.find_first_of("\\.^$?*+()[]{}") != std::string::npos ||
        body.find('|') == std::string::npos)
      return false;
    words.clear();
    for (std::size_t from = 0;;) {
      const std::size_t bar = body.find('|', from);
      words.push_back(body.substr(from, bar - from));
      if (words.back().empty()) return false;
      if (bar == std::string::npos) return true;
      from = bar + 1;
    }
  }
  static hs_database_t* Compile(const std::string& pattern, Failure& why) {
    if (hs_valid_platform() != HS_SUCCESS) {
      why = {"no SSSE3", "Hyperscan needs a processor with SSSE3"};
      return nullptr;
    }
    hs_database_t* database = nullptr;
    hs_compile_error_t* error = nullptr;
    std::vector<std::string> words;
    bool caseless = false;
    hs_error_t rc;
    if (LiteralSet(pattern, words, caseless)) {
      std::vector<const char*> expressions;
      std::vector<std::size_t> lengths;
      for (const std::string& w : words) {
        expressions.push_back(w.data());
        lengths.push_back(w.size());
      }
      const std::vector<unsigned> flags(words.size(),
                                        HS_FLAG_SOM_LEFTMOST | (caseless ? HS_FLAG_CASELESS : 0u));
      rc = hs_compile_lit_multi(expressions.data(), flags.data(), nullptr, lengths.data(),
                                static_cast<unsigned>(words.size()), HS_MODE_BLOCK, nullptr,
                                &database, &error);
    } else {
      std::string form = EscapeHighBytes(pattern);
      if (!TurnsOnMultiLine(pattern)) form = DollarAsEnd(form);
      const unsigned flags = HS_FLAG_DOTALL | HS_FLAG_SOM_LEFTMOST | HS_FLAG_ALLOWEMPTY;
      rc = hs_compile(form.c_str(), flags, HS_MODE_BLOCK, nullptr, &database, &error);
    }
    if (rc != HS_SUCCESS) {
      const std::string message = error && error->message ? error->message : "rejected";
      hs_free_compile_error(error);
      why = {message.find("too large") != std::string::npos ? "too large" : "rejects", message};
      return nullptr;
    }
    return database;
  }
  void Release() {
    if (scratch_) hs_free_scratch(scratch_);
    if (database_) hs_free_database(database_);
    scratch_ = nullptr;
    database_ = nullptr;
  }

  hs_database_t* database_ = nullptr;
  hs_scratch_t* scratch_ = nullptr;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

std::unique_ptr<Engine> MakeRustRegex(const std::string& path, const std::string& version) {
  return std::make_unique<RustEngine>(path, version);
}
std::unique_ptr<Engine> MakeHyperscan() { return std::make_unique<HyperscanEngine>(); }

}  // namespace tvfbench
