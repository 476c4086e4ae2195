# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P EmbedText.cmake
# Writes a C++ source that holds INPUT's bytes exactly (CR LF and bytes above 127 included),
# followed by a NUL, as `extern const char SYMBOLText[]` and their count (without the NUL) as
# `extern const std::size_t SYMBOLSize`. Bytes, not a raw string literal: no delimiter can
# clash with the text, and no line end is rewritten on the way.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; edit that file instead.\n#include <cstddef>\n"
  "extern const char ${SYMBOL}Text[] = {${bytes}'\\0'};\n"
  "extern const std::size_t ${SYMBOL}Size = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
