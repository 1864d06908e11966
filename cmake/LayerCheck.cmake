# The layer check: every build fails when a library reaches above its layer
# (cmake/Layers.cmake). It runs after the libraries and programs of the layers
# are built and reads what the build really did, every generator expression
# evaluated (cmake/LayerCheck.py says how):
#   - CMake's file API: every target, its sources, include folders and the
#     targets it links, and for each library what it passes on to those that
#     link it;
#   - Ninja's log of what each compile read;
#   - the text of every file under the layered folders.
# Include this early; call parlon_layer_check() at the end of the top
# CMakeLists.txt, when every target is defined. The target `layer_check` runs
# the check.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

if(NOT PARLON_PYTHON)
    find_program(python NAMES python3 REQUIRED NO_CACHE)
    # The interpreter itself, not a launcher that looks for it each time.
    execute_process(COMMAND ${python} -c "import sys; print(sys.executable, end='')"
        OUTPUT_VARIABLE python COMMAND_ERROR_IS_FATAL ANY)
    set(PARLON_PYTHON ${python} CACHE FILEPATH "The Python 3 interpreter that runs the layer check" FORCE)
endif()

# The folder and every folder beneath it that has its own CMakeLists.txt.
function(parlon_build_folders folder result)
    set(folders ${folder})
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        parlon_build_folders(${subfolder} below)
        list(APPEND folders ${below})
    endforeach()
    set(${result} "${folders}" PARENT_SCOPE)
endfunction()

# Whether the check waits for `target`: a target that compiles, defined in the
# top folder or a layered one, or naming a source in a layered folder. The
# check itself refuses a layered target it did not wait for.
function(parlon_layer_candidate target result)
    set(${result} FALSE PARENT_SCOPE)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        return()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    if(folder STREQUAL PROJECT_SOURCE_DIR)
        set(${result} TRUE PARENT_SCOPE)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
        set(sources "")
    endif()
    set(layerFolders ${PARLON_LAYERS} ${PARLON_OUTSIDE_LINE})
    list(TRANSFORM layerFolders PREPEND ${PROJECT_SOURCE_DIR}/)
    # Paths inside generator expressions count as well.
    string(REGEX REPLACE "[$<>,]+" ";" paths "${folder};${sources}")
    foreach(path IN LISTS paths)
        string(REGEX REPLACE "^.*:" "" path "${path}")
        if(NOT path)
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${folder} NORMALIZE)
        foreach(layerFolder IN LISTS layerFolders)
            cmake_path(IS_PREFIX layerFolder ${path} NORMALIZE inLayer)
            if(inLayer)
                set(${result} TRUE PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
endfunction()

function(parlon_layer_check)
    if(NOT CMAKE_GENERATOR STREQUAL "Ninja")
        message(FATAL_ERROR "The layer check reads Ninja's log of what each compile read: configure with -G Ninja")
    endif()
    set(folder ${CMAKE_BINARY_DIR}/layers)

    # CMake reads its file API queries before it configures: on a new tree the
    # query appears after the glob, which makes the build run CMake once more
    # before it begins, and that run answers the query.
    set(queries ${CMAKE_BINARY_DIR}/.cmake/api/v1/query/client-parlon)
    file(GLOB asked CONFIGURE_DEPENDS ${queries}/*)
    file(WRITE ${queries}/codemodel-v2 "")

    # What the check waits for, and a probe for each library of them: an
    # unbuilt library that links it, so that the file API names what the
    # library passes on to those that link it.
    parlon_build_folders(${PROJECT_SOURCE_DIR} buildFolders)
    set(waitFor "")
    set(builtFiles "")
    set(probes "{}")
    file(WRITE ${folder}/probe.cpp "")
    foreach(buildFolder IN LISTS buildFolders)
        get_property(targets DIRECTORY ${buildFolder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            parlon_layer_candidate(${target} candidate)
            if(NOT candidate)
                continue()
            endif()
            list(APPEND waitFor ${target})
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "OBJECT_LIBRARY")
                list(APPEND builtFiles $<TARGET_OBJECTS:${target}>)
            else()
                list(APPEND builtFiles $<TARGET_FILE:${target}>)
            endif()
            if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
                add_library(layer_check.${target} STATIC EXCLUDE_FROM_ALL ${folder}/probe.cpp)
                target_link_libraries(layer_check.${target} PRIVATE ${target})
                string(JSON probes SET "${probes}" layer_check.${target} "\"${target}\"")
            endif()
        endforeach()
    endforeach()

    set(config "{}")
    foreach(key IN ITEMS PARLON_LAYERS PARLON_VIEWKIT_FROM PARLON_OUTSIDE_LINE)
        list(JOIN ${key} "\", \"" items)
        string(JSON config SET "${config}" ${key} "[\"${items}\"]")
    endforeach()
    set(uses "{}")
    foreach(outside IN LISTS PARLON_OUTSIDE_LINE)
        list(JOIN PARLON_USES_${outside} "\", \"" items)
        string(JSON uses SET "${uses}" ${outside} "[\"${items}\"]")
    endforeach()
    string(JSON config SET "${config}" PARLON_USES "${uses}")
    string(JSON config SET "${config}" probes "${probes}")
    set(keys source build stamp target)
    set(values ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${folder}/checked layer_check)
    foreach(key value IN ZIP_LISTS keys values)
        string(JSON config SET "${config}" ${key} "\"${value}\"")
    endforeach()
    file(WRITE ${folder}/config.json "${config}\n")

    set(tops ${PARLON_LAYERS} ${PARLON_OUTSIDE_LINE})
    list(TRANSFORM tops REPLACE "/.*" "")
    list(REMOVE_DUPLICATES tops)
    list(TRANSFORM tops PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE globs)
    list(TRANSFORM globs APPEND /*)
    file(GLOB_RECURSE layeredFiles CONFIGURE_DEPENDS ${globs})
    add_custom_command(OUTPUT ${folder}/checked
        COMMAND ${PARLON_PYTHON} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerCheck.py ${folder}/config.json
        # The file API's answer changes with every run of CMake.
        DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerCheck.py ${CMAKE_BINARY_DIR}/.cmake/api/v1/reply
            ${layeredFiles} ${builtFiles}
        COMMENT "Checking that no library reaches up"
        VERBATIM)
    add_custom_target(layer_check ALL DEPENDS ${folder}/checked)
    if(waitFor)
        add_dependencies(layer_check ${waitFor})
    endif()
endfunction()
