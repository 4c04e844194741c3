// The programs a desktop session starts at login, read from its XDG Autostart
// entries the way the session reads them. The engine counts them (rule R8) and
// the application lists the same entries for the user to switch off: both go
// through here, so that what one counts the other shows, and neither ever takes
// a part of the desktop for a program the user chose.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/composants_bureau.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sorvane {

// The keys of a desktop entry's [Desktop Entry] group, localized keys such as
// "Name[fr]" under their full name.
using ClesEntree = std::map<std::string, std::string, std::less<>>;

struct EntreeBureauLue {
  bool groupe_trouve = false;  // the file has a [Desktop Entry] group
  ClesEntree cles;
};

// Why an entry does not start a program the user chose at login.
enum class RaisonNonLancee {
  aucune,               // it does: counted
  entree_invalide,      // no [Desktop Entry] group, or no Exec: nothing to start
  pas_une_application,  // Type other than Application
  masquee,              // Hidden=true (how the user's copy switches a system entry off)
  desactivee,           // X-GNOME-Autostart-enabled=false
  autre_bureau,         // OnlyShowIn / NotShowIn leave the current desktop out
  programme_absent,     // TryExec names a program that is not installed
  service_systemd,      // X-GNOME-HiddenUnderSystemd=true: a user unit starts it instead
  phase_session,        // X-GNOME-Autostart-Phase / X-KDE-autostart-phase: a session component
  composant_bureau,     // a program the desktop starts as part of itself
};

enum class OrigineEntree { utilisateur, systeme };

// One autostart entry as the session sees it: the most important file of its name.
struct EntreeDemarrage {
  std::string fichier;  // "nm-applet.desktop"
  std::string chemin;   // the file read
  OrigineEntree origine = OrigineEntree::systeme;
  std::string nom;        // Name, or the file name without ".desktop"
  std::string commande;   // Exec, empty when there is none
  std::string programme;  // what Exec starts: "nm-applet", "/usr/libexec/gsd-power"
  bool lancee = true;     // started at login as a program of the user's: counted
  RaisonNonLancee raison = RaisonNonLancee::aucune;
  // Switched off (Hidden, X-GNOME-Autostart-enabled=false), by the user or as
  // shipped, and counted but for that: a program the user may be shown as not
  // starting, never a part of the desktop.
  bool eteinte = false;
};

// Where to look and what the session is.
struct ContexteDemarrage {
  std::string dossier_utilisateur;            // its entries hide the system's of the same name
  std::vector<std::string> dossiers_systeme;  // most important first
  // XDG_CURRENT_DESKTOP, or what stands for it (`bureaux_de_la_session`); empty
  // when unknown
  std::vector<std::string> bureaux;
  // Whether a TryExec program is installed: a bare name is looked for on the
  // PATH, a path is tested as it is.
  std::function<bool(std::string_view)> programme_installe;
};

// An entry file of a hostile size is read no further than this: real ones, with
// their hundreds of translated names, stay far below.
inline constexpr std::size_t TAILLE_MAX_ENTREE = 4u * 1024 * 1024;

// The standard program folders, searched besides the PATH: the engine may run
// with a shorter PATH than the session that starts the entries.
inline constexpr std::string_view DOSSIERS_PROGRAMMES[] = {
    "/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"};

