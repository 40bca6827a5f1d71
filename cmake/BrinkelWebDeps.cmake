# cmake -DWEB_DIR=<web> [-DSTAMP=<file>] -P BrinkelWebDeps.cmake
# Runs `npm ci` only when node_modules is missing or was installed from another lockfile.
# Several build trees share one web/node_modules, so the check and the install hold a lock.
file(SHA256 "${WEB_DIR}/package-lock.json" lock_hash)
set(installed_mark "${WEB_DIR}/node_modules/.brinkel-lock.sha256")

file(LOCK "${WEB_DIR}/.npm-ci.lock" GUARD PROCESS TIMEOUT 900)
set(installed_hash "")
if(EXISTS "${installed_mark}")
  file(READ "${installed_mark}" installed_hash)
endif()
if(NOT installed_hash STREQUAL lock_hash)
  message(STATUS "npm ci in ${WEB_DIR}")
  execute_process(COMMAND npm ci --no-audit --no-fund WORKING_DIRECTORY "${WEB_DIR}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${rc})")
  endif()
  file(WRITE "${installed_mark}" "${lock_hash}")
endif()
file(LOCK "${WEB_DIR}/.npm-ci.lock" RELEASE)

# Rewritten only when it changes, so that the front-end build reruns only after a new install.
if(DEFINED STAMP)
  set(previous "")
  if(EXISTS "${STAMP}")
    file(READ "${STAMP}" previous)
  endif()
  if(NOT previous STREQUAL lock_hash)
    file(WRITE "${STAMP}" "${lock_hash}")
  endif()
endif()
