# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -P embed_catalog.cmake
# Writes a C++ source whose function <name>() returns the input's bytes unchanged.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${input_name} by embed_catalog.cmake; do not edit.
#include \"infrastructure/localization/catalog_documents.hpp\"

namespace brinkel::localization {

namespace {

constexpr unsigned char document_bytes[] = {
${bytes}
};

} // namespace

std::string_view ${FUNCTION}()
{
    return {reinterpret_cast<char const*>(document_bytes), sizeof document_bytes};
}

} // namespace brinkel::localization
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
