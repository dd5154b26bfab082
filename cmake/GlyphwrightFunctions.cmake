# glyphwright_add_font(): exports a font as C source while a target builds, from its own texts.
#
#   glyphwright_add_font(<target> NAME <name>
#                        [FACE <face>... | FONT <file>[:<index>]...]
#                        [SIZE <px> | CELL_HEIGHT <px>]
#                        [TEXT_FROM <file-or-folder>...] [TEXT <text>] [ASCII]
#                        [CHARSET gb2312|gbk|big5|sjis|euc-kr|unicode]
#                        [HINTING light|font|auto|none|pixel-fit]
#                        [INCLUDE_HEADER <header>] [FONT_TYPE <type>]
#                        [STRICT] [REPORT <file>]
#                        [OPTIONS <more glyphwright arguments>...])
#
# Writes <name>_<px>.c (descriptor GUI_FontHZ_<name>_<px>) into the target's binary folder when
# the target builds, and adds it to the target's sources. Call it in the folder that defines the
# target: only there does CMake attach the generating rule to the target. Relative paths are read
# from the calling CMakeLists' folder. <px> is SIZE (or CELL_HEIGHT), 16 when neither is given.
#
# INCLUDE_HEADER names the header the file includes (#include "<header>"), one the target's
# include path finds; without it the file includes "..\core\GUI.H", the library's Windows layout.
#
# CHARSET is the charset of the target's strings: the file's codes are its codes (Unicode: code
# points, for a driver that decodes UTF-8). FONT_TYPE is the descriptor's font type, a name the
# target's GUI.H defines (GUI_FONTTYPE_PROP_SJIS unless given).
#
# NAME holds letters, digits and '_' only: the command turns any other character into '_', and the
# file name must be known here for the rule's output. NAME_<px> is 48 characters at most.
#
# STRICT fails the build when any character of the texts is left out (the charset lacks it, or its
# bytes are no text in their file's encoding), writing nothing. REPORT writes the list of what was
# left out, with every file:line:column it comes from; a relative path is taken in the target's
# binary folder.
#
# The export reruns when the command, a font file or a text file it read changes (its dependency
# file), when a file given to TEXT_FROM changes, and when an entry is added to, removed from or
# renamed in a folder given to TEXT_FROM or one of the subfolders it had when CMake last ran.

cmake_policy(PUSH)
cmake_policy(VERSION 3.20...3.25)

