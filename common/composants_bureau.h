// Desktop components: shared by the engine (rule R1) and the application, which
// never offers to close them as ordinary programs.
#pragma once

#include <string_view>

namespace sorvane {

struct ProcessusFantome {
  std::string_view nom;  // short name as /proc/<pid>/stat gives it, case included
  std::string_view libelle_en;
  std::string_view libelle_fr;
};

inline constexpr ProcessusFantome PROCESSUS_FANTOMES[] = {
    {"Xorg", "X11 display server", "Serveur graphique X11"},
    {"Xwayland", "X11 compatibility under Wayland", "Compatibilite X11 sous Wayland"},
    {"gnome-shell", "GNOME shell", "Interface GNOME"},
    {"plasmashell", "KDE Plasma shell", "Interface KDE Plasma"},
    {"kwin_x11", "KDE window manager", "Gestionnaire de fenetres KDE"},
    {"kwin_wayland", "KDE window manager", "Gestionnaire de fenetres KDE"},
    {"xfwm4", "XFCE window manager", "Gestionnaire de fenetres XFCE"},
    {"tracker-miner-fs-3", "File indexing (GNOME)", "Indexation des fichiers (GNOME)"},
    {"baloo_file", "File indexing (KDE)", "Indexation des fichiers (KDE)"},
    {"gvfsd", "Device access (GVFS)", "Acces aux peripheriques (GVFS)"},
    {"ibus-daemon", "Keyboard input (IBus)", "Saisie clavier (IBus)"},
};

// The component of that exact short name, or nullptr.
constexpr const ProcessusFantome* trouver_fantome(std::string_view nom) {
  for (const auto& fantome : PROCESSUS_FANTOMES)
    if (fantome.nom == nom) return &fantome;
  return nullptr;
}

}  // namespace sorvane
