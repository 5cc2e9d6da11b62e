# Project-wide compile settings and the helpers every target uses.

set(OSVARA_DEFINITIONS
    QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH QT_USE_QSTRINGBUILDER QT_DISABLE_DEPRECATED_BEFORE=0x060400)

# Applies the project's definitions and warnings to a target.
function(osvara_target_defaults target)
    cmake_parse_arguments(ARG "NO_SHADOW" "" "" ${ARGN})
    target_compile_definitions(${target} PRIVATE ${OSVARA_DEFINITIONS})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(NOT ARG_NO_SHADOW)
        target_compile_options(${target} PRIVATE -Wshadow)
    endif()
    if(OSVARA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/app>)
endfunction()

# osvara_add_library(<target> SOURCES ... LIBS ...): a static C++ library without a QML module.
function(osvara_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    qt_add_library(${target} STATIC ${ARG_SOURCES})
    osvara_target_defaults(${target})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    # The QML modules that link it see its gadgets and objects (QML_FOREIGN, typed properties).
    qt_extract_metatypes(${target})
endfunction()

# osvara_add_qml_module(<target> URI <uri> SOURCES ... QML_FILES ... RESOURCES ... LIBS ...
# [DEPENDENCIES ...]): a static library with a QML module under the /qt/qml resource prefix.
# DEPENDENCIES names the modules whose types its C++ types use, so qmllint sees them.
function(osvara_add_qml_module target)
    cmake_parse_arguments(ARG "" "URI" "SOURCES;QML_FILES;RESOURCES;LIBS;IMPORTS;DEPENDENCIES" ${ARGN})
    qt_add_library(${target} STATIC)
    string(REPLACE "." "/" uri_path "${ARG_URI}")
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${uri_path}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        SOURCES ${ARG_SOURCES}
        QML_FILES ${ARG_QML_FILES}
        RESOURCES ${ARG_RESOURCES}
        IMPORTS ${ARG_IMPORTS}
        # Value types such as QColor in its C++ types are QtQuick's.
        DEPENDENCIES QtQuick ${ARG_DEPENDENCIES}
        NO_PLUGIN_OPTIONAL)
    osvara_target_defaults(${target})
    # The QML cache's generated functions shadow their own parameters (nested lambdas over one
    # `aotContext`), so its sources compile in an object library of their own without -Wshadow,
    # batched apart from the module's own sources, which keep it; its objects stay in the module's
    # archive, so an executable that also links a shared library holding them takes one copy.
    get_target_property(module_sources ${target} SOURCES)
    set(cache_sources ${module_sources})
    list(FILTER cache_sources INCLUDE REGEX "/\\.rcc/qmlcache/")
    if(cache_sources)
        list(REMOVE_ITEM module_sources ${cache_sources})
        set_property(TARGET ${target} PROPERTY SOURCES ${module_sources})
        add_library(${target}_qmlunits OBJECT ${cache_sources})
        osvara_target_defaults(${target}_qmlunits NO_SHADOW)
        target_link_libraries(${target}_qmlunits PRIVATE Qt6::Qml)
        # Their cost is mostly the headers they share: sixteen to a batch take a quarter less than eight.
        set_target_properties(${target}_qmlunits PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
            UNITY_BUILD_BATCH_SIZE 16)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_qmlunits>)
    endif()
    # moc's calls name their parameter `_id`, which shadows a member of that name.
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        APPEND PROPERTY COMPILE_OPTIONS -Wno-shadow)
    # The generated type registrations include a header by its file name alone, so the folder of
    # each header in a sub-folder is searched too; our own sources use the one include root.
    set(header_dirs)
    foreach(src IN LISTS ARG_SOURCES)
        if(src MATCHES "^(.+)/[^/]+\\.h$")
            list(APPEND header_dirs ${CMAKE_CURRENT_SOURCE_DIR}/${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES header_dirs)
    if(header_dirs)
        target_include_directories(${target} PRIVATE ${header_dirs})
    endif()
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    if(TARGET ${target}plugin)
        osvara_target_defaults(${target}plugin NO_SHADOW)
    endif()
endfunction()
