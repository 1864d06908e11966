# The layers of the tree, lowest first: a folder uses its own layer and those
# beneath it, and libviewkit from app/shell up. A folder outside the line names
# what it uses: folders, or single components ("folder/Name": the header, and a
# library built from that name alone). Every folder under app/ must be here.
set(PARLON_LAYERS corekit app/common app/device app/services app/shell app/pages)
set(PARLON_VIEWKIT_FROM app/shell)
set(PARLON_USES_viewkit corekit viewkit)
set(PARLON_USES_app/VirtualDevice corekit app/VirtualDevice app/common/DeviceId)
set(PARLON_USES_app/Launcher app/Launcher app/shell/UpdatePath)
set(PARLON_OUTSIDE_LINE viewkit app/VirtualDevice app/Launcher)

# The table's folder that holds `path` (relative to the source root); empty
# when none does. A folder inside a layer belongs to it (app/pages/settings).
function(parlon_layer_folder path result)
    set(found "")
    foreach(folder IN LISTS PARLON_LAYERS PARLON_OUTSIDE_LINE)
        if(path MATCHES "^${folder}/")
            set(found ${folder})
        endif()
    endforeach()
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

# Whether code in `folder` may use `path`: a header or a library's source,
# relative to the source root.
function(parlon_layer_allows folder path result)
    if(DEFINED PARLON_USES_${folder})
        set(uses ${PARLON_USES_${folder}})
    else()
        list(FIND PARLON_LAYERS ${folder} level)
        math(EXPR count "${level} + 1")
        list(SUBLIST PARLON_LAYERS 0 ${count} uses)
        list(FIND PARLON_LAYERS ${PARLON_VIEWKIT_FROM} viewkitLevel)
        if(level GREATER_EQUAL viewkitLevel)
            list(APPEND uses viewkit)
        endif()
    endif()
    parlon_layer_folder(${path} used)
    string(REGEX REPLACE "\\.[^./]*$" "" component ${path})
    if(used IN_LIST uses OR component IN_LIST uses)
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Fails the configuration when a library of a folder in the table links one
# that the folder may not use (a library of a folder outside the table, or one
# imported from the system, is not checked).
function(parlon_check_layer_links)
    foreach(folder IN LISTS PARLON_LAYERS PARLON_OUTSIDE_LINE)
        if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            continue()
        endif()
        get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(links ${target} LINK_LIBRARIES)
            foreach(link IN LISTS links)
                if(NOT TARGET ${link})
                    continue()
                endif()
                get_target_property(imported ${link} IMPORTED)
                if(imported)
                    continue()
                endif()
                # A library counts by its folder, or by its sources when they
                # are single components of another folder.
                get_target_property(linkFolder ${link} SOURCE_DIR)
                file(RELATIVE_PATH linkFolder ${PROJECT_SOURCE_DIR} ${linkFolder})
                parlon_layer_allows(${folder} ${linkFolder}/ allowed)
                if(NOT allowed)
                    set(allowed TRUE)
                    get_target_property(sources ${link} SOURCES)
                    foreach(source IN LISTS sources)
                        parlon_layer_allows(${folder} ${linkFolder}/${source} allowedSource)
                        if(NOT allowedSource)
                            set(allowed FALSE)
                        endif()
                    endforeach()
                endif()
                if(NOT allowed)
                    message(FATAL_ERROR "${target} in ${folder} links ${link} of ${linkFolder}, "
                                        "which its layer may not use (cmake/Layers.cmake)")
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()
