# Each library sees the headers of its own folder and of the libraries it links, nothing more.
#
# Every library gets an include folder of its own in the build tree holding one link, named by the
# library's path in the source tree, to its source folder. Linking a library hands its include folder on,
# so `#include "content/menu/X.h"` compiles only in targets that link content_menu (directly, or through a
# PUBLIC link of something they link). Includes stay written from the source root. Test binaries share the
# harnesses of every test folder, so each sees all of tests/.
function(tetradio_own_include_paths dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        tetradio_own_include_paths(${sub})
    endforeach()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
            set(scope PUBLIC)
        elseif(type STREQUAL "INTERFACE_LIBRARY")
            set(scope INTERFACE)
        elseif(type STREQUAL "EXECUTABLE")
            set(scope PRIVATE)
        else()
            continue()
        endif()
        set(own ${rel})
        if(type STREQUAL "EXECUTABLE" AND rel MATCHES "^tests/")
            set(own tests)
        endif()
        set(root ${CMAKE_BINARY_DIR}/include/${target})
        if(NOT EXISTS ${root}/${own})
            get_filename_component(parent ${root}/${own} DIRECTORY)
            file(MAKE_DIRECTORY ${parent})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${own} ${root}/${own} SYMBOLIC)
        endif()
        target_include_directories(${target} ${scope} ${root})
    endforeach()
endfunction()
