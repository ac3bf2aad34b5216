# Script mode: packages the sample webOS application with the LG tools' ares-package and writes
# the shipped manifest with the package's SHA-256.
#   cmake -DNODE=... -DCLI=... -DAPP=... -DWORK=... -DOUT=... -P MakePayload.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}" "${OUT}")
execute_process(
  COMMAND "${NODE}" "${CLI}/bin/ares-package.js" --no-minify "${APP}" -o "${WORK}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB ipk "${WORK}/*.ipk")
if(NOT rc EQUAL 0 OR NOT ipk)
  message(FATAL_ERROR "ares-package failed (${rc}): ${out} ${err}")
endif()
file(COPY_FILE "${ipk}" "${OUT}/zelq-tv.ipk")
file(SHA256 "${OUT}/zelq-tv.ipk" digest)
file(WRITE "${OUT}/manifest.json" "{\n  \"appId\": \"com.zelq.iptvplayer\",\n  \"sha256\": \"${digest}\"\n}\n")