# Folders whose entries, when added or removed, change the texts of a walk: the folder itself and
# its subfolders, without the ones the command's walk skips (hidden and build folders).
function(_glyphwright_walked_folders folder out_var)
  set(folders "${folder}")
  set(pruned "${CMAKE_BINARY_DIR}")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${folder}/*")
  list(SORT entries)  # a folder before what it holds
  foreach(entry IN LISTS entries)
    if(NOT IS_DIRECTORY "${entry}")
      continue()
    endif()
    set(skipped FALSE)
    foreach(root IN LISTS pruned)
      cmake_path(IS_PREFIX root "${entry}" NORMALIZE inside)
      if(inside)
        set(skipped TRUE)
      endif()
    endforeach()
    cmake_path(GET entry FILENAME name)
    if(skipped OR name MATCHES "^\\.|^build$|^build[-_]|^cmake-build-|^_build$|^out$"
       OR EXISTS "${entry}/CMakeCache.txt")
      list(APPEND pruned "${entry}")
    else()
      list(APPEND folders "${entry}")
    endif()
  endforeach()
  set(${out_var} "${folders}" PARENT_SCOPE)
endfunction()

# "FILE:INDEX" names a face of a collection, unless the whole text is itself a file.
function(_glyphwright_font_argument font out_argument out_file)
  set(file "${font}")
  set(index "")
  if(font MATCHES "^(.+):([0-9]+)$" AND NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${font}"
     AND NOT EXISTS "${font}")
    set(file "${CMAKE_MATCH_1}")
    set(index ":${CMAKE_MATCH_2}")
  endif()
  cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "glyphwright_add_font: there is no font file ${file}")
  endif()
  set(${out_argument} "${file}${index}" PARENT_SCOPE)
  set(${out_file} "${file}" PARENT_SCOPE)
endfunction()

function(_glyphwright_check_arguments target)
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "glyphwright_add_font: ${target} is not a target")
  endif()
  get_target_property(imported "${target}" IMPORTED)
  get_target_property(aliased "${target}" ALIASED_TARGET)
  get_target_property(binary_dir "${target}" BINARY_DIR)
  if(imported OR aliased)
    message(FATAL_ERROR "glyphwright_add_font: ${target} is imported or an alias; "
                        "give the target that compiles the font")
  endif()
  if(NOT binary_dir STREQUAL CMAKE_CURRENT_BINARY_DIR)
    message(FATAL_ERROR "glyphwright_add_font: call it in the folder that defines ${target} "
                        "(${binary_dir}), where CMake attaches the rule that writes the font")
  endif()
  if(NOT DEFINED GW_NAME OR NOT GW_NAME MATCHES "^[A-Za-z0-9_]+$")
    message(FATAL_ERROR "glyphwright_add_font: NAME \"${GW_NAME}\" must be letters, digits and "
                        "'_' only: it becomes part of the file name and of C identifiers")
  endif()
  if(GW_FACE AND GW_FONT)
    message(FATAL_ERROR "glyphwright_add_font: give FACE or FONT, not both "
                        "(OPTIONS --face/--font adds fonts after them)")
  endif()
  if(DEFINED GW_SIZE AND DEFINED GW_CELL_HEIGHT)
    message(FATAL_ERROR "glyphwright_add_font: give SIZE or CELL_HEIGHT, not both")
  endif()
  foreach(keyword IN ITEMS SIZE CELL_HEIGHT)
    set(pixels "${GW_${keyword}}")
    if(DEFINED GW_${keyword}
       AND (NOT pixels MATCHES "^[0-9]+$" OR pixels LESS 1 OR pixels GREATER 255))
      message(FATAL_ERROR "glyphwright_add_font: ${keyword} must be a whole number from 1 to 255")
    endif()
  endforeach()
  if(DEFINED GW_CHARSET AND NOT GW_CHARSET MATCHES "^(gb2312|gbk|big5|sjis|euc-kr|unicode)$")
    message(FATAL_ERROR
            "glyphwright_add_font: CHARSET must be gb2312, gbk, big5, sjis, euc-kr or unicode")
  endif()
  if(DEFINED GW_FONT_TYPE AND NOT GW_FONT_TYPE MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "glyphwright_add_font: FONT_TYPE must be a C identifier")
  endif()
  if(DEFINED GW_INCLUDE_HEADER AND GW_INCLUDE_HEADER MATCHES "^$|[\"\n\r\t]|\\\\$")
    message(FATAL_ERROR "glyphwright_add_font: INCLUDE_HEADER \"${GW_INCLUDE_HEADER}\" must name "
                        "a header that can stand between the quotes of the file's #include line: "
                        "not empty, no double quote or line break, no backslash at the end")
  endif()
  foreach(option IN LISTS GW_OPTIONS)
    if(option MATCHES "^--(name|size|cell-height|output-dir|depfile|help|version)(=|$)")
      message(FATAL_ERROR "glyphwright_add_font: --${CMAKE_MATCH_1} in OPTIONS would change the "
                          "file the rule promises; use the function's own arguments")
    endif()
  endforeach()
endfunction()

# The arguments that choose the fonts and the characters, from the caller's GW_ variables, and
# the files and folders CMake knows the export reads.
function(_glyphwright_font_and_text_arguments out_arguments out_depends)
  set(arguments "")
  set(depends "")
  foreach(face IN LISTS GW_FACE)
    list(APPEND arguments --face "${face}")
  endforeach()
  foreach(font IN LISTS GW_FONT)
    _glyphwright_font_argument("${font}" font_argument font_file)
    list(APPEND arguments --font "${font_argument}")
    list(APPEND depends "${font_file}")
  endforeach()
  foreach(path IN LISTS GW_TEXT_FROM)
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND arguments --text-from "${path}")
    if(IS_DIRECTORY "${path}")
      _glyphwright_walked_folders("${path}" folders)
      list(APPEND depends ${folders})
    elseif(EXISTS "${path}")
      list(APPEND depends "${path}")
    endif()
  endforeach()
  if(DEFINED GW_TEXT)
    list(APPEND arguments --text "${GW_TEXT}")
  endif()
  if(GW_ASCII)
    list(APPEND arguments --ascii)
  endif()
  if(DEFINED GW_FONT_TYPE)
    list(APPEND arguments --font-type "${GW_FONT_TYPE}")
  endif()
  if(DEFINED GW_CHARSET)
    list(APPEND arguments --charset "${GW_CHARSET}")
  endif()
  if(DEFINED GW_HINTING)
    list(APPEND arguments --hinting "${GW_HINTING}")
  endif()
  if(DEFINED GW_INCLUDE_HEADER)
    list(APPEND arguments --include-header "${GW_INCLUDE_HEADER}")
  endif()
  if(GW_STRICT)
    list(APPEND arguments --strict)
  endif()
  set(${out_arguments} "${arguments}" PARENT_SCOPE)
  set(${out_depends} "${depends}" PARENT_SCOPE)
endfunction()

function(glyphwright_add_font target)
  cmake_parse_arguments(PARSE_ARGV 1 GW "ASCII;STRICT"
                        "NAME;SIZE;CELL_HEIGHT;TEXT;CHARSET;HINTING;INCLUDE_HEADER;FONT_TYPE;REPORT"
                        "FACE;FONT;TEXT_FROM;OPTIONS")
  if("INCLUDE_HEADER" IN_LIST ARGN AND NOT DEFINED GW_INCLUDE_HEADER)
    set(GW_INCLUDE_HEADER "")  # given empty, which the checks refuse rather than drop
  endif()
  if(GW_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "glyphwright_add_font: unexpected arguments ${GW_UNPARSED_ARGUMENTS}")
  endif()
  _glyphwright_check_arguments("${target}")

  set(pixels 16)
  set(size_option --size)
  if(DEFINED GW_SIZE)
    set(pixels "${GW_SIZE}")
  elseif(DEFINED GW_CELL_HEIGHT)
    set(pixels "${GW_CELL_HEIGHT}")
    set(size_option --cell-height)
  endif()
  set(font_name "${GW_NAME}_${pixels}")
  string(LENGTH "${font_name}" name_length)
  if(name_length GREATER 48)
    message(FATAL_ERROR "glyphwright_add_font: ${font_name} is longer than 48 characters")
  endif()
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${font_name}.c")

  _glyphwright_font_and_text_arguments(arguments depends)
  list(PREPEND arguments --name "${GW_NAME}" ${size_option} "${pixels}")
  list(APPEND depends "$<TARGET_FILE:Glyphwright::glyphwright>")

  # The command leaves an unchanged file alone so that nothing recompiles; Ninja's restat sees
  # that, Make does not and would rerun the export on every build, so under Make the file is
  # marked as made.
  set(mark_made "")
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(mark_made COMMAND "${CMAKE_COMMAND}" -E touch_nocreate "${output}")
  endif()
  set(depfile_arguments "")
  if(CMAKE_GENERATOR MATCHES "Ninja|Makefiles" OR CMAKE_VERSION VERSION_GREATER_EQUAL 3.21)
    set(depfile_arguments DEPFILE "${output}.d")
    list(APPEND arguments --depfile "${output}.d")
  endif()
  set(report_arguments "")
  if(DEFINED GW_REPORT)
    set(report "${GW_REPORT}")
    cmake_path(ABSOLUTE_PATH report BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
    list(APPEND arguments --report "${report}")
    set(report_arguments BYPRODUCTS "${report}")
  endif()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND Glyphwright::glyphwright ${arguments} ${GW_OPTIONS}
            --output-dir "${CMAKE_CURRENT_BINARY_DIR}" --quiet
    ${mark_made}
    DEPENDS ${depends}
    ${depfile_arguments}
    ${report_arguments}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    COMMENT "Exporting font ${font_name}.c with glyphwright"
    VERBATIM)
  target_sources("${target}" PRIVATE "${output}")
endfunction()

cmake_policy(POP)
