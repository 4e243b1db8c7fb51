# Run by cpack after it made the release archive (CPACK_POST_BUILD_SCRIPTS):
# the debug archive beside it, which holds bin/libVelquor.dll.debug and
# bin/velquor.exe.debug under the same top folder (unpacked over the
# release, each debug file lands beside its binary, where .gnu_debuglink
# sends a debugger), and the SHA-256
# sums of both archives in the layout that `sha256sum -c` reads.
# The archive is still in cpack's work folder here; cpack copies it to
# CPACK_PACKAGE_DIRECTORY afterwards, unchanged.
list(GET CPACK_PACKAGE_FILES 0 release_archive)
set(out_dir ${CPACK_PACKAGE_DIRECTORY})
set(top ${CPACK_PACKAGE_FILE_NAME})
set(stage ${CPACK_TOPLEVEL_DIRECTORY}/velquor-debug-stage)
file(REMOVE_RECURSE ${stage})
file(COPY ${CPACK_VELQUOR_DEBUG_FILES} DESTINATION ${stage}/${top}/bin)

# The same bytes for the same debug file: every time in the entries (zip
# keeps access and change times too) comes from SOURCE_DATE_EPOCH, which
# cmake's archive writer applies to all of them; without it, the start of
# 1980. (tar's --mtime would set the modification time alone.)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(epoch 315532800)
endif()
set(debug_archive ${out_dir}/${top}-debug.zip)
file(REMOVE ${debug_archive})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
                        ${CMAKE_COMMAND} -E tar cf ${debug_archive} --format=zip ${top}
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${debug_archive}")
endif()
file(REMOVE_RECURSE ${stage})

set(sums "")
foreach(archive ${release_archive} ${debug_archive})  # by name, as they lie in out_dir
  file(SHA256 ${archive} digest)
  get_filename_component(name ${archive} NAME)
  string(APPEND sums "${digest}  ${name}\n")
endforeach()
file(WRITE ${out_dir}/${top}.sha256 "${sums}")
message(STATUS "velquor: ${debug_archive} and ${out_dir}/${top}.sha256 generated.")
