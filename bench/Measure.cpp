// Timing one engine's cell: slice probes, repeated runs, and the child process that keeps an
// engine's crash or endless search out of the run.
#include "Measure.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace tvfbench {

// Takes its own copy, so sorting leaves the caller's order alone. An even number of times gives
// the mean of the middle two: 1, 2, 4 and 9 give 3.
double Median(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

double MedianOf(const std::function<void()>& run, const Budget& budget) {
  std::vector<double> times;
  const auto begin = Clock::now();
  for (int i = 0; i < std::max(1, budget.reps); ++i) {
    const auto t0 = Clock::now();
    run();
    times.push_back(Seconds(t0, Clock::now()));
    // Tested after the run, so a run is never cut short and one that alone exceeds the cap still
    // counts.
    if (Seconds(begin, Clock::now()) > budget.capSeconds) break;
  }
  return Median(times);
}

Slice PickSlice(Engine& engine, const std::string& hay, const SlicePlan& plan) {
  Slice s;
  s.size = hay.size();
  if (!plan.probe) {
    if (plan.fixed) s.size = std::min(hay.size(), plan.fixed);
    return s;
  }
  Failure why;
  // Each call overwrites the probe fields, so they describe the last probe made, which is what
  // ProbeIsTheRun relies on. It also leaves the engine set to the first n bytes.
  auto timeOn = [&](std::size_t n) {
    engine.SetHaystack(hay.data(), n);
    const auto t0 = Clock::now();
    s.probeCount = engine.CountAll(why);
    s.probeSize = n;
    // The floor keeps the time above zero for the division and the logarithm below.
    s.probeSeconds = std::max(engine.SearchSeconds(Seconds(t0, Clock::now())), 1e-7);
    return s.probeSeconds;
  };
  const std::size_t cap = std::min(hay.size(), plan.probeMax);
  std::size_t n = std::min<std::size_t>(cap, 16 * 1024);
  std::size_t before = 0;
  double t = timeOn(n), tBefore = 0;
  // The first run may pay for warming up (RE2 builds its DFA as it goes): where that alone
  // could call for a slice, it is run again.
  if (t >= plan.probeSeconds && t < plan.allowedSeconds) t = std::min(t, timeOn(n));
  // With the default 10 s allowed, this means a first probe of 1.25 s or more.
  if (t >= plan.allowedSeconds / 8 && n < hay.size()) {
    // Far too slow on the smallest probe already: one probe tells nothing of how the cost
    // grows, and a slice projected from it may never end. That probe is the slice.
    s.size = n;
    // With one probe there is no growth to go by, so this projection is linear and the exponent
    // stays 1.
    s.projectedSeconds = t * static_cast<double>(hay.size()) / static_cast<double>(n);
    return s;
  }
  // Doubles until a probe is long enough to trust or the cap is reached, keeping the probe before
  // it: the growth is read from the last two.
  while (t < plan.probeSeconds && n < cap) {
    before = n;
    tBefore = t;
    n = std::min(cap, 2 * n);
    t = timeOn(n);
  }
  // Below a millisecond the ratio is mostly noise; such an engine is fast enough anyway.
  double k = 1;
  if (before && t > 1e-3)
    k = std::log(t / tBefore) / std::log(static_cast<double>(n) / static_cast<double>(before));
  // The exponent is log(time ratio) / log(size ratio): 0.1 s at 64 KiB and 0.4 s at 128 KiB give
  // 2. Up to 1.3 it is taken as noise around linear, and above 3 it is cut to 3 so that one odd
  // probe cannot inflate the projection without limit.
  k = k > 1.3 ? std::min(k, 3.0) : 1.0;
  const double ratio = static_cast<double>(hay.size()) / static_cast<double>(n);
  s.exponent = k;
  s.projectedSeconds = t * std::pow(ratio, k);
  if (s.projectedSeconds > plan.allowedSeconds) {
    // Solves t * (x / n)^k = allowedSeconds for x. With 0.4 s at 128 KiB, k = 2 and 10 s allowed,
    // x is 128 KiB * sqrt(25) = 640 KiB; a 16 MiB haystack would have been projected at 0.4 *
    // 128^2, about 6554 s.
    const double fits = static_cast<double>(n) * std::pow(plan.allowedSeconds / t, 1.0 / k);
    s.size = std::clamp<std::size_t>(static_cast<std::size_t>(fits),
                                     std::min<std::size_t>(hay.size(), 16 * 1024), hay.size());
  }
  return s;
}

Measure MeasureAlone(Engine& engine, const std::string& pattern, const std::string& hay,
                     bool limits, const SlicePlan& plan, const Budget& budget) {
  Measure m;
  m.ran = true;
  engine.UseLibraryLimits(limits);
  if (!engine.Prepare(pattern, m.failure)) return m;
  const Slice slice = PickSlice(engine, hay, plan);
  // Needed even after probing: the engine still holds the last probe's bytes, and without probing
  // it has not been given a haystack here at all.
  engine.SetHaystack(hay.data(), slice.size);
  std::vector<double> times;
  double spent = 0;
  // The probe's time is above the cap in this case, so the loop below does not run. Otherwise
  // `times` is empty and the loop makes at least one run.
  if (ProbeIsTheRun(slice, budget)) {
    times.push_back(slice.probeSeconds);
    spent = slice.probeSeconds;
    m.count = slice.probeCount;
  }
  for (int round = 0;
       round < std::max(1, budget.reps) && (times.empty() || spent <= budget.capSeconds); ++round) {
    const auto t0 = Clock::now();
    m.count = engine.CountAll(m.failure);
    const double t = engine.SearchSeconds(Seconds(t0, Clock::now()));
    // A negative count means the engine gave no answer; the time of such a run is not recorded.
    if (m.count < 0) break;
    times.push_back(t);
    spent += t;
  }
  m.executor = engine.Executor();
  if (m.count < 0) return m;
  m.ok = true;
  // Scales in proportion to size whatever the exponent: 0.5 s on 1 MiB of 16 MiB becomes 8 s. For
  // a cost that grows faster, projectedSeconds holds the estimate that follows the exponent.
  m.seconds = Median(times) * static_cast<double>(hay.size()) / static_cast<double>(slice.size);
  if (slice.size < hay.size()) {
    m.slice = slice.size;
    m.exponent = slice.exponent;
    m.projectedSeconds = slice.projectedSeconds;
  }
  return m;
}

namespace {

// The child's answer as lines of "key value"; strings lose their line breaks on the way.
std::string Encode(const Measure& m) {
  // A line break inside a value would start a line that Decode takes for another key.
  auto flat = [](std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
  };
  std::ostringstream out;
  // 17 significant digits bring a double back unchanged from its text.
  out.precision(17);
  out << "ok " << m.ok << "\nseconds " << m.seconds << "\ncount " << m.count << "\nslice "
      << m.slice << "\nexponent " << m.exponent << "\nprojected " << m.projectedSeconds << "\ncell "
      << flat(m.failure.cell) << "\ndetail " << flat(m.failure.detail) << "\nexecutor "
      << flat(m.executor) << "\n";
  return out.str();
}

// The value is everything after the first space, so it may hold spaces or be empty. Unknown keys
// are skipped without being counted, and the nine fields must all be there: a key added to Encode
// needs a branch here and a new total.
bool Decode(const std::string& text, Measure& m) {
  std::istringstream in(text);
  std::string line;
  int fields = 0;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos) return false;
    const std::string key = line.substr(0, space), value = line.substr(space + 1);
    ++fields;
    if (key == "ok")
      m.ok = value == "1";
    else if (key == "seconds")
      m.seconds = std::atof(value.c_str());
    else if (key == "count")
      m.count = std::atoll(value.c_str());
    else if (key == "slice")
      m.slice = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "exponent")
      m.exponent = std::atof(value.c_str());
    else if (key == "projected")
      m.projectedSeconds = std::atof(value.c_str());
    else if (key == "cell")
      m.failure.cell = value;
    else if (key == "detail")
      m.failure.detail = value;
    else if (key == "executor")
      m.executor = value;
    else
      --fields;
  }
  return fields == 9;
}

