# Writes a C++ source that holds the browser extension's files, from the
# extension/ folder: the two manifests and the ten shared files in the order
# they are written to disk.
#   cmake -DSOURCE_DIR=<extension folder> -DOUTPUT=<file.cpp> -P embed_extension.cmake

set(VX_EXTENSION_SHARED
  background.js blocked.html blocked.js
  icons/icon16.png icons/icon32.png icons/icon48.png icons/icon128.png
  _locales/en/messages.json _locales/tr/messages.json README.txt)

if(CMAKE_SCRIPT_MODE_FILE)
  set(body "")
  set(index 0)
  function(embed_file path)
    file(READ "${path}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    set(body "${body}constexpr char file${index}[] = {${bytes}};\n" PARENT_SCOPE)
  endfunction()

  embed_file("${SOURCE_DIR}/chromium/manifest.json")
  math(EXPR index "${index} + 1")
  embed_file("${SOURCE_DIR}/firefox/manifest.json")
  set(table "")
  foreach(name ${VX_EXTENSION_SHARED})
    math(EXPR index "${index} + 1")
    embed_file("${SOURCE_DIR}/shared/${name}")
    string(APPEND table "    {\"${name}\", {file${index}, sizeof file${index}}},\n")
  endforeach()

  file(WRITE "${OUTPUT}.tmp"
"// Generated from extension/ by cmake/embed_extension.cmake; do not edit.
#include \"enforce/extension_files.h\"

namespace vx {
namespace {
${body}
constexpr ExtensionFile kShared[] = {
${table}};
} // namespace

const ExtensionFile kChromiumManifest{\"manifest.json\", {file0, sizeof file0}};
const ExtensionFile kFirefoxManifest{\"manifest.json\", {file1, sizeof file1}};
const std::span<const ExtensionFile> kSharedExtensionFiles{kShared};

} // namespace vx
")
  file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.tmp")
endif()
