# Stamps a built web folder as one release: the page gets the version, and
# the service worker gets the release's name (the version and a digest of
# every file) and the list of files it keeps for play without a network.
# Any change to any file gives a new name, which is how browsers that keep
# an older release learn of the new one.
#
#   cmake -DWWW=FOLDER -DVERSION=1.0.0 -DPAGE=web/index.html
#         -DWORKER=web/service_worker.js -P cmake/WebRelease.cmake

foreach(input WWW VERSION PAGE WORKER)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "WebRelease.cmake needs -D${input}=...")
  endif()
endforeach()

foreach(input WWW PAGE WORKER)
  file(REAL_PATH ${${input}} ${input})
endforeach()

if(NOT IS_DIRECTORY ${WWW})
  message(FATAL_ERROR "there is no built web folder at ${WWW}")
endif()

# The page names every script module and the WebAssembly up front, so that
# the browser fetches them all at once rather than a step of the import
# graph at a time: a cold load on a slow machine or a far network is spared
# two or three round trips before the first frame.
file(GLOB modules LIST_DIRECTORIES false RELATIVE ${WWW} ${WWW}/*.js)
list(REMOVE_ITEM modules sw.js main.js)
list(SORT modules)
set(ZELMUR_PRELOADS "")
foreach(module IN LISTS modules)
  string(APPEND ZELMUR_PRELOADS "<link rel=\"modulepreload\" href=\"${module}\">\n")
endforeach()
if(EXISTS ${WWW}/zelmur.wasm)
  string(APPEND ZELMUR_PRELOADS
         "<link rel=\"preload\" href=\"zelmur.wasm\" as=\"fetch\" type=\"application/wasm\" crossorigin>\n")
endif()

set(ZELMUR_VERSION ${VERSION})
configure_file(${PAGE} ${WWW}/index.html @ONLY)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${WWW} ${WWW}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "${WWW} holds no files to make a release of")
endif()
set(manifest "")
set(names "")
foreach(name IN LISTS files)
  file(SHA256 ${WWW}/${name} digest)
  string(APPEND manifest "${digest}  ${name}\n")
  list(APPEND names "\"${name}\"")
endforeach()
string(SHA256 digest "${manifest}")
string(SUBSTRING ${digest} 0 12 digest)
list(JOIN names ",\n        " names)

file(READ ${WORKER} worker)
set(stamped "self.zelmurRelease = {\n    release: \"${VERSION}-${digest}\",\n    files: [\n        ${names},\n    ],\n};\n\n${worker}")
# Written only when it changes, so an unchanged build leaves it alone.
set(target ${WWW}/sw.js)
if(EXISTS ${target})
  file(READ ${target} current)
else()
  set(current "")
endif()
if(NOT current STREQUAL stamped)
  file(WRITE ${target} "${stamped}")
endif()
