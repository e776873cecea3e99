# The browser platform: the same rules and picture as the desktop, compiled to
# WebAssembly, drawn with WebGL and driven by the page's script. Everything a
# browser needs ends up in ${CMAKE_BINARY_DIR}/www, ready for any static host.

set(ZELMUR_WEB_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web)
set(ZELMUR_WWW ${CMAKE_BINARY_DIR}/www)
file(MAKE_DIRECTORY ${ZELMUR_WWW})

# zelmur_copy_into(TARGET FOLDER FILE...): a target that keeps copies of the
# files in FOLDER, brought up to date when one of them changes.
function(zelmur_copy_into target folder)
  set(copies)
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${folder}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${folder}/${name}
                       DEPENDS ${file}
                       COMMENT "Copying ${name} into ${folder}")
    list(APPEND copies ${folder}/${name})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()

# Sized for the download (-Os) all the same, but inlined as clang itself
# inlines at -Os. At -Os emscripten turns clang's inlining off and leaves it to
# its own link step, which keeps small functions such as a vector's push_back
# as calls, and the browser hardly inlines WebAssembly either: a title frame
# took twice as long as natively.
function(zelmur_web_inline_as_clang)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -sINLINING_LIMIT=0)
  endforeach()
endfunction()
zelmur_web_inline_as_clang(zelmur_core zelmur_view)

# The picture through WebGL, apart so that a test page can draw with it.
add_library(zelmur_webgl STATIC
            ${ZELMUR_WEB_SOURCE}/webgl_canvas.cpp
            ${ZELMUR_WEB_SOURCE}/gl_programs.cpp
            ${ZELMUR_WEB_SOURCE}/draw_batch.cpp)
target_link_libraries(zelmur_webgl PUBLIC zelmur_view)
target_link_options(zelmur_webgl INTERFACE -lGL)

add_executable(zelmur_web
               ${ZELMUR_WEB_SOURCE}/page_exports.cpp
               ${ZELMUR_WEB_SOURCE}/web_session.cpp
               ${ZELMUR_WEB_SOURCE}/page_sounds.cpp
               ${ZELMUR_WEB_SOURCE}/page_score.cpp
               ${ZELMUR_WEB_SOURCE}/page_frames.cpp
               ${ZELMUR_WEB_SOURCE}/page_replays.cpp
               ${ZELMUR_WEB_SOURCE}/page_settings_screen.cpp
               ${ZELMUR_WEB_SOURCE}/page_session.cpp)
target_link_libraries(zelmur_web PRIVATE zelmur_webgl)
zelmur_web_inline_as_clang(zelmur_webgl zelmur_web)
set_target_properties(zelmur_web PROPERTIES
                      OUTPUT_NAME zelmur
                      SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${ZELMUR_WWW})
set(ZELMUR_WEB_EXPORTS
    _zelmur_launch _zelmur_press_key _zelmur_turn_wheel
    _zelmur_press_pointer _zelmur_move_pointer _zelmur_release_pointer
    _zelmur_state _zelmur_set_visible _zelmur_lose_context _zelmur_restore_context
    _zelmur_resize_picture _zelmur_pad_axis _zelmur_pad_button _zelmur_lose_pad
    _zelmur_set_muted _zelmur_set_title_words _zelmur_end_held
    _zelmur_watch _zelmur_replay_room _zelmur_read_replay _zelmur_check_replay
    _zelmur_replay_frames _zelmur_replay_checked_frames _zelmur_replay_error
    _zelmur_largest_replay _zelmur_offer_game_so_far _zelmur_rank_from
    _zelmur_settings_room _zelmur_settings_read _zelmur_settings_text _zelmur_settings_action_of
    _zelmur_settings_music _zelmur_settings_effects _zelmur_settings_open _zelmur_settings_is_open
    _zelmur_settings_key _zelmur_settings_press _zelmur_settings_move _zelmur_settings_volume
    _zelmur_settings_activate _zelmur_settings_back _zelmur_settings_take_changed)
