# Qt 6 for a Windows target, as much of it as a syntax check needs: the host's
# Qt 6 headers (one set for every platform; the compiler's own _WIN32 selects
# Q_OS_WIN in qsystemdetection.h) and no library. The definitions are those Qt
# adds to the programs built with it on Windows.
set(Qt6_FOUND TRUE)
set(Qt6Core_VERSION_MAJOR 6)
set(Qt6Core_VERSION_MINOR 0)
if(NOT TARGET Qt6::moc)
  add_executable(Qt6::moc IMPORTED)
  set_target_properties(Qt6::moc PROPERTIES IMPORTED_LOCATION "${SORVANE_MOC_HOTE}")
endif()
foreach(module IN LISTS Qt6_FIND_COMPONENTS)
  set(Qt6_${module}_FOUND FALSE)
  if(TARGET Qt6::${module})
    set(Qt6_${module}_FOUND TRUE)
  elseif(IS_DIRECTORY "${SORVANE_ENTETES_QT6}/Qt${module}")
    add_library(Qt6::${module} INTERFACE IMPORTED)
    string(TOUPPER "${module}" majuscules)
    set_target_properties(Qt6::${module} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${SORVANE_ENTETES_QT6};${SORVANE_ENTETES_QT6}/Qt${module}"
      INTERFACE_COMPILE_DEFINITIONS "UNICODE;_UNICODE;QT_${majuscules}_LIB")
    set(Qt6_${module}_FOUND TRUE)
  endif()
endforeach()
