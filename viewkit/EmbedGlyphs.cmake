# Writes OUTPUT, a C++ source holding each PNG of INPUTS as the byte array
# Image_<name>_Data and its length Image_<name>_Size in namespace viewkit.
set(text "// Generated from viewkit/glyphs at build time.\n#include <viewkit/GlyphData.h>\n\nnamespace viewkit {\n")
foreach(input IN LISTS INPUTS)
    get_filename_component(name "${input}" NAME_WE)
    file(READ "${input}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR count "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND text "const unsigned char Image_${name}_Data[] = {${bytes}};\n")
    string(APPEND text "const size_t Image_${name}_Size = ${count};\n")
endforeach()
string(APPEND text "} // namespace viewkit\n")
file(WRITE "${OUTPUT}" "${text}")
