# zelmur-scores: the board's storage, the server around the replay checker,
# and the program. Debian ships cpp-httplib as a library with a pkg-config
# file, SQLite and libpq with theirs, and nlohmann-json with a CMake package.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZELMUR_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(ZELMUR_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ZELMUR_LIBPQ REQUIRED IMPORTED_TARGET libpq)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)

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
# Debian builds the library with OpenSSL, and from Debian 13 on its header
# has code of its own that calls OpenSSL directly, so the server links it too
# (libcpp-httplib-dev depends on libssl-dev).
target_link_libraries(zelmur_scores_server PUBLIC zelmur_score_store zelmur_view
                      PkgConfig::ZELMUR_HTTPLIB OpenSSL::SSL OpenSSL::Crypto
                      nlohmann_json::nlohmann_json Threads::Threads)
target_compile_definitions(zelmur_scores_server PRIVATE ZELMUR_VERSION="${PROJECT_VERSION}")

add_executable(zelmur-scores ${ZELMUR_SCORES_DIR}/main.cpp)
target_link_libraries(zelmur-scores PRIVATE zelmur_scores_server)
