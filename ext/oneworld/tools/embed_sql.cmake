# Writes OUT, a C file with one NUL-terminated string per file of FILES, named
# ow_sql_<basename> (metadata.sql -> ow_sql_metadata). FILES is '|'-separated.
string(REPLACE "|" ";" FILES "${FILES}")
set(text "/* Generated from the stand-in's SQL files; do not edit. */\n")
foreach(f ${FILES})
  get_filename_component(name ${f} NAME_WE)
  file(READ ${f} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND text "const char ow_sql_${name}[] = {${hex}0x00};\n")
endforeach()
file(WRITE ${OUT} "${text}")
