// One engine's cell of a row: how long its find-all takes (on a slice when the whole haystack
// would take too long), its count, or why it gave none; measured in this process or, for an
// engine that may crash or never finish, in a child process that cannot take the run down.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engines.h"

namespace tvfbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Budget {
  int reps;
  double capSeconds;  // repetitions of one cell stop once this much time has gone
};

double Median(std::vector<double> times);
// Median of up to `reps` runs of `run`; stops early once the cap is spent, after one run.
double MedianOf(const std::function<void()>& run, const Budget& budget);

struct Measure {
  bool ran = false;             // the engine was asked (selected, and the row is not left out)
  bool ok = false;              // it answered: count and seconds hold
  double seconds = 0;           // median, scaled to the whole haystack
  int64_t count = -1;           // over the whole haystack, or over its first `slice` bytes
  std::size_t slice = 0;        // nonzero: timed on the first `slice` bytes only
  double exponent = 1;          // how the slice probes' time grew with their size (1 = linear)
  double projectedSeconds = 0;  // one run over the whole haystack, from the probes
  bool countDiffers = false;    // it answered, but its count is not the row's
  Failure failure;              // why no count, when it ran and gave none
  std::string executor;         // which of the engine's executors answered, if it has several
};

// How much of the haystack an engine may be timed on.
struct SlicePlan {
  bool probe = true;                // false: the whole haystack (or `fixed` bytes), no probing
  std::size_t fixed = 0;            // with probe false and fixed nonzero: at most this many bytes
  double allowedSeconds = 10;       // a run projected to take longer is timed on a slice
  double probeSeconds = 0.25;       // probes grow until one takes this long...
  std::size_t probeMax = 1u << 20;  // ...or reaches this size
};

struct Slice {
  std::size_t size = 0;
  double exponent = 1;
  double projectedSeconds = 0;
  // The last probe. When it ran on the slice chosen and took longer than a cell's budget, it
  // stands as the cell's one run rather than being repeated.
  std::size_t probeSize = 0;
  double probeSeconds = 0;
  int64_t probeCount = -1;
};

// Whether the last probe of `slice` counts as the cell's run under `budget`.
inline bool ProbeIsTheRun(const Slice& slice, const Budget& budget) {
  return slice.probeSize == slice.size && slice.probeCount >= 0 &&
         slice.probeSeconds > budget.capSeconds;
}

// Probes of doubling size, from 16 KiB, tell how long a run over the whole haystack would take
// and whether the cost is linear: a find-all that does work proportional to the subject for
// every match is quadratic, and projecting it linearly would both hide that and choose a slice
// far too large. Probing from a small size keeps a very slow engine's probes short.
Slice PickSlice(Engine& engine, const std::string& hay, const SlicePlan& plan);

// One engine on its own: compile, slice, then up to `budget` runs. `limits` selects the
// library's own bounds (Engine::UseLibraryLimits).
Measure MeasureAlone(Engine& engine, const std::string& pattern, const std::string& hay,
                     bool limits, const SlicePlan& plan, const Budget& budget);

// The same in a child process. A child that has not answered after `timeoutSeconds` is
// killed and the cell says so; one that dies says by which signal.
Measure MeasureInChild(Engine& engine, const std::string& pattern, const std::string& hay,
                       bool limits, const SlicePlan& plan, const Budget& budget,
                       double timeoutSeconds);

// The same in two steps, so that several children can run at once where only their answers
// matter (the count check): StartInChild forks, FinishChild waits up to the deadline.
struct TChild {
  pid_t pid = -1;
  int fd = -1;
  double timeoutSeconds = 0;
  Clock::time_point deadline;
  Failure failure;  // why it did not start
};
TChild StartInChild(Engine& engine, const std::string& pattern, const std::string& hay, bool limits,
                    const SlicePlan& plan, const Budget& budget, double timeoutSeconds);
Measure FinishChild(TChild& child);

}  // namespace tvfbench
