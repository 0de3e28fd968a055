# The framework's modules are compiled once, into tamber_juce, and every target of the tree
# links that one library. The module targets are linked PRIVATE so that their sources are not
# pulled into each consumer; their include paths and definitions are re-exported by hand.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian's framework uses the system's codecs, image libraries and curl instead of its bundled copies.
pkg_check_modules(TAMBER_SYSLIBS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)
# curl is opened by the framework when the first transfer starts, not linked: it and the thirty
# libraries it pulls in (TLS, Kerberos, LDAP, ...) would be loaded at every start for a download
# that happens once. Only its headers are needed here.
pkg_check_modules(TAMBER_CURL REQUIRED libcurl)

add_library(tamber_juce STATIC)
target_link_libraries(tamber_juce
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
  PUBLIC
    juce::juce_recommended_config_flags
    PkgConfig::TAMBER_SYSLIBS)

target_compile_definitions(tamber_juce PUBLIC
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
  JUCE_JACK=1
  JUCE_ALSA=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_USE_XRANDR=1
  JUCE_USE_XINERAMA=1
  JucePlugin_Name="${PROJECT_NAME}"
  JucePlugin_VersionString="${PROJECT_VERSION}"
  JucePlugin_Build_Standalone=1
  JucePlugin_Enable_IAA=0)

target_include_directories(tamber_juce PRIVATE ${TAMBER_CURL_INCLUDE_DIRS})

target_include_directories(tamber_juce INTERFACE
  $<TARGET_PROPERTY:tamber_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tamber_juce INTERFACE
  $<TARGET_PROPERTY:tamber_juce,COMPILE_DEFINITIONS>)

# A debug build of the framework keeps its assertions on.
target_compile_definitions(tamber_juce PUBLIC $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>)
