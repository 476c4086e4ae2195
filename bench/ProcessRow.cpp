// Timing whole processes: fork, exec, wait4 for the exit and the child's own resource use.
#include "ProcessRow.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Measure.h"

namespace tvfbench {

// The wall time is the launcher's, from its fork to the return of wait4: what the user waits
// for, exec, loading, reading the file, searching and exiting.
TLaunched Launch(const std::string& launcher, const std::vector<std::string>& argv,
                 int timeoutSeconds) {
  TLaunched r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return r;
  }
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    // The same byte semantics for every tool, whatever the caller's locale, and the default
    // answer to a closed pipe (the runner ignores SIGPIPE for its Rust peer's sake).
    setenv("LC_ALL", "C", 1);
    signal(SIGPIPE, SIG_DFL);
    const std::string timeout = std::to_string(timeoutSeconds);
    std::vector<char*> args{const_cast<char*>(launcher.c_str())};
    if (timeoutSeconds > 0) {
      args.push_back(const_cast<char*>("--timeout"));
      args.push_back(const_cast<char*>(timeout.c_str()));
    }
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string tag = "tvf_bench_launch: ";
  const std::size_t at = text.rfind(tag);
  if (at == std::string::npos || (at > 0 && text[at - 1] != '\n')) return r;
  r.out = text.substr(0, at);
  if (std::sscanf(text.c_str() + at + tag.size(), "%lf %ld %d", &r.seconds, &r.peakKiB,
                  &r.exitCode) != 3)
    return r;
  r.timedOut = text.find(" timeout", at) != std::string::npos;
  r.started = true;
  return r;
}

namespace {

bool WriteFile(const std::string& path, const std::string& base, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t left = size; out && left > 0;) {
    const std::size_t n = std::min(left, base.size());
    out.write(base.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  return static_cast<bool>(out);
}

// One run of each command first, untimed, so that all find the file in the page cache; then
// rounds of one run each, so that a change in the machine's pace falls on all alike.
void TimeCommands(const std::string& launcher,
                  const std::vector<std::vector<std::string>>& commands, int runs,
                  std::vector<ProcessCell>& cells) {
  std::vector<std::vector<double>> times(commands.size());
  for (int round = -1; round < runs; ++round) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      ProcessCell& cell = cells[c];
      if (!cell.failure.empty()) continue;
      const TLaunched r = Launch(launcher, commands[c]);
      // Each prints the count; grep's and ripgrep's exit code is 1 when it is 0, tvregex's 0.
      if (!r.started || (r.exitCode != 0 && r.exitCode != 1) || r.out != "0\n") {
        std::string out = r.out.substr(0, r.out.find('\n'));
        cell.failure = !r.started          ? "could not start"
                       : r.exitCode == 127 ? "not found"
                       : r.exitCode < 0    ? "died of signal " + std::to_string(-r.exitCode)
                                           : "exit " + std::to_string(r.exitCode) + ": " + out;
        continue;
      }
      if (round < 0) continue;
      times[c].push_back(r.seconds);
      cell.peakKiB = std::max(cell.peakKiB, r.peakKiB);
    }
  }
  for (std::size_t c = 0; c < commands.size(); ++c) {
    ProcessCell& cell = cells[c];
    cell.ok = cell.failure.empty() && !times[c].empty();
    cell.seconds = Median(times[c]);
  }
}

}  // namespace

ProcessRowResult MeasureProcessRow(const std::string& launcher, const std::string& tvregex,
                                   const std::string& english, const std::string& workDir,
                                   std::size_t size, int runs) {
  ProcessRowResult result;
  if (tvregex.empty() || access(tvregex.c_str(), X_OK) != 0) {
    result.note = "The whole-process rows were not run: tvregex was not built.";
    return result;
  }
  if (access(launcher.c_str(), X_OK) != 0) {
    result.note = "The whole-process rows were not run: tvf_bench_launch was not built.";
    return result;
  }
  // Patterns the book never matches, so that every tool reads the whole file and counts 0:
  // a literal and a regular expression.
  const std::vector<std::string> patterns = {"Moriarty", "\\w+\\s+Moriarty"};
  result.runs = runs;
  const std::string file = workDir + "/process-row-" + std::to_string(getpid()) + ".txt";
  if (!WriteFile(file, english, size)) {
    std::remove(file.c_str());
    result.note = "The whole-process rows were not run: cannot write " + file + ".";
    return result;
  }
  result.fileSize = size;
  for (const std::string& pattern : patterns) {
    // grep and ripgrep count lines, tvregex matches: with no match all say 0. ripgrep prints
    // nothing for a file without a match unless asked to.
    const std::vector<std::vector<std::string>> commands = {
        {tvregex, "count", pattern, file},
        {"grep", "-Ec", pattern, file},
        {"rg", "-c", "--include-zero", pattern, file}};
    ProcessSearch search;
    search.pattern = pattern;
    search.cells.resize(commands.size());
    search.cells[0].command = "tvregex count PATTERN FILE";
    search.cells[1].command = "grep -Ec PATTERN FILE";
    search.cells[2].command = "rg -c --include-zero PATTERN FILE";
    TimeCommands(launcher, commands, runs, search.cells);
    result.searches.push_back(std::move(search));
  }
  std::remove(file.c_str());
  result.ran = true;
  return result;
}

}  // namespace tvfbench