list(JOIN ZELMUR_WEB_EXPORTS "," ZELMUR_WEB_EXPORT_LIST)
target_link_options(zelmur_web PRIVATE
    # A module the page imports and starts itself, with no main of its own.
    --no-entry
    -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createZelmur
    -sEXPORTED_FUNCTIONS=${ZELMUR_WEB_EXPORT_LIST}
    # The page writes a replay's bytes into the module's memory, and reads
    # why one was refused.
    -sEXPORTED_RUNTIME_METHODS=HEAPU8,UTF8ToString
    -sENVIRONMENT=web
    # The page's Content-Security-Policy allows no eval: none is generated.
    -sDYNAMIC_EXECUTION=0
    # The sounds are fetched by the page; the game reads no file.
    -sFILESYSTEM=0
    -sALLOW_MEMORY_GROWTH=1
    # The picture asks for no extension and checks no GL error at run time.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -sGL_TRACK_ERRORS=0)

# The page's script and the platform's scripts, bundled into one main.js: a
# cold load then waits for one script of the page's and the game's own
# zelmur.js (left apart, as the game's build makes it), not for a module
# graph fetched a step at a time. esbuild resolves the imports among copies
# kept side by side, as they sit in the page.
find_program(ZELMUR_ESBUILD NAMES esbuild REQUIRED)
set(ZELMUR_PAGE_SCRIPTS
    ${CMAKE_CURRENT_SOURCE_DIR}/web/main.js
    ${ZELMUR_WEB_SOURCE}/browser_game.js
    ${ZELMUR_WEB_SOURCE}/game_sounds.js
    ${ZELMUR_WEB_SOURCE}/page_input.js
    ${ZELMUR_WEB_SOURCE}/page_layout.js
    ${ZELMUR_WEB_SOURCE}/page_resolution.js
    ${ZELMUR_WEB_SOURCE}/page_pace.js
    ${ZELMUR_WEB_SOURCE}/page_fullscreen.js
    ${ZELMUR_WEB_SOURCE}/page_controls.js
    ${ZELMUR_WEB_SOURCE}/page_offline.js
    ${ZELMUR_WEB_SOURCE}/page_lifecycle.js
    ${ZELMUR_WEB_SOURCE}/page_context.js
    ${ZELMUR_WEB_SOURCE}/page_wake_lock.js
    ${ZELMUR_WEB_SOURCE}/page_storage.js
    ${ZELMUR_WEB_SOURCE}/page_best_score.js
    ${ZELMUR_WEB_SOURCE}/page_settings.js
    ${ZELMUR_WEB_SOURCE}/page_replay_link.js
    ${ZELMUR_WEB_SOURCE}/page_share.js
    ${ZELMUR_WEB_SOURCE}/page_announcer.js
    ${ZELMUR_WEB_SOURCE}/page_gamepads.js
    ${ZELMUR_WEB_SOURCE}/page_scores_api.js
    ${ZELMUR_WEB_SOURCE}/page_ranked_seeds.js
    ${ZELMUR_WEB_SOURCE}/page_player_name.js
    ${ZELMUR_WEB_SOURCE}/page_board.js
    ${ZELMUR_WEB_SOURCE}/page_board_merge.js
    ${ZELMUR_WEB_SOURCE}/page_scores.js)
set(ZELMUR_PAGE_STAGE ${CMAKE_BINARY_DIR}/page-scripts)
zelmur_copy_into(zelmur_page_scripts ${ZELMUR_PAGE_STAGE} ${ZELMUR_PAGE_SCRIPTS})
set(ZELMUR_STAGED_SCRIPTS)
foreach(script IN LISTS ZELMUR_PAGE_SCRIPTS)
  get_filename_component(name ${script} NAME)
  list(APPEND ZELMUR_STAGED_SCRIPTS ${ZELMUR_PAGE_STAGE}/${name})
  # A folder built before the bundle holds each module beside the page: gone,
  # or the release would keep them and the page preload them.
  if(NOT name STREQUAL "main.js")
    file(REMOVE ${ZELMUR_WWW}/${name})
  endif()
endforeach()
add_custom_command(OUTPUT ${ZELMUR_WWW}/main.js
                   COMMAND ${ZELMUR_ESBUILD} ${ZELMUR_PAGE_STAGE}/main.js --bundle --format=esm
                           --external:./zelmur.js --log-level=warning
                           --outfile=${ZELMUR_WWW}/main.js
                   DEPENDS ${ZELMUR_STAGED_SCRIPTS} zelmur_page_scripts
                   COMMENT "Bundling the page's scripts into main.js")
add_custom_target(zelmur_page_bundle ALL DEPENDS ${ZELMUR_WWW}/main.js)

# The page's style, the icon, the web app manifest and the sounds. The page
# itself comes last, from the release's stamp.
set(ZELMUR_WEB_FILES
    ${CMAKE_CURRENT_SOURCE_DIR}/web/style.css
    ${CMAKE_CURRENT_SOURCE_DIR}/web/manifest.webmanifest
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/zelmur.svg
    ${CMAKE_CURRENT_SOURCE_DIR}/assets/shot.ogg
    ${CMAKE_CURRENT_SOURCE_DIR}/assets/get.ogg
    ${CMAKE_CURRENT_SOURCE_DIR}/assets/music.ogg)
zelmur_copy_into(zelmur_www ${ZELMUR_WWW} ${ZELMUR_WEB_FILES})
add_dependencies(zelmur_www zelmur_page_bundle)
add_dependencies(zelmur_web zelmur_www)
# The desktop's icons, for the manifest, under names of their own.
file(MAKE_DIRECTORY ${ZELMUR_WWW}/icons)
set(ZELMUR_WEB_ICONS)
foreach(size 48 64 128 256)
  set(icon ${ZELMUR_WWW}/icons/zelmur-${size}.png)
  add_custom_command(OUTPUT ${icon}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different
                             ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/${size}x${size}/zelmur.png ${icon}
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/${size}x${size}/zelmur.png)
  list(APPEND ZELMUR_WEB_ICONS ${icon})
endforeach()
add_custom_target(zelmur_www_icons ALL DEPENDS ${ZELMUR_WEB_ICONS})

# Once everything is in place: the page with its version, and the service
# worker that keeps this release for play without a network. It runs on
# every build, and rewrites only what changed.
add_custom_target(zelmur_web_release ALL
                  COMMAND ${CMAKE_COMMAND} -DWWW=${ZELMUR_WWW} -DVERSION=${PROJECT_VERSION}
                          -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
                          -DWORKER=${CMAKE_CURRENT_SOURCE_DIR}/web/service_worker.js
                          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WebRelease.cmake
                  COMMENT "Stamping the web release")
add_dependencies(zelmur_web_release zelmur_web zelmur_www zelmur_www_icons)

# The unit tests of the platform's scripts, under node's own test runner:
# ctest --test-dir build-web
enable_testing()
find_program(ZELMUR_NODE NAMES node nodejs)
file(GLOB ZELMUR_WEB_SCRIPT_TESTS CONFIGURE_DEPENDS ${ZELMUR_WEB_SOURCE}/tests/*.test.js)
if(ZELMUR_NODE)
  add_test(NAME web_scripts COMMAND ${ZELMUR_NODE} --test ${ZELMUR_WEB_SCRIPT_TESTS}
           WORKING_DIRECTORY ${ZELMUR_WEB_SOURCE})
endif()

# The browser tests' own page, which draws recorded frames with zelmur_webgl.
option(ZELMUR_WEB_TESTS "Build the page the browser tests draw recorded frames with" OFF)
if(ZELMUR_WEB_TESTS)
  add_subdirectory(tests/picture)
  # The determinism program for node, compared with the desktop's build of it.
  add_subdirectory(tests/determinism)
endif()

# What scripts/bench-web.sh measures the browser build with: made apart from
# the shipped page, only when asked.
option(ZELMUR_WEB_BENCH "Build the browser build's benchmark pages and late-level game" OFF)
if(ZELMUR_WEB_BENCH)
  add_subdirectory(bench/web)
endif()
