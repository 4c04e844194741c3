// Desktop components: shared by the engine (rules R1 and R8) and the application,
// which never offers to close them, nor to keep them from starting, as ordinary
// programs.
#pragma once

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/lecture.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <pwd.h>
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
    {"Xvfb", "Virtual display server", "Serveur graphique virtuel"},
    {"Xvnc", "Remote desktop display server (VNC)", "Serveur graphique du bureau a distance (VNC)"},
    {"Xtigervnc", "Remote desktop display server (VNC)", "Serveur graphique du bureau a distance (VNC)"},
    {"Xephyr", "Nested display server", "Serveur graphique imbrique"},
    {"gnome-shell", "GNOME shell", "Interface GNOME"},
    {"mutter", "Window manager (Mutter)", "Gestionnaire de fenetres (Mutter)"},
    {"plasmashell", "KDE Plasma shell", "Interface KDE Plasma"},
    {"kwin_x11", "KDE window manager", "Gestionnaire de fenetres KDE"},
    {"kwin_wayland", "KDE window manager", "Gestionnaire de fenetres KDE"},
    {"xfwm4", "XFCE window manager", "Gestionnaire de fenetres XFCE"},
    {"xfce4-panel", "XFCE panel", "Tableau de bord XFCE"},
    {"xfdesktop", "XFCE desktop", "Bureau XFCE"},
    {"xfsettingsd", "XFCE settings", "Reglages du bureau XFCE"},
    {"openbox", "Window manager (Openbox)", "Gestionnaire de fenetres (Openbox)"},
    {"marco", "MATE window manager", "Gestionnaire de fenetres MATE"},
    {"muffin", "Cinnamon window manager", "Gestionnaire de fenetres Cinnamon"},
    {"metacity", "Window manager (Metacity)", "Gestionnaire de fenetres (Metacity)"},
    {"lxpanel", "LXDE panel", "Tableau de bord LXDE"},
    {"lxqt-panel", "LXQt panel", "Tableau de bord LXQt"},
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
    "Xorg", "Xwayland", "X", "Xvfb", "Xvnc", "Xtigervnc", "Xephyr", "gdm", "gdm3", "gdm-session-wor", "gdm-x-session", "gdm-wayland-ses", "sddm",
    "sddm-helper", "lightdm", "lxdm", "lxdm-session", "xdm",
    // Window managers, panels and desktops: without them no window can be
    // moved, no program started, and the session's manager may end the session.
    "mutter", "kwin_x11", "xfwm4", "openbox", "marco", "muffin", "metacity", "plasmashell", "xfce4-panel",
    "xfdesktop", "xfsettingsd", "lxpanel", "lxqt-panel",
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

// Whose a process is, seen from the user's session. Only the user, the
// administrator and the system's own accounts (the display manager's among
// them) start the pieces of this session; any other account's program, however
// it is named, is that account's business.
enum class CompteProprietaire {
  utilisateur,
  systeme,  // root, an account of the system, a display manager's
  autre,    // another ordinary account: another person on this computer
  inconnu,  // its owner cannot be read
};

// Accounts that display managers run their login screens and sessions under,
// whatever number the distribution gave them.
inline constexpr std::string_view COMPTES_GESTIONNAIRE_AFFICHAGE[] = {"gdm", "Debian-gdm", "sddm", "lightdm"};

// Numbers below this one are the system's accounts (UID_MIN of login.defs);
// nobody, 65534, is anyone's to take and counts as an ordinary account.
inline constexpr long long PREMIER_UID_ORDINAIRE = 1000;
inline constexpr long long UID_NOBODY = 65534;

