cmake_minimum_required(VERSION 3.25)

# Fails when a source under corekit/, viewkit/ or app/ includes a header that
# its layer may not use (cmake/Layers.cmake). Run by every build:
#   cmake -DSOURCE_DIR=<root> [-DSTAMP=<file touched on success>] -P LayerCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/corekit/* ${SOURCE_DIR}/viewkit/* ${SOURCE_DIR}/app/*)
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
    if(NOT file MATCHES "\\.(h|hpp|c|cpp|in)$")
        continue()
    endif()
    parlon_layer_folder(${file} folder)
    if(NOT folder)
        list(APPEND faults "${file}: its folder is in no layer")
        continue()
    endif()
    get_filename_component(fileFolder ${file} DIRECTORY)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
        # A quoted name is looked up beside the including file first. Either
        # way the path is normalised: "app/device/../shell/X.h" is the
        # shell's header.
        if(line MATCHES "include[ \t]*\"" AND EXISTS ${SOURCE_DIR}/${fileFolder}/${header})
            set(header "${fileFolder}/${header}")
        endif()
        cmake_path(SET header NORMALIZE "${header}")
        if(header MATCHES "^(corekit|viewkit|app)/")
            parlon_layer_fault(${folder} ${header} "${file} includes ${header}" faults)
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "A layer reaches up (see cmake/Layers.cmake):\n  ${text}")
endif()
if(STAMP)
    file(TOUCH ${STAMP})
endif()
