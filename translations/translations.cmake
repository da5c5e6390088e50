# Translations beside the program: translate/zh.qm (Simplified Chinese) and
# translate/zh_hg.qm (Traditional Chinese) compiled from the .ts sources, and
# translate/qt_zh_CN.qm, Qt's own Chinese catalogues merged into one file
# (the stock qt_zh_CN.qm only names its parts, which would have to lie beside
# it). translations/update-ts.sh refreshes the .ts sources from the code.

set(ZORVIK_TRANSLATE_DIR ${CMAKE_BINARY_DIR}/translate)
set(zorvik_ts_files
  ${CMAKE_CURRENT_LIST_DIR}/zh.ts
  ${CMAKE_CURRENT_LIST_DIR}/zh_hg.ts)
set_source_files_properties(${zorvik_ts_files} PROPERTIES OUTPUT_LOCATION ${ZORVIK_TRANSLATE_DIR})
qt5_add_translation(zorvik_qm_files ${zorvik_ts_files} OPTIONS -silent)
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
