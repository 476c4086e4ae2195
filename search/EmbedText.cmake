# cmake -DIN=file -DOUT=file.cpp -DSYMBOL=name -P EmbedText.cmake: writes a C++ source defining
# `extern const char SYMBOL[]` with the file's text, so that the library carries it.
file(READ ${IN} text)
string(FIND "${text}" ")tvfembed\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter")
endif()
file(WRITE ${OUT}.tmp "// Generated from ${IN}; edit that file instead.\nextern const char ${SYMBOL}[];\nconst char ${SYMBOL}[] = R\"tvfembed(${text})tvfembed\";\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
