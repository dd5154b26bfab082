# Makes the .deb of a build into an emptied folder, so that the tests find this build's package
# and no other: cmake -DCPACK=... -DCONFIG=<build>/CPackConfig.cmake -DOUTPUT=<folder> -P make_deb.cmake
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${CONFIG}" -B "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (${status})")
endif()
# CPack's scratch tree is no package.
file(REMOVE_RECURSE "${OUTPUT}/_CPack_Packages")
