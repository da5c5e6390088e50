# Translations beside the program: translate/zh.qm (Simplified Chinese) and
# translate/zh_hg.qm (Traditional Chinese) compiled from the .ts sources, and
# translate/qt_zh_CN.qm, Qt's own Chinese catalogues merged into one file
# (the stock qt_zh_CN.qm only names its parts, which would have to lie beside
# it). translations/update-ts.sh refreshes the .ts sources from the code.

set(ZORVIK_TRANSLATE_DIR ${CMAKE_BINARY_DIR}/translate)
set(zorvik_ts_files
  ${CMAKE_CURRENT_LIST_DIR}/zh.ts
  ${CMAKE_CURRENT_LIST_DIR}/zh_hg.ts)
# release-ts.py fails the build on a malformed catalogue or a warning of
# lrelease, which would otherwise drop texts without a word.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(zorvik_qm_files)
foreach(ts ${zorvik_ts_files})
  get_filename_component(qm_name ${ts} NAME_WE)
  set(qm ${ZORVIK_TRANSLATE_DIR}/${qm_name}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVIK_TRANSLATE_DIR}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/release-ts.py $<TARGET_FILE:Qt5::lrelease> ${ts} ${qm}
    DEPENDS ${ts} ${CMAKE_CURRENT_LIST_DIR}/release-ts.py
    COMMENT "Compiling ${qm_name}.ts"
    VERBATIM)
  list(APPEND zorvik_qm_files ${qm})
endforeach()
set_property(GLOBAL APPEND PROPERTY ZORVIK_ASSET_FILES ${zorvik_qm_files})

get_target_property(zorvik_qmake Qt5::qmake IMPORTED_LOCATION)
execute_process(COMMAND ${zorvik_qmake} -query QT_INSTALL_TRANSLATIONS
  OUTPUT_VARIABLE zorvik_qt_translations OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT zorvik_qt_translations)
  set(zorvik_qt_translations /usr/share/qt5/translations)
endif()
set(ZORVIK_QT_TRANSLATIONS_DIR ${zorvik_qt_translations} CACHE PATH "Folder of Qt's own .qm catalogues")
if(NOT EXISTS ${ZORVIK_QT_TRANSLATIONS_DIR}/qtbase_zh_CN.qm)
  message(FATAL_ERROR "${ZORVIK_QT_TRANSLATIONS_DIR}/qtbase_zh_CN.qm not found: install the Debian package qttranslations5-l10n")
endif()
file(GLOB zorvik_qt_catalogues ${ZORVIK_QT_TRANSLATIONS_DIR}/qt*_zh_CN.qm)
list(REMOVE_ITEM zorvik_qt_catalogues ${ZORVIK_QT_TRANSLATIONS_DIR}/qt_zh_CN.qm)
list(SORT zorvik_qt_catalogues)
add_custom_command(OUTPUT ${ZORVIK_TRANSLATE_DIR}/qt_zh_CN.qm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVIK_TRANSLATE_DIR}
  COMMAND Qt5::lconvert -o ${ZORVIK_TRANSLATE_DIR}/qt_zh_CN.qm ${zorvik_qt_catalogues}
  DEPENDS ${zorvik_qt_catalogues}
  COMMENT "Merging Qt's Chinese catalogues into translate/qt_zh_CN.qm"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY ZORVIK_ASSET_FILES ${ZORVIK_TRANSLATE_DIR}/qt_zh_CN.qm)
