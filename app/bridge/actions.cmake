# The system actions behind the fix buttons: one interface, the decisions both
# platforms share, and the backend of the platform being built.
add_library(sorvane_actions STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/bridge/actions_systeme.h
  ${CMAKE_CURRENT_SOURCE_DIR}/bridge/actions_systeme_commun.h
  ${CMAKE_CURRENT_SOURCE_DIR}/bridge/actions_systeme_commun.cpp
)
if(WIN32)
  target_sources(sorvane_actions PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bridge/actions_systeme_windows.cpp)
  target_link_libraries(sorvane_actions PRIVATE shell32)
else()
  target_sources(sorvane_actions PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bridge/actions_systeme_linux.cpp)
endif()
target_include_directories(sorvane_actions
  PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
  PRIVATE ${CMAKE_SOURCE_DIR}/engine)
target_link_libraries(sorvane_actions PUBLIC sorvane_options sorvane_common sorvane_app_noyau Qt6::Core nlohmann_json::nlohmann_json)
