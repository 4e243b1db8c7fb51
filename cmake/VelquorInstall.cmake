# What `cmake --install` lays out, the CMake package that find_package(Velquor)
# reads, the pkg-config file of the Linux build and the Windows release
# archive (cpack, ZIP).
#
#   Windows                                 Linux
#   bin/libVelquor.dll, bin/velquor.exe     bin/velquor
#   lib/libVelquor.dll.a  (MinGW)           lib/libVelquor.so*
#   lib/Velquor.lib       (MSVC linkers)    lib/pkgconfig/velquor.pc
#   lib/velquor.def                         share/velquor/profiles/sample-desktop.json
#   lib/cmake/Velquor/                      lib/cmake/Velquor/
#   include/velquor.h                       include/velquor.h
#   README.md, LICENSE, examples/           share/doc/Velquor/
#   THIRD-PARTY-NOTICES.txt
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELQUOR_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velquor)
# Everything below is the release's Runtime component; the Windows debug
# files are the Debug component (the release's debug archive).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME Runtime)

install(TARGETS velquor EXPORT VelquorTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS velquor_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/velquor.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT VelquorTargets NAMESPACE Velquor:: FILE VelquorTargets.cmake
  DESTINATION ${VELQUOR_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VelquorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package-config/VelquorConfig.cmake
  INSTALL_DESTINATION ${VELQUOR_PACKAGE_DIR})
# A consumer of another word size (a 32-bit build) is told that this
# package does not fit it.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package-config/VelquorConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package-config/VelquorConfig.cmake
  ${PROJECT_BINARY_DIR}/package-config/VelquorConfigVersion.cmake
  DESTINATION ${VELQUOR_PACKAGE_DIR})

if(WIN32)
  set(VELQUOR_DOC_DIR .)
else()
  set(VELQUOR_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${VELQUOR_DOC_DIR})
# The static runtime inside the DLL and the tool, and the JSON library in
# the tool (and the Linux libraries).
install(FILES ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt DESTINATION ${VELQUOR_DOC_DIR})
# What `velquor --json` writes and what a machine profile holds, as JSON
# Schemas.
install(FILES ${PROJECT_SOURCE_DIR}/tools/velquor/velquor-output.schema.json
  ${PROJECT_SOURCE_DIR}/tools/velquor/velquor-profile.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/velquor)
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md DESTINATION ${VELQUOR_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/c/velquor_example.c DESTINATION ${VELQUOR_DOC_DIR}/examples/c)
install(FILES ${PROJECT_SOURCE_DIR}/examples/python/velquor_example.py DESTINATION ${VELQUOR_DOC_DIR}/examples/python)
install(FILES ${PROJECT_SOURCE_DIR}/examples/csharp/Velquor.cs ${PROJECT_SOURCE_DIR}/examples/csharp/VelquorExample.cs
  DESTINATION ${VELQUOR_DOC_DIR}/examples/csharp)

if(WIN32)
  # The import library for MSVC linkers, made from the same list of exports
  # as the DLL. MinGW's own import library (libVelquor.dll.a) comes from the
  # link of the DLL.
  velquor_require_program(VELQUOR_DLLTOOL NAMES ${VELQUOR_MINGW_PREFIX}-dlltool x86_64-w64-mingw32-dlltool
    PACKAGE binutils-mingw-w64-x86-64 FOR "the MSVC import library")
  set(VELQUOR_MSVC_IMPORT_LIB ${PROJECT_BINARY_DIR}/lib/Velquor.lib)
  add_custom_command(OUTPUT ${VELQUOR_MSVC_IMPORT_LIB}
    # dlltool names the library's members and its _head_ symbol after the
    # output path as given: a bare name in the library's own folder keeps
    # the build folder out of them.
    COMMAND ${VELQUOR_DLLTOOL} --machine i386:x86-64 --input-def ${PROJECT_SOURCE_DIR}/src/velquor.def
            --dllname libVelquor.dll --output-lib Velquor.lib
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/lib
    DEPENDS ${PROJECT_SOURCE_DIR}/src/velquor.def
    COMMENT "Making the import library for MSVC linkers (Velquor.lib)")
  add_custom_target(velquor_msvc_import_lib ALL DEPENDS ${VELQUOR_MSVC_IMPORT_LIB})
  install(FILES ${VELQUOR_MSVC_IMPORT_LIB} ${PROJECT_SOURCE_DIR}/src/velquor.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR})

  # The debug files of the DLL and the tool, for the debug archive alone:
  # a plain `cmake --install` leaves them out.
  install(FILES ${VELQUOR_DLL_DEBUG_FILE} ${VELQUOR_TOOL_DEBUG_FILE} DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT Debug EXCLUDE_FROM_ALL)

  # Two archives under one top folder (unpacked over the release, each
  # debug file lands beside its binary, where .gnu_debuglink sends a
  # debugger), each with its SHA-256 sum beside it in the layout that
  # `sha256sum -c` reads. With SOURCE_DATE_EPOCH every entry carries that
  # time, so that two builds of one commit give the same archives.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME libVelquor)
  set(CPACK_PACKAGE_VENDOR "Velquor developers")
  set(CPACK_PACKAGE_FILE_NAME libVelquor-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Runtime Debug)
  set(CPACK_ARCHIVE_RUNTIME_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
  set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-debug)
  set(CPACK_PACKAGE_CHECKSUM SHA256)
  set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
  include(CPack)
else()
  # The machine that the tool describes by default.
  install(FILES ${PROJECT_SOURCE_DIR}/profiles/sample-desktop.json DESTINATION ${CMAKE_INSTALL_DATADIR}/velquor/profiles)

  # Relative to the .pc file's own folder, so that the installed tree can
  # be moved.
  file(RELATIVE_PATH VELQUOR_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" VELQUOR_PC_PREFIX "${VELQUOR_PC_PREFIX}")
  file(RELATIVE_PATH VELQUOR_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
  file(RELATIVE_PATH VELQUOR_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/velquor.pc.in ${PROJECT_BINARY_DIR}/package-config/velquor.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package-config/velquor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# The Python packages of this build (hatchling, through scripts/make-packages.py):
# the sdist and the manylinux wheel on Linux, the win_amd64 wheel on
# Windows. The npm and NuGet packages carry both builds' libraries:
# scripts/make-packages.py --linux-build DIR --windows-build DIR --out DIR.
if(WIN32)
  set(velquor_build_option --windows-build)
else()
  set(velquor_build_option --linux-build)
endif()
add_custom_target(wheel
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/make-packages.py ${velquor_build_option} ${PROJECT_BINARY_DIR}
          --only python --out ${PROJECT_BINARY_DIR}/package
  DEPENDS velquor $<TARGET_NAME_IF_EXISTS:velquor_replay> VERBATIM COMMENT "Writing the velquor Python packages")
