# The program's translations (Qt Linguist). The .ts files in translations/ hold every text the
# program shows, English source texts with their English and Japanese translations; the build
# turns them into .qm files in translations/ beside app/, where the program finds them as it
# finds the installed ones in share/evoruvozu/translations.
#
#   ninja update_translations   lupdate: adds new texts to both .ts files, drops vanished ones
#   scripts/update-translations the same, then fills the English file's new entries
#
# The core's texts are marked with EVO_TRANSLATE_NOOP (common/Texts.h), read as
# QT_TRANSLATE_NOOP. No source line numbers are kept: a moved text changes no .ts file.
find_package(Qt6 6.4 REQUIRED COMPONENTS LinguistTools)

set(EVO_TS_FILES ${PROJECT_SOURCE_DIR}/translations/evoruvozu_en.ts
                 ${PROJECT_SOURCE_DIR}/translations/evoruvozu_ja.ts)
file(GLOB_RECURSE evo_translated_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h)
set(EVO_LUPDATE_OPTIONS -tr-function-alias QT_TRANSLATE_NOOP+=EVO_TRANSLATE_NOOP
                        -locations none -no-obsolete -source-language en -silent)
qt6_add_lupdate(evoruvozu TS_FILES ${EVO_TS_FILES} SOURCES ${evo_translated_sources}
                INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/app
                OPTIONS ${EVO_LUPDATE_OPTIONS})
set_source_files_properties(${EVO_TS_FILES} PROPERTIES
                            OUTPUT_LOCATION ${PROJECT_BINARY_DIR}/translations)
qt6_add_lrelease(evoruvozu TS_FILES ${EVO_TS_FILES} QM_FILES_OUTPUT_VARIABLE evo_qm_files
                 OPTIONS -silent)
install(FILES ${evo_qm_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/evoruvozu/translations)
