# Fails the page build with the one step that fixes it when the npm packages are not installed.
if(NOT EXISTS "${EDITOR_DIR}/node_modules/.package-lock.json")
  message(FATAL_ERROR "editor: ${EDITOR_DIR}/node_modules is missing: run scripts/bootstrap")
endif()
