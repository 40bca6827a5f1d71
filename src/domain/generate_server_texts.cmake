# cmake -DCATALOG=<ko.json> -DKEYS=<keys.json> -DOUTPUT=<header> -P generate_server_texts.cmake
# The Korean texts that the back end puts into payloads, taken from the catalog that the
# front end matches them against, so that the two can never drift apart.
file(READ "${CATALOG}" catalog)
file(READ "${KEYS}" key_list)
string(JSON key_count LENGTH "${key_list}")
math(EXPR last "${key_count} - 1")
set(keys "")
foreach(index RANGE ${last})
  string(JSON key GET "${key_list}" ${index})
  list(APPEND keys "${key}")
endforeach()
set(body "")
foreach(key IN LISTS keys)
  string(JSON text ERROR_VARIABLE missing GET "${catalog}" "${key}")
  if(missing)
    message(FATAL_ERROR "${KEYS}: ${key} is not in ${CATALOG}")
  endif()
  if(text MATCHES "\\)brinkel\"")
    message(FATAL_ERROR "${key}: the text ends the raw string")
  endif()
  string(REGEX REPLACE "^common\\.message\\." "" name "${key}")
  string(REPLACE "." "_" name "${name}")
  string(REGEX REPLACE "([A-Z])" "_\\1" name "${name}")
  string(TOLOWER "${name}" name)
  string(APPEND body "// ${key}\ninline constexpr std::string_view ${name} = R\"brinkel(${text})brinkel\";\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the Korean catalog by generate_server_texts.cmake; do not edit.
#pragma once

#include <string_view>

namespace brinkel::server_text {

${body}
} // namespace brinkel::server_text
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
