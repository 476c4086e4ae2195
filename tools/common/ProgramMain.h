// The outermost frame of the command-line programs: nothing leaves main as an exception.
#pragma once

#include <exception>
#include <iostream>
#include <new>
#include <string>

// A command line that cannot be carried out: the reason under the program's name, then the
// usage, on standard error; exit 2.
inline int UsageError(const char* name, const std::string& why, const char* usage) {
  std::cerr << name << ": " << why << "\n" << usage;
  return 2;
}

// Runs `run` and gives its exit status; an exception that gets this far is reported on one line
// under the program's name, with exit 2. Running out of memory is said as such: the text of
// std::bad_alloc would read like a fault of the program.
template <class Run>
int RunProgram(const char* name, Run&& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    std::cerr << name << ": out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << name << ": " << e.what() << "\n";
  }
  return 2;
}
