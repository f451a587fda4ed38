# Copies the playground's files into SITE (beside velk.wasm): the page files, the grammar, the
# gallery with its index (examples/index.json, the names in order) and Csound's csound.js.
if(NOT EXISTS "${CSOUND_JS}")
  message(FATAL_ERROR "${CSOUND_JS} is missing: run\n"
                      "  cd web && npm ci --no-audit --no-fund --ignore-scripts --omit=optional\n"
                      "(Csound's WebAssembly build, from the npm package @csound/browser pinned there)")
endif()
file(MAKE_DIRECTORY "${SITE}/examples")
file(COPY ${PAGE_FILES} "${GRAMMAR}" "${CSOUND_JS}" DESTINATION "${SITE}")
file(COPY ${GALLERY_FILES} DESTINATION "${SITE}/examples")
set(names "")
foreach(file IN LISTS GALLERY_FILES)
  get_filename_component(name "${file}" NAME)
  list(APPEND names "\"${name}\"")
endforeach()
list(SORT names)
list(JOIN names ", " joined)
file(WRITE "${SITE}/examples/index.json" "[${joined}]\n")