// The account of the owner `uid` (whose name is `nom_compte`, empty when
// unknown) for the session of `utilisateur`.
constexpr CompteProprietaire compte_du_proprietaire(std::optional<long long> uid, long long utilisateur,
                                        std::string_view nom_compte) {
  if (!uid) return CompteProprietaire::inconnu;
  if (*uid == utilisateur) return CompteProprietaire::utilisateur;
  if (*uid == 0 || (*uid < PREMIER_UID_ORDINAIRE && *uid > 0)) return CompteProprietaire::systeme;
  for (const std::string_view gestionnaire : COMPTES_GESTIONNAIRE_AFFICHAGE)
    if (nom_compte == gestionnaire) return CompteProprietaire::systeme;
  return CompteProprietaire::autre;
}

// What /proc tells of where a process comes from. Built from an origin alone
// it says nothing of the owner, and the program decides.
struct Provenance {
  OrigineProgramme origine = OrigineProgramme::inconnue;
  CompteProprietaire compte = CompteProprietaire::inconnu;
  // The program's file name, from its exe link or, when that cannot be read,
  // its command line's first argument: whole where the kernel cuts the short
  // name to 15 bytes. Empty when neither tells.
  std::string fichier;
  std::string nom_compte;  // the owner's account name, or its number
  Provenance(OrigineProgramme o = OrigineProgramme::inconnue, CompteProprietaire c = CompteProprietaire::inconnu, std::string f = {},
             std::string n = {})  // NOLINT: an origin alone is a provenance
      : origine(o), compte(c), fichier(std::move(f)), nom_compte(std::move(n)) {}
};

// What a process is to the user's session.
struct JugementBureau {
  const ProcessusFantome* composant = nullptr;  // the session's own component it is
  bool tient_la_session = false;                // never to be closed: a restart instead
  bool autre_compte = false;                    // another person's program: not the user's to close
};

// The component that `nom`, a short name perhaps cut to 15 bytes, names, the
// program's whole file name `fichier` telling a cut name's.
constexpr const ProcessusFantome* fantome_nomme(std::string_view nom, std::string_view fichier) {
  if (const auto* fantome = trouver_fantome(nom)) return fantome;
  if (nom.size() == 15 && fichier.size() > 15 && fichier.substr(0, 15) == nom) return trouver_fantome(fichier);
  return nullptr;
}

// Whether the short name could be a component's or a session piece's, cut
// or not: only those need their provenance read.
constexpr bool nom_a_examiner(std::string_view nom) {
  if (trouver_fantome(nom) || nom_de_composant_session(nom)) return true;
  if (nom.size() != 15) return false;
  for (const auto& fantome : PROCESSUS_FANTOMES)
    if (fantome.nom.size() > 15 && fantome.nom.substr(0, 15) == nom) return true;
  return false;
}

// The one judgement of the engine, the application's close list and the
// watcher. A component is the user's session's when it is the user's, the
// administrator's or the system's, and its program is the system's own (a
// program that cannot be read keeps its name's benefit, as only its owner
// could have named it). Another ordinary account's process is never the
// user's component, whatever it is called.
inline JugementBureau juger_bureau(std::string_view nom, const Provenance& p, bool wayland) {
  if (p.compte == CompteProprietaire::autre) return {nullptr, false, true};
  if (p.origine == OrigineProgramme::ailleurs) return {};
  JugementBureau jugement;
  jugement.composant = fantome_nomme(nom, p.fichier);
  jugement.tient_la_session = tient_la_session(nom, p.origine, wayland) ||
                              (jugement.composant && tient_la_session(jugement.composant->nom, p.origine, wayland));
  return jugement;
}

