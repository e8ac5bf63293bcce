# Joins the client script library's parts (UTF-8 text, in name order) into a
# C++ source that holds the library in its stored form: UTF-16 text that
# begins with the byte-order mark, every line ending in CR LF. The array's
# terminating zero is not part of the library.
# Arguments: -DOUT=file.cpp -DPARTS=a.lxt;b.lxt;...
set(_text "")
foreach(_part IN LISTS PARTS)
  file(READ "${_part}" _content)
  # Parts saved with CR LF line ends are read as LF.
  string(REPLACE "\r" "" _content "${_content}")
  string(APPEND _text "${_content}")
  if(NOT _content MATCHES "\n$")
    string(APPEND _text "\n")
  endif()
endforeach()
string(FIND "${_text}" ")LXT\"" _clash)
if(NOT _clash EQUAL -1)
  message(FATAL_ERROR "the client script library may not contain )LXT\"")
endif()
# One raw literal per line, each followed by its CR LF.
string(REGEX REPLACE "\n$" "" _text "${_text}")
string(REPLACE "\n" ")LXT\" u\"\\r\\n\"\n    uR\"LXT(" _text "${_text}")
file(WRITE "${OUT}.tmp"
  "// Generated from src/web/client/*.lxt: the client script library's text.\n"
  "#include <cstddef>\n"
  "extern const char16_t kClientScriptLibrarySource[];\n"
  "extern const std::size_t kClientScriptLibrarySourceLength;\n"
  "const char16_t kClientScriptLibrarySource[] =\n"
  "    u\"\\uFEFF\"\n"
  "    uR\"LXT(${_text})LXT\" u\"\\r\\n\";\n"
  "const std::size_t kClientScriptLibrarySourceLength = sizeof kClientScriptLibrarySource / sizeof(char16_t) - 1;\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
