// tvf_bench_launch: runs one command and reports its wall time, peak resident memory and exit.
//
// A process forked from the benchmark carries the benchmark's memory until it execs, and Linux
// counts that in the process's peak resident set; forked from this small program instead, the
// command's peak is its own. The report is the last line of standard output, after whatever
// the command printed there or on standard error:
//   tvf_bench_launch: SECONDS PEAK_KIB EXIT   (EXIT negative: the signal that ended it)
// With --timeout SECONDS first, a command still running then is killed, and the line ends in
// " timeout".
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

volatile sig_atomic_t timedOut = 0;
volatile pid_t child = 0;

void OnAlarm(int) {
  timedOut = 1;
  if (child > 0) kill(child, SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  unsigned timeout = 0;
  if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
    timeout = static_cast<unsigned>(std::atoi(argv[2]));
    first = 3;
  }
  if (argc <= first) {
    fprintf(stderr, "usage: tvf_bench_launch [--timeout SECONDS] COMMAND [ARG...]\n");
    return 2;
  }
  fflush(stdout);
  timespec t0{}, t1{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  const pid_t pid = fork();
  if (pid < 0) {
    perror("tvf_bench_launch: fork");
    return 2;
  }
  if (pid == 0) {
    dup2(1, 2);
    execvp(argv[first], argv + first);
    _exit(127);
  }
  if (timeout) {
    child = pid;
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    sigaction(SIGALRM, &action, nullptr);
    alarm(timeout);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  const double seconds = static_cast<double>(t1.tv_sec - t0.tv_sec) +
                         static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-9;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  printf("tvf_bench_launch: %.9f %ld %d%s\n", seconds, usage.ru_maxrss, code,
         timedOut ? " timeout" : "");
  return 0;
}
