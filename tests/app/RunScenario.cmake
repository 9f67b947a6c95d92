# Runs the application headless through one scenario on a home of its own, made fresh for every run, so
# a scenario runs again (ctest --repeat) as it ran the first time.
# Needs HOME_DIR, APP, SCENARIO, OUT_DIR and WORK_DIR; WINDOW ("1280x720") is optional.
file(REMOVE_RECURSE ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(ENV{XDG_CONFIG_HOME} ${HOME_DIR}/config)
set(ENV{XDG_DATA_HOME} ${HOME_DIR}/data)
set(ENV{XDG_STATE_HOME} ${HOME_DIR}/state)
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
set(window_args)
if(WINDOW)
    set(window_args --window ${WINDOW})
endif()
execute_process(COMMAND ${APP} ${window_args} --scenario ${SCENARIO} --out ${OUT_DIR} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "tetradio --scenario ${SCENARIO} ended with ${status}")
endif()