namespace detail_xdg {

inline constexpr std::string_view BLANCS = " \t\r\n\f\v";

inline std::string_view rogner(std::string_view s) {
  const auto debut = s.find_first_not_of(BLANCS);
  if (debut == std::string_view::npos) return {};
  return s.substr(debut, s.find_last_not_of(BLANCS) - debut + 1);
}

inline std::string minuscules(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Booleans as GLib and KConfig both read them.
inline bool vrai(std::string_view valeur) {
  const std::string v = minuscules(rogner(valeur));
  return v == "true" || v == "1";
}
inline bool faux(std::string_view valeur) {
  const std::string v = minuscules(rogner(valeur));
  return v == "false" || v == "0";
}

inline std::vector<std::string> decouper(std::string_view texte, char separateur) {
  std::vector<std::string> morceaux;
  std::size_t debut = 0;
  while (debut <= texte.size()) {
    auto fin = texte.find(separateur, debut);
    if (fin == std::string_view::npos) fin = texte.size();
    const std::string_view morceau = rogner(texte.substr(debut, fin - debut));
    if (!morceau.empty()) morceaux.emplace_back(morceau);
    debut = fin + 1;
  }
  return morceaux;
}

inline std::string_view valeur(const ClesEntree& cles, std::string_view cle) {
  const auto trouvee = cles.find(cle);
  return trouvee == cles.end() ? std::string_view{} : std::string_view(trouvee->second);
}

inline std::string_view nom_de_fichier(std::string_view chemin) {
  const auto barre = chemin.rfind('/');
  return barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
}

// Words of a command line as a POSIX shell splits them, which is how GLib and
// KDE split Exec before running it: 'single' and "double" quotes, backslashes.
inline std::vector<std::string> mots_shell(std::string_view ligne) {
  std::vector<std::string> mots;
  std::string mot;
  bool dans_mot = false;
  for (std::size_t i = 0; i < ligne.size(); ++i) {
    const char c = ligne[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (dans_mot) mots.push_back(std::move(mot));
      mot.clear();
      dans_mot = false;
    } else if (c == '\'') {
      dans_mot = true;
      const auto fin = ligne.find('\'', i + 1);
      const auto stop = fin == std::string_view::npos ? ligne.size() : fin;
      mot.append(ligne.substr(i + 1, stop - i - 1));
      i = stop;
    } else if (c == '"') {
      dans_mot = true;
      for (++i; i < ligne.size() && ligne[i] != '"'; ++i) {
        if (ligne[i] == '\\' && i + 1 < ligne.size() &&
            std::string_view("\"\\$`").find(ligne[i + 1]) != std::string_view::npos)
          ++i;
        mot.push_back(ligne[i]);
      }
    } else if (c == '\\') {
      dans_mot = true;
      if (i + 1 < ligne.size()) mot.push_back(ligne[++i]);
    } else {
      dans_mot = true;
      mot.push_back(c);
    }
  }
  if (dans_mot) mots.push_back(std::move(mot));
  return mots;
}

inline bool affectation(std::string_view mot) {
  const auto egal = mot.find('=');
  if (egal == std::string_view::npos || egal == 0) return false;
  return std::all_of(mot.begin(), mot.begin() + static_cast<std::ptrdiff_t>(egal), [](char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

inline std::string programme_des_mots(const std::vector<std::string>& mots, int profondeur) {
  std::size_t i = 0;
  // "env A=1 B=2 program", and a shell's own "A=1 program".
  if (i < mots.size() && nom_de_fichier(mots[i]) == "env") {
    ++i;
    while (i < mots.size() && !mots[i].empty() && mots[i][0] == '-') ++i;
  }
  while (i < mots.size() && affectation(mots[i])) ++i;
  if (i >= mots.size()) return {};
  const std::string_view programme = mots[i];
  const std::string_view nom = nom_de_fichier(programme);
  if ((nom == "sh" || nom == "bash" || nom == "dash") && profondeur < 3) {
    // "sh -c 'script'" starts what the script starts first; "sh script.sh" the script.
    bool script_en_ligne = false;
    for (++i; i < mots.size() && !mots[i].empty() && mots[i][0] == '-'; ++i)
      if (mots[i].size() > 1 && mots[i][1] != '-' && mots[i].find('c') != std::string::npos)
        script_en_ligne = true;
    if (i < mots.size())
      return script_en_ligne ? programme_des_mots(mots_shell(mots[i]), profondeur + 1) : mots[i];
  }
  return std::string(programme);
}

// Regular files only, following links: a fifo named *.desktop would block the read.
inline bool fichier_regulier(const std::filesystem::path& chemin) {
  std::error_code erreur;
  return std::filesystem::is_regular_file(chemin, erreur);
}

inline bool lire_debut(const std::filesystem::path& chemin, std::string& texte) {
  std::ifstream flux(chemin, std::ios::binary);
  if (!flux) return false;
  texte.clear();
  // Grown by what the file holds: a buffer of the whole bound, filled up front, was
  // half of the engine's memory for entries of a few hundred bytes.
  std::array<char, 16384> morceau{};
  while (texte.size() < TAILLE_MAX_ENTREE) {
    const std::size_t voulu = std::min(morceau.size(), TAILLE_MAX_ENTREE - texte.size());
    flux.read(morceau.data(), static_cast<std::streamsize>(voulu));
    if (flux.bad()) return false;
    const auto lu = static_cast<std::size_t>(flux.gcount());
    texte.append(morceau.data(), lu);
    if (lu < voulu) break;
  }
  return true;
}

inline std::vector<std::string> noms_d_entrees(const std::string& dossier) {
  std::vector<std::string> noms;
  std::error_code erreur;
  std::filesystem::directory_iterator iterateur(dossier, erreur);
  if (erreur) return noms;
  for (const std::filesystem::directory_iterator fin; iterateur != fin;
       iterateur.increment(erreur)) {
    if (erreur) break;
    std::string nom = iterateur->path().filename().string();
    if (nom.size() > 8 && nom.compare(nom.size() - 8, 8, ".desktop") == 0)
      noms.push_back(std::move(nom));
  }
  std::sort(noms.begin(), noms.end());
  return noms;
}

inline std::string sans_barre_finale(std::string chemin) {
  while (chemin.size() > 1 && chemin.back() == '/') chemin.pop_back();
  return chemin;
}

inline std::string variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  return valeur == nullptr ? std::string() : std::string(valeur);
}

}  // namespace detail_xdg

// The [Desktop Entry] group of a desktop entry file: "#" lines are comments,
// white space around "=" does not count, other groups are left out and a later
// key replaces an earlier one.
inline EntreeBureauLue lire_entree_bureau(std::string_view texte) {
  EntreeBureauLue entree;
  bool dans_groupe = false;
  std::size_t debut = 0;
  while (debut < texte.size()) {
    auto fin = texte.find('\n', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    const std::string_view ligne = detail_xdg::rogner(texte.substr(debut, fin - debut));
    debut = fin + 1;
    if (ligne.empty() || ligne.front() == '#') continue;
    if (ligne.front() == '[') {
      dans_groupe = ligne == "[Desktop Entry]";
      entree.groupe_trouve = entree.groupe_trouve || dans_groupe;
      continue;
    }
    const auto egal = ligne.find('=');
    if (!dans_groupe || egal == std::string_view::npos) continue;
    const std::string_view cle = detail_xdg::rogner(ligne.substr(0, egal));
    if (cle.empty()) continue;
    entree.cles.insert_or_assign(std::string(cle),
                                 std::string(detail_xdg::rogner(ligne.substr(egal + 1))));
  }
  return entree;
}

// The program an Exec line starts, as written there: "nm-applet",
// "/usr/libexec/gsd-power"; through "env" and "sh -c". Empty when there is none.
inline std::string programme_de_commande(std::string_view commande) {
  return detail_xdg::programme_des_mots(detail_xdg::mots_shell(commande), 0);
}

// A program that the desktop starts as part of itself: a helper of the session,
// or a component the engine already watches as one.
inline bool programme_du_bureau(std::string_view programme) {
  if (programme.empty()) return false;
  return trouver_aide_session(programme) != nullptr ||
         trouver_fantome(detail_xdg::nom_de_fichier(programme)) != nullptr;
}

// Whether the session starts this entry as a program the user chose, and why not.
// With no current desktop known, OnlyShowIn and NotShowIn are not looked at.
inline RaisonNonLancee juger_entree(
    const EntreeBureauLue& entree, const std::vector<std::string>& bureaux,
    const std::function<bool(std::string_view)>& programme_installe) {
  using detail_xdg::valeur;
  const ClesEntree& cles = entree.cles;
  if (!entree.groupe_trouve) return RaisonNonLancee::entree_invalide;
  if (detail_xdg::vrai(valeur(cles, "Hidden"))) return RaisonNonLancee::masquee;
  const std::string_view type = valeur(cles, "Type");
  if (!type.empty() && type != "Application") return RaisonNonLancee::pas_une_application;
  if (valeur(cles, "Exec").empty()) return RaisonNonLancee::entree_invalide;
  if (detail_xdg::faux(valeur(cles, "X-GNOME-Autostart-enabled")))
    return RaisonNonLancee::desactivee;
  if (!bureaux.empty()) {
    // Each current desktop in its order, as GLib decides: the first named by
    // either list settles it.
    const auto seulement = detail_xdg::decouper(valeur(cles, "OnlyShowIn"), ';');
    const auto jamais = detail_xdg::decouper(valeur(cles, "NotShowIn"), ';');
    bool decide = false, montree = seulement.empty();
    for (const auto& bureau : bureaux) {
      if (std::find(seulement.begin(), seulement.end(), bureau) != seulement.end()) {
        decide = montree = true;
      } else if (std::find(jamais.begin(), jamais.end(), bureau) != jamais.end()) {
        decide = true;
        montree = false;
      }
      if (decide) break;
    }
    if (!montree) return RaisonNonLancee::autre_bureau;
  }
  const std::string_view essai = valeur(cles, "TryExec");
  if (!essai.empty() && !(programme_installe && programme_installe(essai)))
    return RaisonNonLancee::programme_absent;
  if (detail_xdg::vrai(valeur(cles, "X-GNOME-HiddenUnderSystemd")))
    return RaisonNonLancee::service_systemd;
  if (!valeur(cles, "X-GNOME-Autostart-Phase").empty() ||
      !valeur(cles, "X-KDE-autostart-phase").empty())
    return RaisonNonLancee::phase_session;
  if (programme_du_bureau(programme_de_commande(valeur(cles, "Exec"))))
    return RaisonNonLancee::composant_bureau;
  return RaisonNonLancee::aucune;
}

// XDG_CURRENT_DESKTOP ("ubuntu:GNOME") as its list of names.
inline std::vector<std::string> bureaux_courants(std::string_view xdg_current_desktop) {
  return detail_xdg::decouper(xdg_current_desktop, ':');
}

// A run from a terminal over ssh, or through sudo, carries no XDG_CURRENT_DESKTOP,
// while the session it looks at does: the display manager's session name stands
// for it, then the desktop's shell that runs in the user's session. The names
// are those the desktops put in XDG_CURRENT_DESKTOP, which OnlyShowIn and
// NotShowIn compare with, case included.
struct NomDeBureau {
  std::string_view nom;      // session name (lower case), or the shell's short name
  std::string_view bureaux;  // as XDG_CURRENT_DESKTOP gives them
};

inline constexpr NomDeBureau SESSIONS_CONNUES[] = {
    {"gnome", "GNOME"},
    {"gnome-xorg", "GNOME"},
    {"gnome-wayland", "GNOME"},
    {"ubuntu", "ubuntu:GNOME"},
    {"ubuntu-xorg", "ubuntu:GNOME"},
    {"ubuntu-wayland", "ubuntu:GNOME"},
    {"gnome-classic", "GNOME-Classic:GNOME"},
    {"gnome-classic-xorg", "GNOME-Classic:GNOME"},
    {"kde", "KDE"},
    {"plasma", "KDE"},
    {"plasmawayland", "KDE"},
    {"plasmax11", "KDE"},
    {"xfce", "XFCE"},
    {"xubuntu", "XFCE"},
    {"cinnamon", "X-Cinnamon"},
    {"cinnamon2d", "X-Cinnamon"},
    {"mate", "MATE"},
    {"lxqt", "LXQt"},
    {"lxde", "LXDE"},
    {"budgie-desktop", "Budgie:GNOME"},
};

// The process that makes each desktop, by its short name: only that desktop
// runs it as a part of the user's session.
inline constexpr NomDeBureau COQUILLES_BUREAU[] = {
    {"gnome-shell", "GNOME"},       {"plasmashell", "KDE"},        {"xfce4-session", "XFCE"},
    {"cinnamon", "X-Cinnamon"},     {"mate-session", "MATE"},      {"lxqt-session", "LXQt"},
    {"lxsession", "LXDE"},          {"budgie-wm", "Budgie:GNOME"},
};

// XDG_SESSION_DESKTOP or DESKTOP_SESSION as desktop names: a known session by
// its desktop's names, another as it is given.
inline std::vector<std::string> bureaux_de_session(std::string_view session) {
  const std::string nom = detail_xdg::minuscules(detail_xdg::rogner(session));
  if (nom.empty()) return {};
  for (const auto& connue : SESSIONS_CONNUES)
    if (connue.nom == nom) return detail_xdg::decouper(connue.bureaux, ':');
  // A path (DESKTOP_SESSION of older display managers) names its session last.
  return {std::string(detail_xdg::nom_de_fichier(detail_xdg::rogner(session)))};
}

#if !defined(_WIN32)
// The desktop a process makes, from its short name and its folder
// /proc/<pid>: only a shell run from the system's folders makes one.
inline std::vector<std::string> bureaux_de_la_coquille(std::string_view nom, const std::string& dossier) {
  for (const auto& coquille : COQUILLES_BUREAU)
    if (coquille.nom == nom && origine_du_processus(nom, dossier) == OrigineProgramme::systeme)
      return detail_xdg::decouper(coquille.bureaux, ':');
  return {};
}

// The desktop whose shell runs in the session of account `uid`, read from the
// processes of `dossier_proc`: a shell of another account (the login screen's)
// or one run from outside the system's folders names no desktop.
inline std::vector<std::string> bureaux_des_processus(const std::string& dossier_proc, uid_t uid) {
  std::error_code erreur;
  std::filesystem::directory_iterator iterateur(dossier_proc, erreur);
  if (erreur) return {};
  for (const std::filesystem::directory_iterator fin; iterateur != fin; iterateur.increment(erreur)) {
    if (erreur) break;
    const std::string pid = iterateur->path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string dossier = dossier_proc + "/" + pid;
    struct stat infos {};
    if (::stat(dossier.c_str(), &infos) != 0 || infos.st_uid != uid) continue;
    // comm holds at most 15 bytes and a line feed. Read plainly: every process
    // of the account goes through here when the session names no desktop.
    const int fd = ::open((dossier + "/comm").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    std::array<char, 64> tampon{};
    const ssize_t lu = ::read(fd, tampon.data(), tampon.size());
    ::close(fd);
    if (lu <= 0) continue;
    const std::string_view nom =
        detail_xdg::rogner(std::string_view(tampon.data(), static_cast<std::size_t>(lu)));
    if (auto bureaux = bureaux_de_la_coquille(nom, dossier); !bureaux.empty()) return bureaux;
  }
  return {};
}

// The account whose session is looked at: the one that ran sudo, else this one.
inline uid_t compte_de_la_session() {
  if (::geteuid() == 0) {
    const std::string sudo = detail_xdg::variable("SUDO_UID");
    if (!sudo.empty() && sudo.size() < 10 && sudo.find_first_not_of("0123456789") == std::string::npos)
      return static_cast<uid_t>(std::stoul(sudo));
  }
  return ::geteuid();
}
#endif

// The current desktop's names: XDG_CURRENT_DESKTOP, else XDG_SESSION_DESKTOP,
// else DESKTOP_SESSION, else the shell running in the session (`processus`,
// asked last because it reads /proc).
inline std::vector<std::string> bureaux_de_la_session(
    std::string_view xdg_current_desktop, std::string_view xdg_session_desktop,
    std::string_view desktop_session, const std::function<std::vector<std::string>()>& processus) {
  auto bureaux = bureaux_courants(xdg_current_desktop);
  if (bureaux.empty()) bureaux = bureaux_de_session(xdg_session_desktop);
  if (bureaux.empty()) bureaux = bureaux_de_session(desktop_session);
  if (bureaux.empty() && processus) bureaux = processus();
  return bureaux;
}

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when it is unset or not an
// absolute path.
inline std::string dossier_autostart_utilisateur(std::string_view xdg_config_home,
                                                 std::string_view maison) {
  if (!xdg_config_home.empty() && xdg_config_home.front() == '/')
    return detail_xdg::sans_barre_finale(std::string(xdg_config_home)) + "/autostart";
  return detail_xdg::sans_barre_finale(std::string(maison)) + "/.config/autostart";
}

// The autostart folder of each $XDG_CONFIG_DIRS folder, most important first.
// /etc/xdg/autostart comes last when the variable leaves it out: every desktop
// installs its entries there, and a program started from a terminal or through
// sudo may not carry the session's value.
inline std::vector<std::string> dossiers_autostart_systeme(std::string_view xdg_config_dirs) {
  std::vector<std::string> dossiers;
  for (auto& dossier : detail_xdg::decouper(xdg_config_dirs, ':')) {
    if (dossier.front() != '/') continue;  // relative folders are invalid there
    std::string autostart = detail_xdg::sans_barre_finale(std::move(dossier)) + "/autostart";
    if (autostart.rfind("//", 0) == 0) autostart.erase(0, 1);
    if (std::find(dossiers.begin(), dossiers.end(), autostart) == dossiers.end())
      dossiers.push_back(std::move(autostart));
  }
  if (std::find(dossiers.begin(), dossiers.end(), "/etc/xdg/autostart") == dossiers.end())
    dossiers.emplace_back("/etc/xdg/autostart");
  return dossiers;
}

// The PATH's absolute folders, then the standard ones it lacks.
inline std::vector<std::string> dossiers_recherche(std::string_view path) {
  std::vector<std::string> dossiers;
  for (auto& dossier : detail_xdg::decouper(path, ':'))
    if (dossier.front() == '/' &&
        std::find(dossiers.begin(), dossiers.end(), dossier) == dossiers.end())
      dossiers.push_back(std::move(dossier));
  for (std::string_view standard : DOSSIERS_PROGRAMMES)
    if (std::find(dossiers.begin(), dossiers.end(), standard) == dossiers.end())
      dossiers.emplace_back(standard);
  return dossiers;
}

// An executable file of that name in one of the folders, or at that path; each
// below `racine` (empty for "/").
inline bool executable_trouve(std::string_view programme, const std::vector<std::string>& dossiers,
                              std::string_view racine) {
  namespace fs = std::filesystem;
  auto executable = [](const std::string& chemin) {
    std::error_code erreur;
    const fs::file_status etat = fs::status(chemin, erreur);
    if (erreur || !fs::is_regular_file(etat)) return false;
    const auto droits = etat.permissions();
    return (droits & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
           fs::perms::none;
  };
  if (programme.empty()) return false;
  if (programme.find('/') != std::string_view::npos)
    return executable(programme.front() == '/' ? std::string(racine) + std::string(programme)
                                               : std::string(programme));
  for (const auto& dossier : dossiers)
    if (executable(std::string(racine) + dossier + "/" + std::string(programme))) return true;
  return false;
}

// The session's own context, from its environment: system folders and programs
// are looked for below `racine` (empty for "/"), the user's folder in `maison`.
// `processus` tells the desktop from the running processes where the
// environment does not; by default, /proc below `racine` is read for it.
inline ContexteDemarrage contexte_demarrage(const std::string& racine, const std::string& maison,
                                            std::function<std::vector<std::string>()> processus = {}) {
  using detail_xdg::variable;
  ContexteDemarrage contexte;
  contexte.dossier_utilisateur = dossier_autostart_utilisateur(variable("XDG_CONFIG_HOME"), maison);
  for (const auto& dossier : dossiers_autostart_systeme(variable("XDG_CONFIG_DIRS")))
    contexte.dossiers_systeme.push_back(racine + dossier);
#if !defined(_WIN32)
  if (!processus)
    processus = [racine] { return bureaux_des_processus(racine + "/proc", compte_de_la_session()); };
#endif
  contexte.bureaux = bureaux_de_la_session(variable("XDG_CURRENT_DESKTOP"), variable("XDG_SESSION_DESKTOP"),
                                           variable("DESKTOP_SESSION"), processus);
  contexte.programme_installe =
      [racine, dossiers = dossiers_recherche(variable("PATH"))](std::string_view programme) {
        return executable_trouve(programme, dossiers, racine);
      };
  return contexte;
}

namespace detail_xdg {

inline bool eteinte_seulement(RaisonNonLancee raison) {
  return raison == RaisonNonLancee::masquee || raison == RaisonNonLancee::desactivee;
}

inline std::optional<EntreeBureauLue> lire_fichier_entree(const std::filesystem::path& chemin) {
  std::string texte;
  if (!fichier_regulier(chemin) || !lire_debut(chemin, texte)) return std::nullopt;
  return lire_entree_bureau(texte);
}

// What an entry switched off would be switched back on: the same keys without
// the two switches. A user's copy reduced to "Hidden=true" (what switching off
// writes over a user's file that could not be read) stands for the system file
// of its name, which it hides.
inline std::optional<EntreeBureauLue> entree_rallumee(const EntreeBureauLue& lue,
                                                      const EntreeDemarrage& entree,
                                                      const ContexteDemarrage& contexte) {
  EntreeBureauLue rallumee = lue;
  rallumee.cles.erase("Hidden");
  rallumee.cles.erase("X-GNOME-Autostart-enabled");
  if (rallumee.groupe_trouve && !valeur(rallumee.cles, "Exec").empty()) return rallumee;
  for (const auto& dossier : contexte.dossiers_systeme) {
    auto systeme = lire_fichier_entree(std::filesystem::path(dossier) / entree.fichier);
    if (!systeme) continue;
    systeme->cles.erase("Hidden");
    systeme->cles.erase("X-GNOME-Autostart-enabled");
    for (const auto& [cle, texte] : rallumee.cles) systeme->cles.insert_or_assign(cle, texte);
    return systeme;
  }
  return std::nullopt;
}

}  // namespace detail_xdg

// Every entry of the folders, once per file name (the most important file of
// that name), the user's folder first, each folder in file-name order. A file
// that cannot be read is counted: the session may well start it.
inline std::vector<EntreeDemarrage> lister_demarrage_xdg(const ContexteDemarrage& contexte) {
  std::vector<EntreeDemarrage> entrees;
  std::vector<std::pair<std::string, OrigineEntree>> dossiers{
      {contexte.dossier_utilisateur, OrigineEntree::utilisateur}};
  for (const auto& dossier : contexte.dossiers_systeme)
    dossiers.emplace_back(dossier, OrigineEntree::systeme);
  std::set<std::string, std::less<>> vus;
  for (const auto& [dossier, origine] : dossiers) {
    if (dossier.empty()) continue;
    for (auto& fichier : detail_xdg::noms_d_entrees(dossier)) {
      const std::filesystem::path chemin = std::filesystem::path(dossier) / fichier;
      if (!detail_xdg::fichier_regulier(chemin)) continue;
      if (!vus.insert(fichier).second) continue;
      EntreeDemarrage entree;
      entree.chemin = chemin.string();
      entree.origine = origine;
      entree.nom = fichier.substr(0, fichier.size() - 8);
      entree.fichier = fichier;
      std::string texte;
      if (detail_xdg::lire_debut(chemin, texte)) {
        EntreeBureauLue lue = lire_entree_bureau(texte);
        entree.raison = juger_entree(lue, contexte.bureaux, contexte.programme_installe);
        entree.lancee = entree.raison == RaisonNonLancee::aucune;
        if (detail_xdg::eteinte_seulement(entree.raison)) {
          if (auto rallumee = detail_xdg::entree_rallumee(lue, entree, contexte)) {
            entree.eteinte = juger_entree(*rallumee, contexte.bureaux,
                                          contexte.programme_installe) == RaisonNonLancee::aucune;
            if (entree.eteinte) lue = std::move(*rallumee);
          }
        }
        if (const auto nom = detail_xdg::valeur(lue.cles, "Name"); !nom.empty()) entree.nom = nom;
        entree.commande = detail_xdg::valeur(lue.cles, "Exec");
        entree.programme = programme_de_commande(entree.commande);
      }
      entrees.push_back(std::move(entree));
    }
  }
  return entrees;
}

inline int compter_lancees(const std::vector<EntreeDemarrage>& entrees) {
  return static_cast<int>(std::count_if(entrees.begin(), entrees.end(),
                                        [](const EntreeDemarrage& e) { return e.lancee; }));
}

// The text of an entry switched off for this user: Hidden=true inside its
// [Desktop Entry] group, in place of any Hidden line of that group. Appended at
// the end of the file, it would land in a later group ([Desktop Action ...]) of
// the application entries that users copy into their folder, and hide nothing.
inline std::string texte_masque(std::string_view texte) {
  std::string resultat;
  bool dans_groupe = false, ecrit = false;
  std::size_t debut = 0;
  auto ajouter_masque = [&] {
    resultat += "Hidden=true\n";
    ecrit = true;
  };
  while (debut < texte.size()) {
    auto fin = texte.find('\n', debut);
    const bool derniere = fin == std::string_view::npos;
    if (derniere) fin = texte.size();
    const std::string_view ligne = texte.substr(debut, fin - debut);
    debut = fin + 1;
    const std::string_view propre = detail_xdg::rogner(ligne);
    if (!propre.empty() && propre.front() == '[') {
      if (dans_groupe && !ecrit) ajouter_masque();
      dans_groupe = propre == "[Desktop Entry]";
    } else if (dans_groupe && !propre.empty() && propre.front() != '#') {
      const auto egal = propre.find('=');
      if (egal != std::string_view::npos &&
          detail_xdg::rogner(propre.substr(0, egal)) == "Hidden") {
        if (!ecrit) ajouter_masque();
        continue;
      }
    }
    resultat.append(ligne);
    if (!derniere) resultat += '\n';
  }
  // Every line written ends with a line feed, the last one too, wherever the
  // mark went: a file that had its final line feed keeps it.
  if (!resultat.empty() && resultat.back() != '\n') resultat += '\n';
  if (!ecrit) {
    if (!dans_groupe) resultat += "[Desktop Entry]\n";
    ajouter_masque();
  }
  return resultat;
}

}  // namespace sorvane
