// libFuzzer target: any bytes compiled as a pattern under any modifiers.
//
// Input: byte 0 holds the modifier bits (i r s g m x from bit 0 up; bit 6 switches the
// paired line separator off); the rest is the pattern, NULs included.
#include <cstring>
#include <string>

#include "FuzzSupport.h"

using namespace tregex;

using tvf_fuzz::Fault;

namespace {

struct Outcome {
  bool compiled = false;
  int32_t code = 0;
  int32_t position = 0;
  std::string message;
  std::string program;
};

Outcome CompileOnce(const std::string& pattern, uint8_t settings) {
  Outcome out;
  TRegex re;
  tvf_fuzz::ApplyModifierByte(re, settings);
  if (settings & 0x40) re.SetLinePairedSeparator("");
  re.SetExpression(pattern);
  try {
    re.Compile();
    out.compiled = true;
  } catch (const ERegex& e) {
    tvf_fuzz::CheckErrorShape(e, tvf_fuzz::LengthToNul(pattern));
    if (re.LastError() != e.code) Fault("lastError differs from the raised code", e.what());
    if (re.ProgramSize() != 0 || TRegexTestAccess::ProgramBytes(re) != nullptr)
      Fault("a failed compilation left a program", e.what());
    out.code = e.code;
    out.position = e.patternPosition;
    out.message = e.what();
  }
  if (re.ErrorPosition() != 0) Fault("ErrorPosition is not 0 after compiling");
  if (out.compiled) {
    const uint8_t* bytes = TRegexTestAccess::ProgramBytes(re);
    const int32_t size = re.ProgramSize();
    if (bytes == nullptr || size < 2) Fault("compiled without a program");
    if (bytes[0] != 216) Fault("program does not begin with its magic byte");
    out.program.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    // The start analysis must describe the program just built; reading it walks the program.
    if (TRegexTestAccess::MustLiteral(re).size() > static_cast<std::size_t>(size))
      Fault("mustLiteral longer than the program");
    if (re.Modifiers() != (settings & 0x3Fu)) Fault("modifier word differs from what was set");
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const uint8_t settings = data[0];
  const std::string pattern(reinterpret_cast<const char*>(data + 1), size - 1);

  const Outcome first = CompileOnce(pattern, settings);
  if (!first.compiled) {
    if (first.code == 1003) {
      if (tvf_fuzz::LengthToNul(pattern) != 0) Fault("1003 for a non-empty pattern", first.message);
    } else if (!tvf_fuzz::IsPatternCode(first.code)) {
      Fault("compilation raised a code no pattern may cause", first.message);
    }
  }
  // Every decision of the compiler depends on the pattern and the settings alone, so a second
  // object must come to the same program, or to the same error at the same place.
  const Outcome second = CompileOnce(pattern, settings);
  if (first.compiled != second.compiled || first.code != second.code ||
      first.position != second.position || first.program != second.program)
    Fault("two compilations of one pattern differ", first.message + " / " + second.message);
  return 0;
}
