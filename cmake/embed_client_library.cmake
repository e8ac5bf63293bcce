# Joins the client script library's parts (UTF-8 text, in name order) into a
# C++ source that holds the whole template as one UTF-16 literal.
# Arguments: -DOUT=file.cpp -DPARTS=a.lxt;b.lxt;...
set(_text "")
foreach(_part IN LISTS PARTS)
  file(READ "${_part}" _content)
  string(APPEND _text "${_content}")
  if(NOT _content MATCHES "\n$")
    string(APPEND _text "\n")
  endif()
endforeach()
string(FIND "${_text}" ")LXT\"" _clash)
if(NOT _clash EQUAL -1)
  message(FATAL_ERROR "the client script library may not contain )LXT\"")
endif()
file(WRITE "${OUT}.tmp"
  "// Generated from src/web/client/*.lxt: the client script library's text.\n"
  "extern const char16_t kClientScriptLibrarySource[];\n"
  "const char16_t kClientScriptLibrarySource[] = uR\"LXT(${_text})LXT\";\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
