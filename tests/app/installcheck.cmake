# Installs the build into a prefix of its own, and once more with DESTDIR, and starts the
# installed program through its bin link: the program folder must hold the program, its
# language files, manual table and manuals, both installs must give the same tree, a
# reinstall must keep language files already there, and the program must run from its folder
# and find its language files there.
#
#   cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DPREFIX=<empty folder> -P installcheck.cmake

foreach(var BUILD_DIR SOURCE_DIR PREFIX)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(folder ${PREFIX}/lib/quirrel2)
set(link ${PREFIX}/bin/quirrel2)
set(languages LCG LCE LCF LCS LMG LME LMF LMS)

function(install_build)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
  endif()
endfunction()

# Every file and link under a folder, relative to it.
function(list_tree folder out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  list(SORT files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(expect_file path)
  if(NOT EXISTS ${path} OR IS_DIRECTORY ${path})
    message(FATAL_ERROR "missing: ${path}")
  endif()
endfunction()

function(expect_same_file a b)
  file(SHA256 ${a} ha)
  file(SHA256 ${b} hb)
  if(NOT ha STREQUAL hb)
    message(FATAL_ERROR "${a} differs from ${b}")
  endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX})
install_build()

# The program folder, the link and the menu entry.
expect_file(${folder}/quirrel2)
expect_file(${folder}/QRX.INI)
expect_file(${folder}/manuals/orbitel_de.html)
expect_file(${PREFIX}/share/applications/quirrel2.desktop)
expect_file(${PREFIX}/share/icons/hicolor/scalable/apps/quirrel2.svg)
foreach(size 16 32 48 64 128 256)
  expect_file(${PREFIX}/share/icons/hicolor/${size}x${size}/apps/quirrel2.png)
endforeach()
expect_file(${PREFIX}/lib/udev/rules.d/70-quirrel2-ftdi.rules)
expect_file(${PREFIX}/share/man/man1/quirrel2.1.gz)
expect_file(${folder}/quirrel2-cli)
expect_file(${PREFIX}/share/man/man1/quirrel2-cli.1.gz)
expect_file(${PREFIX}/share/doc/quirrel2/copyright)
expect_file(${PREFIX}/share/doc/quirrel2/changelog.Debian.gz)
foreach(ext ${languages})
  expect_same_file(${folder}/QRXLANG.${ext} ${SOURCE_DIR}/resources/lang/QRXLANG.${ext})
endforeach()
if(NOT IS_SYMLINK ${link})
  message(FATAL_ERROR "${link} is not a link")
endif()
file(REAL_PATH ${link} target)
file(REAL_PATH ${folder}/quirrel2 program)
if(NOT target STREQUAL program)
  message(FATAL_ERROR "${link} leads to ${target}, not to ${program}")
endif()

# The command-line program has its link too, and runs through it from its folder.
if(NOT IS_SYMLINK ${PREFIX}/bin/quirrel2-cli)
  message(FATAL_ERROR "${PREFIX}/bin/quirrel2-cli is not a link")
endif()
execute_process(COMMAND ${PREFIX}/bin/quirrel2-cli --sim 502 identify TIMEOUT 30
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^model: ORBITEL 7718 C / USB \\(502\\)\n")
  message(FATAL_ERROR "the installed quirrel2-cli failed (${rc}):\n${out}${err}")
endif()

# DESTDIR in front of the prefix gives the same tree under DESTDIR, nothing more.
set(destdir ${PREFIX}-destdir)
file(REMOVE_RECURSE ${destdir})
set(ENV{DESTDIR} ${destdir})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /opt/q2
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
unset(ENV{DESTDIR})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "DESTDIR=... cmake --install failed (${rc}):\n${out}")
endif()
list_tree(${PREFIX} plain)
list_tree(${destdir}/opt/q2 staged)
list_tree(${destdir} everything)
list(TRANSFORM everything REPLACE "^opt/q2/" "")
if(NOT plain STREQUAL staged OR NOT plain STREQUAL everything)
  message(FATAL_ERROR "the DESTDIR install differs from the prefix install:\n"
                      "prefix:  ${plain}\nDESTDIR: ${everything}")
endif()
if(NOT IS_SYMLINK ${destdir}/opt/q2/bin/quirrel2)
  message(FATAL_ERROR "the DESTDIR install has no bin link")
endif()
file(REMOVE_RECURSE ${destdir})

# A translator's own edit in the program folder survives a reinstall.
file(APPEND ${folder}/QRXLANG.LCE "[own]\r\nedit=kept\r\n")
file(READ ${folder}/QRXLANG.LCE edited)
install_build()
file(READ ${folder}/QRXLANG.LCE reinstalled)
if(NOT reinstalled STREQUAL edited)
  message(FATAL_ERROR "the reinstall replaced the edited QRXLANG.LCE")
endif()

# Started through the link, the program reads and rewrites its German forms file in the
# program folder at creation; a comment line there is dropped by that rewrite, so the file is
# the shipped one again. It must still run after a few seconds (it has no switch to quit by
# itself, so the wait ends it).
file(APPEND ${folder}/QRXLANG.LCG "; a comment line the program drops\r\n")
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{QUIRREL2_METER} sim:502)
execute_process(COMMAND ${link} TIMEOUT 4 RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(rc MATCHES "^[0-9-]+$" OR NOT rc MATCHES "timeout")
  message(FATAL_ERROR "the installed program ended by itself (${rc}):\n${out}")
endif()
expect_same_file(${folder}/QRXLANG.LCG ${SOURCE_DIR}/resources/lang/QRXLANG.LCG)
file(GLOB strays ${PREFIX}/bin/QRXLANG.* ${PREFIX}/bin/*.INI)
if(strays)
  message(FATAL_ERROR "the program took bin for its folder: ${strays}")
endif()

file(REMOVE_RECURSE ${PREFIX})