// The user whose session is judged: the one running the program, or, for a
// program run as root through sudo or pkexec, the one who asked for it.
inline long long utilisateur_de_la_session(long long uid, const char* sudo_uid, const char* pkexec_uid) {
  if (uid != 0) return uid;
  // pkexec first: run from a sudo shell, it names the user of that shell.
  for (const char* texte : {pkexec_uid, sudo_uid})
    if (texte != nullptr)
      if (const auto autre = lire_entier(texte); autre && *autre > 0) return *autre;
  return uid;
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

namespace detail_bureau {

// The head of a small /proc file, never waited on; nothing when unreadable.
inline std::optional<std::string> lire_tete(const std::string& chemin, std::size_t taille) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string tete(taille, '\0');
  const ssize_t lu = ::read(fd, tete.data(), tete.size());
  ::close(fd);
  if (lu < 0) return std::nullopt;
  tete.resize(static_cast<std::size_t>(lu));
  return tete;
}

inline std::string nom_du_compte(long long uid) {
  passwd entree{};
  passwd* trouve = nullptr;
  std::array<char, 4096> tampon{};
  if (uid >= 0 && ::getpwuid_r(static_cast<uid_t>(uid), &entree, tampon.data(), tampon.size(), &trouve) == 0 &&
      trouve != nullptr && trouve->pw_name != nullptr)
    return trouve->pw_name;
  return std::to_string(uid);
}

}  // namespace detail_bureau

// The real user id of a process from its status text; nothing without one.
inline std::optional<long long> uid_du_status(std::string_view status) {
  const auto valeur = apres_cle(status, "Uid:");
  if (!valeur) return std::nullopt;
  const auto debut = valeur->find_first_not_of(" \t");
  if (debut == std::string_view::npos) return std::nullopt;
  const auto reste = valeur->substr(debut);
  const auto uid = lire_entier(reste.substr(0, reste.find_first_of(" \t\r")));
  if (!uid || *uid < 0) return std::nullopt;
  return uid;
}

// The real user id of the process whose folder is `dossier_processus`;
// nothing when it cannot be read (ended, or a tree without one).
inline std::optional<long long> uid_du_processus(const std::string& dossier_processus) {
  // Uid comes within the first lines of status.
  const auto status = detail_bureau::lire_tete(dossier_processus + "/status", 2048);
  return status ? uid_du_status(*status) : std::nullopt;
}

// Where the process of short name `nom`, whose folder is `dossier_processus`,
// comes from, for the session of `utilisateur`. The exe link of the
// administrator's and the system's processes cannot be read by an ordinary
// user; their command line's first argument, which only they could have
// written, stands for it.
inline Provenance provenance_du_processus(std::string_view nom, const std::string& dossier_processus,
                                          long long utilisateur) {
  Provenance p;
  const auto uid = uid_du_processus(dossier_processus);
  if (uid && *uid != utilisateur) p.nom_compte = detail_bureau::nom_du_compte(*uid);
  p.compte = compte_du_proprietaire(uid, utilisateur, p.nom_compte);
  std::optional<std::string> programme = programme_du_processus(dossier_processus);
  if (!programme) {
    const auto ligne = detail_bureau::lire_tete(dossier_processus + "/cmdline", 4096);
    if (ligne && !ligne->empty()) {
      std::string premier = ligne->substr(0, ligne->find('\0'));
      if (!premier.empty() && premier.front() == '/' && p.compte != CompteProprietaire::autre) programme = premier;
      else if (!premier.empty()) p.fichier = premier.substr(premier.rfind('/') + 1);
    }
  }
  if (programme) {
    p.origine = origine_programme(nom, std::string_view(*programme));
    std::string_view chemin = *programme;
    constexpr std::string_view efface = " (deleted)";
    if (chemin.ends_with(efface)) chemin.remove_suffix(efface.size());
    p.fichier = std::string(chemin.substr(chemin.rfind('/') + 1));
  }
  return p;
}

// The judgement of the process of that short name and folder.
inline JugementBureau juger_processus_du_bureau(std::string_view nom, const std::string& dossier_processus,
                                                long long utilisateur, bool wayland) {
  return juger_bureau(nom, provenance_du_processus(nom, dossier_processus, utilisateur), wayland);
}

// The user of this session, as the running program sees it.
inline long long utilisateur_courant() {
  return utilisateur_de_la_session(static_cast<long long>(::getuid()), std::getenv("SUDO_UID"),
                                   std::getenv("PKEXEC_UID"));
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
