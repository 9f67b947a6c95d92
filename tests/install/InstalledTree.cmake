# Installs the build into a fresh DESTDIR under /usr, moves the tree elsewhere and runs the installed
# executable headless from there on a fresh home: it must find its book beside itself, never in the
# build folder, and leave the installed files as they were. Then the desktop files are validated and a
# missing or broken installed book must be named, not crash.
# Needs BUILD_DIR, WORK, VERSION, APP_ID, MAN_PAGE and SCENARIO.
# check("<if() condition>" message): the condition is written as it would be inside if().
macro(check condition message)
    cmake_language(EVAL CODE "if(NOT (${condition}))\n message(FATAL_ERROR [==[${message}]==])\nendif()")
endmacro()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK}/destdir
    ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
check("status EQUAL 0" "cmake --install failed: ${errors}")
# Somewhere the install never named: nothing may lead back to the DESTDIR or the build folder.
file(RENAME ${WORK}/destdir ${WORK}/moved)
set(usr ${WORK}/moved/usr)
set(exe ${usr}/bin/tetradio)

# --- what lands where ---
set(expected
    bin/tetradio share/tetradio/book.json share/tetradio/content/Assets/bookmenu share/tetradio/subs
    share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml)
if(MAN_PAGE)
    list(APPEND expected share/man/man1/tetradio.1.gz)
endif()
foreach(path ${expected})
    check("EXISTS ${usr}/${path}" "not installed: usr/${path}")
endforeach()
foreach(size 16 24 32 48 64 128 256)
    set(icon ${usr}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
    check("EXISTS ${icon}" "not installed: the ${size}x${size} icon")
    # A PNG's width and height are the two words after its IHDR tag.
    file(READ ${icon} header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 w)
    string(SUBSTRING "${header}" 8 8 h)
    math(EXPR w "0x${w}")
    math(EXPR h "0x${h}")
    check("w EQUAL size AND h EQUAL size" "the ${size}x${size} icon is ${w}x${h}")
endforeach()
file(STRINGS ${exe} build_paths REGEX "${BUILD_DIR}/")
check("NOT build_paths" "the installed executable names the build folder: ${build_paths}")

# --- the version the package carries ---
execute_process(COMMAND ${exe} --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
check("status EQUAL 0 AND version STREQUAL \"tetradio ${VERSION}\n\"" "tetradio --version said: ${version}")

# --- the installed program on its own book, from a fresh home ---
function(run_installed out_var status_var)
    set(home ${WORK}/home)
    file(REMOVE_RECURSE ${home})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${home}/config
        XDG_DATA_HOME=${home}/data XDG_STATE_HOME=${home}/state SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
        --unset=DISPLAY --unset=WAYLAND_DISPLAY ${exe} ${ARGN}
        WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out
        TIMEOUT 60)
    set(${out_var} "${out}" PARENT_SCOPE)
    set(${status_var} "${status}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE before LIST_DIRECTORIES true ${WORK}/moved/*)
file(SHA256 ${usr}/share/tetradio/content/Assets/bookmenu assets_before)
run_installed(out status --scenario ${SCENARIO} --out ${WORK}/screens)
check("status EQUAL 0" "the installed tetradio did not reach the book menu (${status}):\n${out}")
check("EXISTS ${WORK}/screens/bookmenu.png" "no screenshot of the book menu")
string(FIND "${out}" "${usr}/share/tetradio/content" installed_at)
check("installed_at GREATER -1" "the book was not read from the installed tree:\n${out}")
# The build keeps its packed book beside its executable and in book-out.
string(FIND "${out}" "${BUILD_DIR}/app/" build_at)
string(FIND "${out}" "${BUILD_DIR}/book-out/" book_out_at)
check("build_at EQUAL -1 AND book_out_at EQUAL -1" "the installed tetradio used the build folder:\n${out}")
# A learner cannot write to an installed tree: the run must not have needed to.
file(GLOB_RECURSE after LIST_DIRECTORIES true ${WORK}/moved/*)
file(SHA256 ${usr}/share/tetradio/content/Assets/bookmenu assets_after)
check("before STREQUAL after AND assets_before STREQUAL assets_after" "the run changed the installed tree")

# --- the desktop entry and the metadata, as a software centre reads them ---
execute_process(COMMAND desktop-file-validate ${usr}/share/applications/${APP_ID}.desktop
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
check("status EQUAL 0 AND out STREQUAL \"\"" "desktop-file-validate: ${out}")
execute_process(COMMAND appstreamcli validate --no-net --explain ${usr}/share/metainfo/${APP_ID}.metainfo.xml
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
check("status EQUAL 0" "appstreamcli validate: ${out}")
file(READ ${usr}/share/metainfo/${APP_ID}.metainfo.xml metainfo)
string(FIND "${metainfo}" "<release version=\"${VERSION}\"" release_at)
check("release_at GREATER -1" "the metadata has no release ${VERSION}")

# --- a damaged installation is named, not a crash ---
file(WRITE ${usr}/share/tetradio/book.json "{\"BOOK_TITLE\": \"Tetradio")
run_installed(out status --headless --out ${WORK}/broken)
check("status EQUAL 2" "a truncated book.json ended with ${status}:\n${out}")
string(FIND "${out}" "the sample book cannot be opened: ${usr}/share/tetradio/book.json" named)
check("named GREATER -1" "a truncated book.json was not named:\n${out}")
file(REMOVE_RECURSE ${usr}/share/tetradio)
run_installed(out status --headless --out ${WORK}/broken)
check("status EQUAL 2" "a missing sample book ended with ${status}:\n${out}")
string(FIND "${out}" "an installed tetradio keeps it in ${usr}/share/tetradio;" named)
check("named GREATER -1" "a missing sample book was not named:\n${out}")
file(REMOVE_RECURSE ${WORK})
