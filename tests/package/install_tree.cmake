# Installs the build into a fresh folder, as a user's `cmake --install`.
#   cmake -DBUILD_DIR=... -DINSTALL_DIR=... -P install_tree.cmake
file(REMOVE_RECURSE ${INSTALL_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${INSTALL_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
