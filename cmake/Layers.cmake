# The layers of the tree, lowest first: a folder uses its own layer and those
# beneath it, and libviewkit from app/shell up. A folder outside the line names
# what it uses: folders, or single components ("folder/Name": the header, and a
# library built from that name alone). Every folder under app/ must be here.
# cmake/LayerCheck.cmake checks every build against this table.
set(PARLON_LAYERS corekit app/common app/device app/services app/shell app/pages app/ParlonApp)
set(PARLON_VIEWKIT_FROM app/shell)
set(PARLON_USES_viewkit corekit viewkit)
set(PARLON_USES_app/VirtualDevice corekit app/VirtualDevice app/common/DeviceId)
set(PARLON_USES_app/Launcher app/Launcher app/shell/UpdatePath)
set(PARLON_OUTSIDE_LINE viewkit app/VirtualDevice app/Launcher)
