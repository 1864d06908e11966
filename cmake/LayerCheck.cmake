# The layer check: every build fails when a library reaches above its layer
# (cmake/Layers.cmake). It runs after the libraries and programs of the layers
# are built and reads what the build really did, every generator expression
# evaluated and every path taken where it leads (cmake/LayerCheck.py says how):
#   - CMake's file API: every target, its sources, include folders and link
#     line, and for each library what a program that links it links; and the
#     files CMake read as it configured, among them configure_file's
#     templates;
#   - the links each target wrote, to name the one that reaches up;
#   - what each compile read: Ninja's log, or with Unix Makefiles the
#     dependency file each compile wrote beside its object;
#   - the C and C++ text of the files those compiles read, as the
#     preprocessor reads it, for the #include that reached up.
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

# The links `target` wrote, as written, added to the JSON object in the
# variable named `linksVariable`.
function(parlon_written_links target linksVariable)
    set(items "")
    foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INTERFACE_LINK_LIBRARIES_DIRECT
            LINK_OPTIONS INTERFACE_LINK_OPTIONS STATIC_LIBRARY_OPTIONS)
        get_target_property(values ${target} ${property})
        if(values)
            list(APPEND items ${values})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES items)
    set(array "[]")
    foreach(item IN LISTS items)
        string(REPLACE "\\" "\\\\" item "${item}")
        string(REPLACE "\"" "\\\"" item "${item}")
        string(JSON length LENGTH "${array}")
        string(JSON array SET "${array}" ${length} "\"${item}\"")
    endforeach()
    string(JSON links SET "${${linksVariable}}" ${target} "${array}")
    set(${linksVariable} "${links}" PARENT_SCOPE)
endfunction()

function(parlon_layer_check)
    if(NOT CMAKE_GENERATOR MATCHES "^(Ninja|Unix Makefiles)$")
        message(FATAL_ERROR "The layer check reads what each compile read from Ninja's log or from the "
            "compilers' dependency files of Unix Makefiles: configure with -G Ninja or -G \"Unix Makefiles\"")
    endif()
    set(folder ${CMAKE_BINARY_DIR}/layers)

    # CMake reads its file API queries before it configures: on a new tree the
    # query appears after the glob, which makes the build run CMake once more
    # before it begins, and that run answers the query.
    set(queries ${CMAKE_BINARY_DIR}/.cmake/api/v1/query/client-parlon)
    file(GLOB asked CONFIGURE_DEPENDS ${queries}/*)
    file(WRITE ${queries}/codemodel-v2 "")
    file(WRITE ${queries}/cmakeFiles-v1 "")

    # What the check waits for, the links each of them wrote, and a probe for
    # each library of them and each library they link: an unbuilt program
    # that links it, so that the file API gives the link line of a program
    # that links the library.
    parlon_build_folders(${PROJECT_SOURCE_DIR} buildFolders)
    set(waitFor "")
    set(builtFiles "")
    set(links "{}")
    set(libraries "")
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
            parlon_written_links(${target} links)
            foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES INTERFACE_LINK_LIBRARIES_DIRECT)
                get_target_property(linked ${target} ${property})
                if(linked)
                    list(APPEND libraries ${linked})
                endif()
            endforeach()
            list(APPEND libraries ${target})
        endforeach()
    endforeach()
    set(probes "{}")
    file(WRITE ${folder}/probe.cpp "")
    list(REMOVE_DUPLICATES libraries)
    foreach(library IN LISTS libraries)
        if(NOT TARGET ${library})
            continue()
        endif()
        get_target_property(type ${library} TYPE)
        get_target_property(imported ${library} IMPORTED)
        get_target_property(aliased ${library} ALIASED_TARGET)
        if(imported OR aliased OR NOT type MATCHES "^(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$")
            continue()
        endif()
        add_executable(layer_check.${library} EXCLUDE_FROM_ALL ${folder}/probe.cpp)
        target_link_libraries(layer_check.${library} PRIVATE ${library})
        string(JSON probes SET "${probes}" layer_check.${library} "\"${library}\"")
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
    string(JSON config SET "${config}" links "${links}")
    set(keys source build stamp target generator)
    set(values ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${folder}/checked layer_check ${CMAKE_GENERATOR})
    foreach(key value IN ZIP_LISTS keys values)
        string(JSON config SET "${config}" ${key} "\"${value}\"")
    endforeach()
    file(WRITE ${folder}/config.json "${config}\n")

    # -B: the check's modules are compiled nowhere, the source tree least.
    add_custom_command(OUTPUT ${folder}/checked
        COMMAND ${PARLON_PYTHON} -B ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerCheck.py ${folder}/config.json
        # The file API's answer changes with every run of CMake.
        DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerCheck.py
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerCheckIncludes.py
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerCheckOrigins.py
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerCheckPlaces.py
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerCheckRecords.py
            ${CMAKE_BINARY_DIR}/.cmake/api/v1/reply ${builtFiles}
        COMMENT "Checking that no library reaches up"
        VERBATIM)
    add_custom_target(layer_check ALL DEPENDS ${folder}/checked)
    if(waitFor)
        add_dependencies(layer_check ${waitFor})
    endif()
endfunction()