std::string SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGABRT:
      return "SIGABRT";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGKILL:
      return "SIGKILL";
    case SIGILL:
      return "SIGILL";
    default:
      return "signal " + std::to_string(sig);
  }
}

}  // namespace

TChild StartInChild(Engine& engine, const std::string& pattern, const std::string& hay, bool limits,
                    const SlicePlan& plan, const Budget& budget, double timeoutSeconds) {
  TChild child;
  child.timeoutSeconds = timeoutSeconds;
  // The time runs from the start, not from FinishChild, so a child keeps using up its limit while
  // the caller waits for others.
  child.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(timeoutSeconds));
  int fds[2];
  if (pipe(fds) != 0) {
    child.failure = {"not run", "pipe failed"};
    return child;
  }
  // Text still buffered at the fork would exist in both processes and could be written twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    child.failure = {"not run", "fork failed"};
    return child;
  }
  if (pid == 0) {
    close(fds[0]);
    // A crash of the engine is expected here at times: no core file for it.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const std::string answer = Encode(MeasureAlone(engine, pattern, hay, limits, plan, budget));
    // A write to a pipe may take only part of the answer, so the rest is sent from where it
    // stopped.
    for (std::size_t done = 0; done < answer.size();) {
      const ssize_t n = write(fds[1], answer.data() + done, answer.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // Straight out: the parent's buffers and destructors are not the child's to run.
    _exit(0);
  }
  // The parent must give up its write end, or its reads would never see the end of the pipe once
  // the child is gone. Doing it here also keeps children forked later from inheriting it.
  close(fds[1]);
  child.pid = pid;
  child.fd = fds[0];
  return child;
}

Measure FinishChild(TChild& child) {
  Measure m;
  m.ran = true;
  if (child.pid < 0) {
    m.failure = child.failure;
    return m;
  }
  std::string text;
  bool timedOut = false;
  for (;;) {
    const double left = Seconds(Clock::now(), child.deadline);
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{child.fd, POLLIN, 0};
    // Rounded up, since a remainder of 0.4 ms cut to 0 would make poll return at once and the loop
    // spin until the deadline.
    const int r = poll(&p, 1, static_cast<int>(std::ceil(left * 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;  // the deadline is checked above
    char buf[4096];
    const ssize_t n = read(child.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(child.fd);
  // Must come before waitpid, which would otherwise wait for a search that may never end.
  if (timedOut) kill(child.pid, SIGKILL);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The process has been collected and its number may be reused; with -1 a second call returns
  // early instead of signalling a stranger.
  child.pid = -1;
  // Tested before the signal: the SIGKILL sent above would otherwise be reported as a crash of the
  // engine.
  if (timedOut) {
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.0f", child.timeoutSeconds);
    m.failure = {std::string("no answer in ") + secs + " s",
                 std::string("stopped after ") + secs + " s without an answer"};
    return m;
  }
  if (WIFSIGNALED(status)) {
    const std::string name = SignalName(WTERMSIG(status));
    m.failure = {"crash (" + name + ")", "the search died of " + name};
    return m;
  }
  if (!Decode(text, m)) m.failure = {"crash", "the child process ended without an answer"};
  return m;
}

Measure MeasureInChild(Engine& engine, const std::string& pattern, const std::string& hay,
                       bool limits, const SlicePlan& plan, const Budget& budget,
                       double timeoutSeconds) {
  TChild child = StartInChild(engine, pattern, hay, limits, plan, budget, timeoutSeconds);
  return FinishChild(child);
}

}  // namespace tvfbench
