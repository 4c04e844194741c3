# nlohmann-json, header only, from a folder holding nothing else: its host
# folder is /usr/include, whose C library headers must not shadow the cross
# compiler's own.
set(nlohmann_json_FOUND TRUE)
set(nlohmann_json_VERSION 3.11.2)
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${SORVANE_ENTETES_JSON}")
endif()
