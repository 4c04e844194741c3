# The finding cards' helper units, added to the interface library. Included
# from here and from the cards' tests; the guard keeps them from being added
# twice.
include_guard(GLOBAL)
target_sources(sorvane_app_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/choix_bouton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/choix_bouton.h
  ${CMAKE_CURRENT_LIST_DIR}/boites_carte.cpp
  ${CMAKE_CURRENT_LIST_DIR}/boites_carte.h
)
