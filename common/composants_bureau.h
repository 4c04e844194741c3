// Desktop components: shared by the engine (rules R1 and R8) and the application,
// which never offers to close them, nor to keep them from starting, as ordinary
// programs.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#if !defined(_WIN32)
#include <unistd.h>
#endif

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

// Where the program file of a process lies: in a folder only the system's
// administrator writes to, where the distribution installs its programs, or
// anywhere else (a download, a copy in /tmp, the user's own folders). A name is
// any file name a user cares to give: only the place tells the desktop's own
// component from a program that merely bears its name.
enum class OrigineProgramme {
  systeme,
  ailleurs,
  inconnue,  // the link cannot be read: another account's process, or one ended
};

inline constexpr std::string_view DOSSIERS_SYSTEME[] = {
    "/usr/bin/", "/usr/sbin/", "/usr/lib/", "/usr/lib32/", "/usr/lib64/", "/usr/libexec/",
    "/bin/",     "/sbin/",     "/lib/",     "/lib32/",     "/lib64/",
};

// Whether `nom` is one of the programs that hold the session together (below).
constexpr bool nom_de_composant_session(std::string_view nom);

// The origin of the process of short name `nom` whose program file is `cible`,
// the target of /proc/<pid>/exe; nothing when the link could not be read. A
// process runs the system's own program when that file lies in a system folder
// and the name is the file's (cut to the 15 bytes the kernel keeps): a link
// named "gnome-shell" to the system's /usr/bin/sh is not GNOME's shell. One
// that runs a program of the session under another name (pipewire-pulse is
// pipewire) is the session's too. A program replaced on disk by an update
// since it started keeps its place, marked " (deleted)".
constexpr OrigineProgramme origine_programme(std::string_view nom, std::optional<std::string_view> cible) {
  if (!cible) return OrigineProgramme::inconnue;
  std::string_view chemin = *cible;
  constexpr std::string_view efface = " (deleted)";
  if (chemin.size() > efface.size() && chemin.substr(chemin.size() - efface.size()) == efface)
    chemin.remove_suffix(efface.size());
  // The kernel gives a resolved path; a "." or ".." in one could climb out of
  // the folder it seems to be in.
  if (chemin.find("/./") != std::string_view::npos || chemin.find("/../") != std::string_view::npos ||
      chemin.ends_with("/.") || chemin.ends_with("/.."))
    return OrigineProgramme::ailleurs;
  bool systeme = false;
  for (const std::string_view dossier : DOSSIERS_SYSTEME)
    systeme = systeme || (chemin.size() > dossier.size() && chemin.starts_with(dossier));
  if (!systeme) return OrigineProgramme::ailleurs;
  const std::string_view fichier = chemin.substr(chemin.rfind('/') + 1).substr(0, 15);
  return fichier == nom || nom_de_composant_session(fichier) ? OrigineProgramme::systeme
                                                              : OrigineProgramme::ailleurs;
}

// The desktop component a process is, from its short name and the origin of
// its program, or nullptr. A program of that name from anywhere but the
// system's folders is an ordinary program. One whose file cannot be read keeps
// its name's benefit: it belongs to another account (the login screen's, or
// the system's), which this user cannot have named.
constexpr const ProcessusFantome* composant_du_bureau(std::string_view nom, OrigineProgramme origine) {
  return origine == OrigineProgramme::ailleurs ? nullptr : trouver_fantome(nom);
}

// What holds the user's session together: the display, the session's managers,
// the message bus, sound, password prompts, device access and accessibility.
// Ending one ends or breaks the session, and unsaved documents with it; it is
// never offered for closing, nor said to be safe to close. Short names as
// /proc gives them, cut to 15 characters.
inline constexpr std::string_view COMPOSANTS_SESSION[] = {
    // The service managers and the session's managers.
    "systemd", "(sd-pam)", "gnome-session-b", "gnome-session-c", "gnome-session-s", "ksmserver",
    "startplasma-x11", "startplasma-way", "plasma_session", "xfce4-session", "mate-session",
    "cinnamon-sessio", "lxsession", "lxqt-session",
    // The display servers and the display managers with their session helpers.
    "Xorg", "Xwayland", "X", "gdm", "gdm3", "gdm-session-wor", "gdm-x-session", "gdm-wayland-ses", "sddm",
    "sddm-helper", "lightdm", "lxdm", "lxdm-session", "xdm",
    // Compositors that are the display themselves.
    "sway", "weston", "Hyprland", "labwc", "wayfire", "river",
    // The message bus every desktop program talks through.
    "dbus-daemon", "dbus-broker", "dbus-broker-lau",
    // Sound and screen sharing, the keyring and the portals.
    "pipewire", "pipewire-pulse", "wireplumber", "pulseaudio", "gnome-keyring-d", "xdg-desktop-por",
    "xdg-document-po", "xdg-permission-",
    // Administrator password prompts, device access, accessibility.
    "polkitd", "gvfsd", "at-spi-bus-laun", "at-spi2-registr",
};

// Shells that draw the desktop under X11 but are the display server itself
// under Wayland.
inline constexpr std::string_view COMPOSITEURS_WAYLAND[] = {"gnome-shell", "kwin_wayland", "mutter"};

constexpr bool nom_de_composant_session(std::string_view nom) {
  for (const std::string_view composant : COMPOSANTS_SESSION)
    if (composant == nom) return true;
  return false;
}

// Whether the process of that short name and origin holds the session together;
// `wayland` says whether the session is a Wayland one. A copy run from
// elsewhere holds nothing; one whose file cannot be read is taken at its name.
constexpr bool tient_la_session(std::string_view nom, OrigineProgramme origine, bool wayland) {
  if (origine == OrigineProgramme::ailleurs) return false;
  if (nom_de_composant_session(nom)) return true;
  if (wayland)
    for (const std::string_view compositeur : COMPOSITEURS_WAYLAND)
      if (compositeur == nom) return true;
  return false;
}

#if !defined(_WIN32)
// The target of the exe link of a process, whose folder is `dossier_processus`
// (/proc/<pid> under the root being read); nothing when it cannot be read.
inline std::optional<std::string> programme_du_processus(const std::string& dossier_processus) {
  std::array<char, 4096> cible{};
  const ssize_t n = ::readlink((dossier_processus + "/exe").c_str(), cible.data(), cible.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= cible.size()) return std::nullopt;
  return std::string(cible.data(), static_cast<std::size_t>(n));
}

// The origin of the process of short name `nom` whose folder is `dossier_processus`.
inline OrigineProgramme origine_du_processus(std::string_view nom, const std::string& dossier_processus) {
  const auto cible = programme_du_processus(dossier_processus);
  return cible ? origine_programme(nom, std::string_view(*cible)) : OrigineProgramme::inconnue;
}
#endif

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
