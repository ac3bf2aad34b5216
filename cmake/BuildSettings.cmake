# The settings that are baked into the program at build time. They are never read from the
# environment at run time.
#
# A release build names the real release host and keys. A testbed build (ZELQ_TESTBED_SETTINGS)
# makes its own throw-away keys and test CA inside the build folder and points the release host at
# loopback, where the tests serve the feeds; no private key is ever committed.

option(ZELQ_TESTBED_SETTINGS "Use throw-away keys, a test CA and a loopback release host" OFF)

set(ZELQ_RELEASE_HOST "" CACHE STRING "Release host as host[:port]; feeds are https://HOST/...")
set(ZELQ_FEED_VERIFY_KEY "" CACHE STRING "Ed25519 key that signs the release manifests (64 hex digits)")
set(ZELQ_UPDATER_PUBKEY "" CACHE STRING "Base64 text of the minisign public key file of installer updates")
set(ZELQ_EXTRA_CA_FILE "" CACHE FILEPATH "PEM file trusted in addition to the system store (test builds)")

if(ZELQ_TESTBED_SETTINGS)
  set(ZELQ_TESTBED_DIR "${CMAKE_BINARY_DIR}/testbed-keys")
  set(ZELQ_TESTBED_PORT 47831 CACHE STRING "Loopback port of the testbed release host")
  execute_process(
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/testbed/make-keys.sh" "${ZELQ_TESTBED_DIR}"
    RESULT_VARIABLE _keys_rc)
  if(NOT _keys_rc EQUAL 0)
    message(FATAL_ERROR "testbed/make-keys.sh failed (${_keys_rc})")
  endif()
  file(READ "${ZELQ_TESTBED_DIR}/feed.pub" _feed_key)
  file(READ "${ZELQ_TESTBED_DIR}/update.pub.b64" _updater_key)
  string(STRIP "${_feed_key}" _feed_key)
  string(STRIP "${_updater_key}" _updater_key)
  set(ZELQ_RELEASE_HOST "127.0.0.1:${ZELQ_TESTBED_PORT}" CACHE STRING "" FORCE)
  set(ZELQ_FEED_VERIFY_KEY "${_feed_key}" CACHE STRING "" FORCE)
  set(ZELQ_UPDATER_PUBKEY "${_updater_key}" CACHE STRING "" FORCE)
  set(ZELQ_EXTRA_CA_FILE "${ZELQ_TESTBED_DIR}/ca.pem" CACHE FILEPATH "" FORCE)
endif()

if(ZELQ_RELEASE_HOST STREQUAL "")
  message(FATAL_ERROR "ZELQ_RELEASE_HOST is not set: configure with a preset (`cmake --preset "
                      "debug` builds against the testbed), or name the release host and keys (see "
                      "README.md, Build settings)")
endif()
if(NOT ZELQ_FEED_VERIFY_KEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "ZELQ_FEED_VERIFY_KEY must be 64 hexadecimal digits")
endif()
string(LENGTH "${ZELQ_FEED_VERIFY_KEY}" _len)
if(NOT _len EQUAL 64)
  message(FATAL_ERROR "ZELQ_FEED_VERIFY_KEY must be 64 hexadecimal digits, not ${_len}")
endif()
string(LENGTH "${ZELQ_UPDATER_PUBKEY}" _len)
if(NOT _len EQUAL 152)
  message(FATAL_ERROR "ZELQ_UPDATER_PUBKEY must be the 152-character Base64 text of a minisign key file")
endif()
if(NOT ZELQ_EXTRA_CA_FILE STREQUAL "" AND NOT EXISTS "${ZELQ_EXTRA_CA_FILE}")
  message(FATAL_ERROR "ZELQ_EXTRA_CA_FILE names a file that does not exist: ${ZELQ_EXTRA_CA_FILE}")
endif()
