// Layout of message-box text.
#include "TermLayout.h"

#include <algorithm>

namespace tvterm {

std::vector<std::string> WrapMessage(const std::string& text, std::size_t width) {
  width = std::max<std::size_t>(width, 1);
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    std::size_t lf = text.find('\n', from);
    std::string line = text.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (line.size() > width) {
      // The search includes index width, so a word that exactly fills the line stays whole: "hello
      // world" at 5 finds the blank at 5 and gives "hello" and "world". A blank at 0 is refused,
      // since cutting there would add an empty line.
      std::size_t blank = line.rfind(' ', width);
      std::size_t cut = blank != std::string::npos && blank > 0 ? blank : width;
      lines.push_back(line.substr(0, cut));
      std::size_t next = cut;
      while (next < line.size() && line[next] == ' ') ++next;
      line.erase(0, next);
    }
    // Pushed even when empty, so empty text still gives one line.
    lines.push_back(line);
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  return lines;
}

}  // namespace tvterm
