// Finds every match of a pattern in a text with the installed TRegex and prints where each
// match and its groups lie (1-based), as a first program with the engine would.
//   consumer PATTERN TEXT
#include <tregex/Regex.h>
#include <tregex/TRegexVersion.h>

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: consumer PATTERN TEXT\n";
    return 2;
  }
  std::cout << "TRegex " << TREGEX_VERSION_STRING << "\n";
  tregex::TRegex re;
  try {
    re.SetExpression(argv[1]);
    re.SetInputString(argv[2]);
    int found = 0;
    for (int32_t from = 1; re.ExecPos(from); ++found) {
      std::cout << "match " << re.MatchPosition(0) << " " << re.MatchLength(0);
      for (int32_t n = 1; n < tregex::kGroupSlots; ++n)
        if (re.MatchPosition(n) > 0)
          std::cout << ", group " << n << " " << re.MatchPosition(n) << " " << re.MatchLength(n);
      std::cout << "\n";
      // After an empty match the next search starts one further on, or it finds it again.
      from = re.MatchPosition(0) + (re.MatchLength(0) > 0 ? re.MatchLength(0) : 1);
    }
    return found > 0 ? 0 : 1;
  } catch (const tregex::ERegex& e) {
    std::cerr << "error " << e.code << " at " << e.patternPosition << ": " << e.what() << "\n";
    return 2;
  }
}
