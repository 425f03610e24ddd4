# Checks the include rule of the source tree: the core folders include no toolkit or media
# header and no adapter header, each adapter folder includes only its own toolkit's headers,
# and includes between folders run one way (entry points, adapters, shell, core, shared types
# and interfaces). Run at configure time and as a test:
#   cmake -DEVO_SOURCE_DIR=<root> -P cmake/LayerCheck.cmake

cmake_policy(SET CMP0057 NEW)

# Toolkit header patterns, by toolkit.
set(tk_qt "^Qt?[A-Z]")
set(tk_ffmpeg "^lib(av|sw)[a-z]*/")
set(tk_jpeg "^(jpeglib|jerror|jconfig|turbojpeg)\\.h")
set(tk_iconv "^iconv\\.h")
set(tk_openal "^AL/")
set(tk_sndfile "^sndfile")
set(tk_sdl "^SDL2?[/_.]")
set(tk_qtweb "^(QHttp|QWebSocket|QtHttpServer|QtWebSockets)")
set(tk_geographiclib "^GeographicLib/")
set(tk_qrencode "^qrencode\\.h")
set(tk_gdal "^(gdal|ogr|cpl_)[a-z_]*\\.h")
set(tk_osmium "^(osmium|protozero)/")
set(tk_zip "^zip\\.h")
set(tk_csv "^csv\\.h")
set(all_toolkits qt ffmpeg jpeg iconv openal sndfile sdl qtweb geographiclib qrencode gdal osmium zip
    csv)

# Per folder: the toolkits it may include and the folders whose headers it may include.
set(base common platform)
set(core data dynamics route controls presentation sound record studio)
set(adapters audio media devices remote gui track opendata i18n)

set(rule_common_tk "")
set(rule_common_dirs ${base})
set(rule_platform_tk "")
set(rule_platform_dirs ${base})
foreach(d ${core})
  set(rule_${d}_tk "")
  set(rule_${d}_dirs ${base} ${core})
endforeach()
set(rule_shell_tk "")
set(rule_shell_dirs ${base} ${core} shell)
# The route checker reads the data files as the preparation does; only entry points use it.
set(rule_checker_tk "")
set(rule_checker_dirs ${base} ${core} checker)
set(rule_audio_tk openal sndfile)
set(rule_audio_dirs ${base} ${core} shell audio)
set(rule_media_tk ffmpeg jpeg iconv)
set(rule_media_dirs ${base} ${core} shell media audio)
set(rule_devices_tk qt sdl)
set(rule_devices_dirs ${base} ${core} shell devices)
set(rule_remote_tk qt qtweb qrencode)
set(rule_remote_dirs ${base} ${core} shell remote)
# GPS tracks: GPX through Qt's XML reader, distances through GeographicLib.
set(rule_track_tk qt geographiclib)
set(rule_track_dirs ${base} ${core} track)
# Open data: rasters through GDAL, extracts through libosmium, feeds through libzip and libcsv.
set(rule_opendata_tk gdal osmium zip csv)
set(rule_opendata_dirs ${base} ${core} opendata)
# The program's languages: Qt's translators, nothing else.
set(rule_i18n_tk qt)
set(rule_i18n_dirs ${base} ${core} i18n)
set(rule_gui_tk qt)
set(rule_gui_dirs ${base} ${core} shell ${adapters})
# Sub-folders of the window program, one per window; they follow the window program's rule.
set(gui_subfolders gui/title gui/driving gui/report gui/studio)
foreach(d ${gui_subfolders})
  set(rule_${d}_tk ${rule_gui_tk})
  set(rule_${d}_dirs ${rule_gui_dirs})
endforeach()
# The studio checks the route being edited as the route checker does.
list(APPEND rule_gui/studio_dirs checker)

# Each subsystem's plain state structs are shared types: the program state in common/ gathers
# them, so they may be included from common/ and include only common/ and platform/ themselves.
set(state_headers data/RouteFile.h data/TrainFile.h data/ScreenStrings.h
    controls/ControlsState.h controls/PadState.h dynamics/DynamicsState.h presentation/PresentationState.h
    route/LineSideState.h route/SignalState.h route/StationState.h sound/SoundState.h)

set(problems "")
foreach(dir ${base} ${core} shell checker ${adapters} ${gui_subfolders})
  file(GLOB files ${EVO_SOURCE_DIR}/src/${dir}/*.h ${EVO_SOURCE_DIR}/src/${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "<([^>]+)>")
        set(header ${CMAKE_MATCH_1})
        foreach(tk ${all_toolkits})
          if(header MATCHES "${tk_${tk}}" AND NOT tk IN_LIST rule_${dir}_tk)
            list(APPEND problems "${f}: src/${dir} may not include the ${tk} header <${header}>")
          endif()
        endforeach()
      elseif(line MATCHES "\"(([^/\"]+)/[^\"]+)\"")
        set(included ${CMAKE_MATCH_1})
        set(target ${CMAKE_MATCH_2})
        file(RELATIVE_PATH self ${EVO_SOURCE_DIR}/src ${f})
        if(self IN_LIST state_headers)
          set(allowed ${base})
          list(APPEND allowed ${dir})
        elseif(included IN_LIST state_headers)
          set(allowed ${target})
        else()
          set(allowed ${rule_${dir}_dirs})
        endif()
        if(NOT target IN_LIST allowed)
          list(APPEND problems "${f}: src/${dir} may not include from ${target}/")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Include rule broken:\n  ${text}")
endif()
