# zelmur-scores: the board's storage, the server around the replay checker,
# and the program. Debian ships GNU libmicrohttpd, SQLite and libpq each with
# a pkg-config file, and nlohmann-json with a CMake package.
find_package(PkgConfig REQUIRED)
# 0.9.75 in Debian 12, 1.0 from Debian 13 on: the server reads the version
# where an option differs.
pkg_check_modules(ZELMUR_MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd>=0.9.75)
pkg_check_modules(ZELMUR_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ZELMUR_LIBPQ REQUIRED IMPORTED_TARGET libpq)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Threads REQUIRED)

set(ZELMUR_SCORES_DIR ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/scores)

# The board's storage: every file named *_store.cpp, sqlite_*.cpp or postgres_*.cpp.
file(GLOB ZELMUR_STORE_SOURCES CONFIGURE_DEPENDS ${ZELMUR_SCORES_DIR}/*_store.cpp
     ${ZELMUR_SCORES_DIR}/sqlite_*.cpp ${ZELMUR_SCORES_DIR}/postgres_*.cpp)
add_library(zelmur_score_store STATIC ${ZELMUR_STORE_SOURCES})
target_include_directories(zelmur_score_store PUBLIC src)
target_link_libraries(zelmur_score_store PUBLIC PkgConfig::ZELMUR_SQLITE PkgConfig::ZELMUR_LIBPQ
                      Threads::Threads)

# The server: everything else but the program's entry.
file(GLOB ZELMUR_SCORES_SOURCES CONFIGURE_DEPENDS ${ZELMUR_SCORES_DIR}/*.cpp)
list(REMOVE_ITEM ZELMUR_SCORES_SOURCES ${ZELMUR_SCORES_DIR}/main.cpp ${ZELMUR_STORE_SOURCES})
add_library(zelmur_scores_server STATIC ${ZELMUR_SCORES_SOURCES})
target_link_libraries(zelmur_scores_server PUBLIC zelmur_score_store zelmur_view
                      PkgConfig::ZELMUR_MICROHTTPD nlohmann_json::nlohmann_json Threads::Threads)
target_compile_definitions(zelmur_scores_server PRIVATE ZELMUR_VERSION="${PROJECT_VERSION}")

add_executable(zelmur-scores ${ZELMUR_SCORES_DIR}/main.cpp)
target_link_libraries(zelmur-scores PRIVATE zelmur_scores_server)
