# Run by CPack after it made the package (CPACK_POST_BUILD_SCRIPTS). CPack gives a package
# postinst and postrm scripts that run ldconfig whenever a shared object lies in /usr/lib or
# a folder just below it, and it has no setting against that. Ours is the preview module in
# /usr/lib/tagvane: only the program opens it, by its path, and ldconfig does not even look
# in that folder. So those scripts, when they hold nothing but that call, are taken out and
# the package is built again from what it held.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(folder "${deb}" DIRECTORY)
  set(tree "${folder}/_no-ldconfig")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  set(dropped FALSE)
  foreach(script postinst postrm)
    set(path "${tree}/DEBIAN/${script}")
    if(NOT EXISTS "${path}")
      continue()
    endif()
    file(READ "${path}" body)
    # The whole of what CPack writes: on configure (postinst) or remove (postrm), ldconfig.
    if(body MATCHES "^#!/bin/sh\n+set -e\n+if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then\n[ \t]*ldconfig\nfi\n*$")
      file(REMOVE "${path}")
      set(dropped TRUE)
    else()
      message(WARNING "${script} does more than call ldconfig; it stays")
    endif()
  endforeach()
  if(dropped)
    execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${deb}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
