# What `cmake --install` puts on a Linux system and how CPack packs it as a .deb: the command,
# the CMake package that firmware builds find it with, the man page and the README.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Fixed rather than CMAKE_INSTALL_LIBDIR: the package holds no library, and find_package() looks
# in <prefix>/lib/cmake on every system.
set(GW_INSTALL_CMAKEDIR lib/cmake/Glyphwright)

install(TARGETS glyphwright EXPORT GlyphwrightTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT GlyphwrightTargets NAMESPACE Glyphwright:: DESTINATION ${GW_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/GlyphwrightConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/GlyphwrightConfig.cmake INSTALL_DESTINATION ${GW_INSTALL_CMAKEDIR})
# The command runs on the build machine whatever the firmware's processor, so a cross build
# (32-bit pointers) must accept it too.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/GlyphwrightConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/package/GlyphwrightConfig.cmake
              ${CMAKE_BINARY_DIR}/package/GlyphwrightConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/GlyphwrightFunctions.cmake
        DESTINATION ${GW_INSTALL_CMAKEDIR})

# A project that adds this tree as a subfolder uses the same names as one that installed it.
add_executable(Glyphwright::glyphwright ALIAS glyphwright)
include(${CMAKE_CURRENT_LIST_DIR}/GlyphwrightFunctions.cmake)

# Debian keeps manual pages compressed.
set(GW_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/glyphwright.1)
find_program(GW_GZIP gzip)
if(GW_GZIP)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/glyphwright.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${GW_MAN_PAGE} ${CMAKE_BINARY_DIR}/package/glyphwright.1
    COMMAND ${GW_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/package/glyphwright.1
    DEPENDS ${GW_MAN_PAGE}
    COMMENT "Compressing the manual page" VERBATIM)
  add_custom_target(gw_man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/package/glyphwright.1.gz)
  # `cmake --install` installs it: a build of the command alone (scripts/run.sh) must make it too.
  add_dependencies(glyphwright gw_man_page)
  install(FILES ${CMAKE_BINARY_DIR}/package/glyphwright.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${GW_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# Debian names the documentation folder after the package.
set(GW_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/glyphwright)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${GW_INSTALL_DOCDIR})
foreach(licence LICENSE LICENSE.txt COPYING)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${licence})
    install(FILES ${PROJECT_SOURCE_DIR}/${licence} DESTINATION ${GW_INSTALL_DOCDIR})
  endif()
endforeach()

# ---- The .deb ---------------------------------------------------------------------------------
set(GW_PACKAGE_CONTACT "Glyphwright maintainers" CACHE STRING "The .deb's Maintainer field")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glyphwright)
set(CPACK_PACKAGE_VENDOR "Glyphwright")
set(CPACK_PACKAGE_CONTACT "${GW_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "exports fonts as C source for an embedded GUI library's font driver")
set(CPACK_PACKAGE_DESCRIPTION
    "glyphwright draws the GB2312 or GBK characters of a font, or only those a firmware's\n"
    "sources show, and writes them as one C file of bitmaps, character table, range chain\n"
    "and font descriptor. Its CMake package exports a font as a build step.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The FreeType, fontconfig and C++ runtime packages, with the versions the build linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The faces that stand in for the Chinese Windows faces by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming, fonts-arphic-ukai, fonts-wqy-zenhei")
include(CPack)
