# Run by the web build after the game and the page are in WEB_DIR
# (cmake -DWEB_DIR=... -DWORKER_TEMPLATE=... -P stamp_build.cmake):
#   build.json  the build's name and the length and SHA-256 of its files, which
#               the page checks every download against
#   sw.js       the service worker, with the build's name and its files
# The name is made from the files' hashes: any change gives a new build.
# Files are rewritten only when their content changes.
file(GLOB names RELATIVE ${WEB_DIR} ${WEB_DIR}/*)
list(REMOVE_ITEM names build.json sw.js)
list(SORT names)
set(entries "")
set(signature "")
set(cached "\"./\"")
foreach(name ${names})
  if(IS_DIRECTORY ${WEB_DIR}/${name})
    continue()
  endif()
  file(SIZE ${WEB_DIR}/${name} size)
  file(SHA256 ${WEB_DIR}/${name} hash)
  if(entries)
    string(APPEND entries ",\n")
  endif()
  string(APPEND entries "    \"${name}\": {\"size\": ${size}, \"sha256\": \"${hash}\"}")
  string(APPEND signature "${name} ${hash}\n")
  string(APPEND cached ", \"${name}\"")
endforeach()
string(SHA256 build_hash "${signature}")
string(SUBSTRING ${build_hash} 0 16 BUILD_ID)
set(FILES "${cached}, \"build.json\"")
file(CONFIGURE OUTPUT ${WEB_DIR}/build.json
     CONTENT "{\n  \"id\": \"${BUILD_ID}\",\n  \"files\": {\n${entries}\n  }\n}\n" @ONLY)
configure_file(${WORKER_TEMPLATE} ${WEB_DIR}/sw.js @ONLY)
