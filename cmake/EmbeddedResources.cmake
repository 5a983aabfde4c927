# harborline_embed_resources(<target> <folder>)
#
# Packs every file below <folder> into the resource table compiled into <target>.
# A folder named *.xlsx holds the parts of a workbook package unpacked: it is
# zipped at build time and embedded as one resource named after the folder
# ("BOM_Excel.xlsx" is "BOM_Excel_xlsx"); its parts are not resources of their own.
# The packer stops the build when two files map to the same resource name or hash.
function(harborline_embed_resources target folder)
    file(GLOB_RECURSE allFiles CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*")

    set(resourceFiles "")
    set(packageFolders "")
    foreach(file IN LISTS allFiles)
        if(file MATCHES "^(.*/[^/]+\\.xlsx)/")
            list(APPEND packageFolders "${CMAKE_MATCH_1}")
        elseif(NOT file MATCHES "/\\.[^/]*$")
            list(APPEND resourceFiles "${file}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES packageFolders)

    foreach(package IN LISTS packageFolders)
        harborline_zip_package("${package}" packageFile)
        list(APPEND resourceFiles "${packageFile}")
    endforeach()
    list(SORT resourceFiles)

    set(generated "${CMAKE_CURRENT_BINARY_DIR}/XEmbeddedResourceData.cpp")
    add_custom_command(
        OUTPUT "${generated}"
        COMMAND resource_packer "${generated}" ${resourceFiles}
        DEPENDS resource_packer ${resourceFiles}
        COMMENT "Packing embedded resources"
        VERBATIM)
    target_sources(${target} PRIVATE "${generated}")
endfunction()

# harborline_zip_package(<package folder> <output variable>)
#
# Adds the build step that zips every file of the folder (hidden ones such as
# "_rels/.rels" included, folders themselves not) under its "/" path inside the
# folder, deflated, each stamped 1980-01-01 so the archive depends on the
# content alone. Sets the output variable to the archive's path.
function(harborline_zip_package package outputVariable)
    get_filename_component(packageName "${package}" NAME)
    file(GLOB_RECURSE parts CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE "${package}" "${package}/*")
    list(SORT parts)
    set(archive "${CMAKE_CURRENT_BINARY_DIR}/packages/${packageName}")

    set(partPaths "")
    foreach(part IN LISTS parts)
        list(APPEND partPaths "${package}/${part}")
    endforeach()

    add_custom_command(
        OUTPUT "${archive}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/packages"
        COMMAND "${CMAKE_COMMAND}" -E tar cf "${archive}" --format=zip "--mtime=1980-01-01 00:00:00" -- ${parts}
        WORKING_DIRECTORY "${package}"
        DEPENDS ${partPaths}
        COMMENT "Zipping ${packageName}"
        VERBATIM)
    set(${outputVariable} "${archive}" PARENT_SCOPE)
endfunction()
