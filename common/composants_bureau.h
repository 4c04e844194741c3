// Desktop components: shared by the engine (rules R1 and R8) and the application,
// which never offers to close them, nor to keep them from starting, as ordinary
// programs.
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

// Programs that a desktop starts at login as parts of itself, though their
// autostart entries say nothing of it: XFCE marks none of its daemons, and GNOME
// and KDE leave a few unmarked. Switching one off breaks a piece of the desktop
// (no network icon, no notifications, no password prompts, no update notices),
// so they are never counted nor offered as programs the user chose. An add-on
// the user installed (a Bluetooth applet, a cloud client, a backup monitor) is
// not here: it can go without harming the desktop.
struct AideSession {
  // The file an entry's Exec starts; a full path where the file name alone is too
  // common a word to tell the program ("agent").
  std::string_view programme;
  std::string_view bureau;  // "GNOME", "KDE", "XFCE", or empty for several
  std::string_view libelle_en;
  std::string_view libelle_fr;
};

inline constexpr AideSession AIDES_SESSION[] = {
    // GNOME
    {"gnome-software", "GNOME", "Software updates", "Mises a jour des logiciels"},
    {"evolution-alarm-notify", "GNOME", "Calendar reminders", "Rappels de l'agenda"},
    {"gsd-disk-utility-notify", "GNOME", "Disk problem warnings", "Alertes de problemes de disque"},
    {"gnome-shell-overrides-migration.sh", "GNOME", "Settings migration after an update",
     "Migration des reglages apres une mise a jour"},
    {"gnome-keyring-daemon", "GNOME", "Password keyring", "Trousseau de mots de passe"},
    {"at-spi-bus-launcher", "", "Accessibility services", "Services d'accessibilite"},
    {"orca", "", "Screen reader (starts only when turned on)",
     "Lecteur d'ecran (ne demarre que s'il est active)"},
    {"xdg-user-dirs-gtk-update", "", "Personal folders set-up",
     "Mise en place des dossiers personnels"},
    {"xdg-user-dirs-update", "", "Personal folders set-up",
     "Mise en place des dossiers personnels"},
    {"im-launch", "", "Keyboard input methods", "Methodes de saisie au clavier"},
    {"start-pulseaudio-x11", "", "Sound server", "Serveur de son"},
    {"/usr/libexec/geoclue-2.0/demos/agent", "", "Location permission prompts",
     "Autorisations de localisation"},
    {"/usr/lib/geoclue-2.0/demos/agent", "", "Location permission prompts",
     "Autorisations de localisation"},
    // KDE Plasma
    {"klipper", "KDE", "Clipboard history", "Historique du presse-papiers"},
    {"kup-daemon", "KDE", "Scheduled backups", "Sauvegardes programmees"},
    {"kaccess", "KDE", "Accessibility services", "Services d'accessibilite"},
    {"xembedsniproxy", "KDE", "System tray icons", "Icones de la zone de notification"},
    {"gmenudbusmenuproxy", "KDE", "Application menus", "Menus des applications"},
    {"polkit-kde-authentication-agent-1", "KDE", "Administrator password prompts",
     "Demandes du mot de passe administrateur"},
    {"org_kde_powerdevil", "KDE", "Power management", "Gestion de l'energie"},
    {"DiscoverNotifier", "KDE", "Software updates", "Mises a jour des logiciels"},
    {"kdeconnectd", "KDE", "Phone connection (KDE Connect)",
     "Connexion au telephone (KDE Connect)"},
    {"kalendarac", "KDE", "Calendar reminders", "Rappels de l'agenda"},
    {"pam_kwallet_init", "KDE", "Password wallet", "Portefeuille de mots de passe"},
    // XFCE, and the applets it shares with other desktops
    {"xfsettingsd", "XFCE", "Desktop settings", "Reglages du bureau"},
    {"xfce4-notifyd", "XFCE", "Notifications", "Notifications"},
    {"xfce4-power-manager", "XFCE", "Power management", "Gestion de l'energie"},
    {"light-locker", "", "Screen lock", "Verrouillage de l'ecran"},
    {"polkit-gnome-authentication-agent-1", "", "Administrator password prompts",
     "Demandes du mot de passe administrateur"},
    {"xiccd", "", "Screen colour profiles", "Profils de couleur de l'ecran"},
    {"nm-applet", "", "Network icon", "Icone du reseau"},
    {"system-config-printer-applet", "", "Printer status", "Etat des imprimantes"},
};

// The helper started by that program (a bare name or a full path), or nullptr.
constexpr const AideSession* trouver_aide_session(std::string_view programme) {
  const auto barre = programme.rfind('/');
  const std::string_view nom =
      barre == std::string_view::npos ? programme : programme.substr(barre + 1);
  for (const auto& aide : AIDES_SESSION) {
    const bool chemin = aide.programme.find('/') != std::string_view::npos;
    if ((chemin ? programme : nom) == aide.programme) return &aide;
  }
  return nullptr;
}

}  // namespace sorvane
