#include "regle_navigateur.h"

#include "common/composants_bureau.h"

#include <re2/re2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "common/lecture.h"
#include "common/navigateurs.h"
#include "bornes.h"
#include "nombres.h"
#include "regle_navigateur_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

std::string premier_argument(std::string_view cmdline) {
  const std::size_t fin = cmdline.find('\0');
  const std::string_view argument = cmdline.substr(0, fin);
  // Chromium's and Firefox's children rewrite their command line into one
  // argument joined with spaces, some arguments holding spaces themselves: only
  // its first word is the program. A line of several arguments keeps its first
  // whole, spaces in the program's path included.
  const bool seul = fin == std::string_view::npos ||
                    cmdline.find_first_not_of('\0', fin) == std::string_view::npos;
  return std::string(seul ? argument.substr(0, argument.find(' ')) : argument);
}

// Packagings whose program bears another browser's file name: the Chromium snap
// runs .../chromium-browser/chrome.
constexpr std::pair<std::string_view, std::string_view> PROGRAMMES_EMBALLES[] = {
    {"/snap/chromium/", "chromium"}};

std::string nom_de_fichier(std::string_view chemin) {
  const std::size_t barre = chemin.rfind('/');
  return std::string(barre == std::string_view::npos ? chemin : chemin.substr(barre + 1));
}

// Settings files are large and written by other programs: RE2 runs in linear time
// and never recurses, whatever the file holds.
const RE2& motif_etat_chromium() {
  static const RE2 motif(R"re("high_efficiency_mode"\s*:\s*\{[^{}]*"state"\s*:\s*(\d+))re");
  return motif;
}
const RE2& motif_booleen_chromium() {
  static const RE2 motif(R"re("high_efficiency_mode_enabled"\s*:\s*(true|false))re");
  return motif;
}
const RE2& motif_firefox(bool valeur) {
  static const RE2 faux(R"re(browser\.tabs\.unloadOnLowMemory["'\s,]+false)re");
  static const RE2 vrai(R"re(browser\.tabs\.unloadOnLowMemory["'\s,]+true)re");
  return valeur ? vrai : faux;
}

// Keeps `chemin` as `meilleur` when it is a regular file newer than the one kept.
void garder_si_plus_recent(const std::string& chemin, std::optional<std::string>& meilleur,
                           timespec& date_meilleure) {
  struct stat infos {};
  if (::stat(chemin.c_str(), &infos) != 0 || !S_ISREG(infos.st_mode)) return;
  const timespec date = infos.st_mtim;
  if (!meilleur || date.tv_sec > date_meilleure.tv_sec ||
      (date.tv_sec == date_meilleure.tv_sec && date.tv_nsec > date_meilleure.tv_nsec)) {
    meilleur = chemin;
    date_meilleure = date;
  }
}

// A settings file read whole and made text; why not when it could not be.
LectureBornee lire_reglage(const std::optional<std::string>& chemin, std::size_t taille_max) {
  if (!chemin) {
    LectureBornee aucun;
    aucun.issue = IssueLecture::absent;
    return aucun;
  }
  LectureBornee lecture = lire_fichier_borne(*chemin, taille_max);
  if (lecture.lu()) {
    rendre_utf8_propre(lecture.contenu);
    rogner_en_place(lecture.contenu);
  }
  return lecture;
}

// The newest regular file named `nom` one level down in any of the folders: the
// packaging the user runs is the one that wrote last.
LectureBornee lire_reglages(const std::vector<std::string>& dossiers, std::string_view nom,
                            std::size_t taille_max) {
  std::optional<std::string> meilleur;
  timespec date_meilleure{};
  for (const auto& dossier : dossiers) {
    if (!est_dossier(dossier)) continue;
    for (const auto& sous_dossier : lister_dossier(dossier)) {
      // A "*/name" pattern: hidden folders are not profiles.
      if (sous_dossier.front() == '.') continue;
      garder_si_plus_recent(dossier + "/" + sous_dossier + "/" + std::string(nom), meilleur,
                            date_meilleure);
    }
  }
  return lire_reglage(meilleur, taille_max);
}

// The newest file named `nom` directly in any of the folders.
LectureBornee lire_fichier_recent(const std::vector<std::string>& dossiers, std::string_view nom,
                                  std::size_t taille_max) {
  std::optional<std::string> meilleur;
  timespec date_meilleure{};
  for (const auto& dossier : dossiers)
    garder_si_plus_recent(dossier + "/" + std::string(nom), meilleur, date_meilleure);
  return lire_reglage(meilleur, taille_max);
}

long long arrondi_entier(double valeur) { return static_cast<long long>(arrondir(valeur, 0)); }

// The arguments of a command line; a line a child rewrote into one argument is
// split at its spaces.
std::vector<std::string_view> arguments(std::string_view cmdline) {
  std::vector<std::string_view> args;
  const bool seul = cmdline.find('\0') == std::string_view::npos ||
                    cmdline.find_first_not_of('\0', cmdline.find('\0')) == std::string_view::npos;
  const char separateur = seul ? ' ' : '\0';
  std::size_t debut = 0;
  while (debut < cmdline.size()) {
    std::size_t fin = cmdline.find(separateur, debut);
    if (fin == std::string_view::npos) fin = cmdline.size();
    const std::string_view arg = cmdline.substr(debut, fin - debut);
    if (!arg.empty() && arg.find_first_not_of(std::string_view("\0", 1)) != std::string_view::npos)
      args.push_back(arg.substr(0, arg.find('\0')));
    debut = fin + 1;
  }
  return args;
}

// The process types Firefox gives its children, last on their command line.
constexpr std::string_view TYPES_GECKO[] = {"tab",     "rdd", "socket",     "gpu", "utility",
                                            "gmplugin", "vr", "forkserver", "remoteSandboxBroker"};

// What a Firefox content process of type "tab" shows, by the name it takes
// when the browser gives it its role (cut to the 15 bytes the kernel keeps).
// "Web Content" is a spare started ahead of need ("prealloc"), which site
// isolation, on by default, never hands a page.
constexpr std::pair<std::string_view, bool> ROLES_CONTENU_FIREFOX[] = {
    {"Isolated Web Co", true},  // a site's pages
    {"Privileged Cont", true},  // the browser's own pages: new tab, home
    {"Privileged Mozi", true},  // Mozilla's sites
    {"file:// Content", true},  // local files
    {"Web Content", false},     {"WebExtensions", false}, {"Isolated Servic", false},
    {"Inference", false},
};

// Firefox for Linux ships browser.tabs.unloadOnLowMemory off: read in the
// defaults of the ESR releases 115, 128 and 153 and of the versions between.
// A later version may change it, and is then not known.
constexpr int DERNIERE_VERSION_FIREFOX_CONNUE = 153;

}  // namespace

namespace detail {

bool _cmdline_contient(const std::string& pid_dir, std::string_view motif) {
  const auto octets = lire_octets(pid_dir + "/cmdline");
  return octets && octets->find(motif) != std::string::npos;
}

long long _vmrss_ko(const std::string& pid_dir) {
  const auto texte = lire_octets(pid_dir + "/status");
  return texte ? vmrss_ko(*texte).value_or(0) : 0;
}

std::optional<long long> _pss_ko(std::string_view smaps_rollup) {
  for (auto ligne : lignes(smaps_rollup)) {
    if (!commence_par(ligne, "Pss:")) continue;
    const auto m = mots(ligne.substr(4));
    return m.empty() ? std::nullopt : lire_entier(m[0]);
  }
  return std::nullopt;
}

long long _memoire_ko(const std::string& pid_dir) {
  // Resident sizes count the pages a browser's processes share once per process;
  // the proportional size shares them out. Another user's process hides it.
  if (const auto rollup = lire_octets(pid_dir + "/smaps_rollup"))
    if (const auto pss = _pss_ko(*rollup)) return *pss;
  return _vmrss_ko(pid_dir);
}

std::optional<std::string> _programme_processus(const std::string& pid_dir,
                                                const std::optional<std::string>* lien) {
  // The program file itself, while the process may be looked at; a program
  // replaced by an update since it started reads "... (deleted)". A target as
  // long as the buffer may have been cut.
  constexpr std::size_t TAILLE_LIEN = 4096;
  std::array<char, TAILLE_LIEN> cible{};
  std::string_view chemin;
  if (lien != nullptr) {
    if (*lien && (*lien)->size() < TAILLE_LIEN) chemin = **lien;
  } else {
    const ssize_t n = ::readlink((pid_dir + "/exe").c_str(), cible.data(), cible.size());
    if (n > 0 && static_cast<std::size_t>(n) < cible.size()) chemin = {cible.data(), static_cast<std::size_t>(n)};
  }
  if (!chemin.empty()) {
    constexpr std::string_view efface = " (deleted)";
    if (chemin.size() > efface.size() && chemin.substr(chemin.size() - efface.size()) == efface)
      chemin.remove_suffix(efface.size());
    return utf8_propre(chemin);
  }
  const auto octets = lire_octets(pid_dir + "/cmdline");
  if (!octets) return std::nullopt;
  std::string programme = premier_argument(*octets);
  if (programme.empty()) return std::nullopt;
  return utf8_propre(programme);
}

std::optional<bool> _processus_de_pages(std::string_view cle_navigateur, std::string_view cmdline,
                                        std::optional<std::string_view> nom_court) {
  const auto args = arguments(cmdline);
  if (args.empty()) return std::nullopt;
  if (cle_navigateur == "firefox") {
    if (std::find(args.begin(), args.end(), "-contentproc") == args.end()) return false;  // the browser
    const auto type = std::find_if(args.rbegin(), args.rend(), [](std::string_view a) {
      return std::find(std::begin(TYPES_GECKO), std::end(TYPES_GECKO), a) != std::end(TYPES_GECKO);
    });
    if (type == args.rend()) return std::nullopt;
    if (*type != "tab") return false;
    if (!nom_court) return std::nullopt;
    for (const auto& [nom, pages] : ROLES_CONTENU_FIREFOX)
      if (nom == *nom_court) return pages;
    return std::nullopt;
  }
  // The Chromium family: the browser itself has no type; GPU, utility, network
  // and zygote helpers have theirs; an extension's renderer shows no page.
  std::optional<std::string_view> type;
  bool extension = false;
  for (std::string_view a : args) {
    if (commence_par(a, "--type=")) type = a.substr(7);
    extension = extension || a == "--extension-process";
  }
  return type && *type == "renderer" && !extension;
}

std::optional<std::string> _version_application(std::string_view application_ini) {
  bool dans_app = false;
  for (auto ligne : lignes(application_ini)) {
    const std::string l = rogner(ligne);
    if (!l.empty() && l.front() == '[') {
      dans_app = l == "[App]";
      continue;
    }
    const auto egal = l.find('=');
    if (dans_app && egal != std::string::npos && rogner(std::string_view(l).substr(0, egal)) == "Version") {
      const std::string version = rogner(std::string_view(l).substr(egal + 1));
      if (version.empty() || version.size() > 32) return std::nullopt;
      return utf8_propre(version);
    }
  }
  return std::nullopt;
}

std::optional<bool> _defaut_firefox(std::string_view version) {
  const auto point = version.find('.');
  const auto majeure = lire_entier(version.substr(0, point));
  if (!majeure || *majeure <= 0 || *majeure > DERNIERE_VERSION_FIREFOX_CONNUE) return std::nullopt;
  return false;
}

std::optional<std::string> _navigateur_du_programme(std::string_view programme) {
  for (const auto& [prefixe, cle] : PROGRAMMES_EMBALLES)
    if (programme.find(prefixe) != std::string_view::npos) return std::string(cle);
  const std::string nom = nom_de_fichier(programme);
  for (const auto& navigateur : NAVIGATEURS)
    if (std::find(navigateur.processus.begin(), navigateur.processus.end(), nom) !=
        navigateur.processus.end())
      return std::string(navigateur.cle);
  return std::nullopt;
}

std::string _eco_etat_local(std::string_view etat_local) {
  // Parsed whole: nesting past the browser's own limit is no settings file.
  if (json_trop_profond(etat_local, PROFONDEUR_JSON_NAVIGATEUR)) return "inconnu";
  const auto document = nlohmann::json::parse(etat_local, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return "inconnu";
  const auto reglages = document.find("performance_tuning");
  if (reglages == document.end() || !reglages->is_object()) return "inconnu";
  const auto economie = reglages->find("high_efficiency_mode");
  if (economie == reglages->end() || !economie->is_object()) return "inconnu";
  if (const auto etat = economie->find("state");
      etat != economie->end() && etat->is_number_integer())
    return etat->get<long long>() == 0 ? "inactif" : "actif";
  // The boolean of the versions before the state.
  if (const auto actif = economie->find("enabled"); actif != economie->end() && actif->is_boolean())
    return actif->get<bool>() ? "actif" : "inactif";
  return "inconnu";
}

std::string _eco_chromium_texte(std::string_view preferences) {
  const re2::StringPiece texte(preferences.data(), preferences.size());
  std::string valeur;
  if (RE2::PartialMatch(texte, motif_etat_chromium(), &valeur))
    return std::all_of(valeur.begin(), valeur.end(), [](char c) { return c == '0'; }) ? "inactif"
                                                                                      : "actif";
  if (RE2::PartialMatch(texte, motif_booleen_chromium(), &valeur))
    return valeur == "true" ? "actif" : "inactif";
  // An absent setting is the browser's default, never "off".
  return "inconnu";
}

std::string _eco_firefox_texte(std::string_view prefs) {
  const re2::StringPiece texte(prefs.data(), prefs.size());
  if (RE2::PartialMatch(texte, motif_firefox(false))) return "inactif";
  if (RE2::PartialMatch(texte, motif_firefox(true))) return "actif";
  return "inconnu";
}

EtatEconomie _economie_memoire_chromium(const std::vector<std::string>& dossiers_profil) {
  // The memory saver is a setting of the whole browser, kept in Local State
  // beside the profiles; the profiles' Preferences held it in older versions.
  const LectureBornee etat_local =
      lire_fichier_recent(dossiers_profil, "Local State", TAILLE_MAX_ETAT_LOCAL);
  if (etat_local.lu()) {
    const std::string eco = _eco_etat_local(etat_local.contenu);
    if (eco != "inconnu") return {eco, OrigineEco::profil};
  }
  const LectureBornee preferences = lire_reglages(dossiers_profil, "Preferences", TAILLE_MAX_PREFERENCES);
  if (preferences.lu()) {
    const std::string eco = _eco_chromium_texte(preferences.contenu);
    if (eco != "inconnu") return {eco, OrigineEco::profil};
  }
  // A file that could have told and was not read is no proof of an absent
  // setting.
  if (etat_local.issue == IssueLecture::trop_gros || preferences.issue == IssueLecture::trop_gros)
    return {"non_evalue", OrigineEco::trop_gros};
  // Read, and silent: the browser's default, which its settings do not give.
  if (etat_local.lu() || preferences.lu()) return {"inconnu", OrigineEco::defaut_inconnu};
  if (etat_local.issue == IssueLecture::absent && preferences.issue == IssueLecture::absent)
    return {"non_evalue", OrigineEco::sans_profil};
  return {"non_evalue", OrigineEco::illisible};
}

EtatEconomie _economie_memoire_firefox(const std::vector<std::string>& dossiers_profils,
                                       const std::optional<std::string>& version) {
  const LectureBornee prefs = lire_reglages(dossiers_profils, "prefs.js", TAILLE_MAX_PREFERENCES);
  if (prefs.issue == IssueLecture::trop_gros) return {"non_evalue", OrigineEco::trop_gros};
  if (!prefs.lu())
    return {"non_evalue", prefs.issue == IssueLecture::absent ? OrigineEco::sans_profil : OrigineEco::illisible};
  const std::string eco = _eco_firefox_texte(prefs.contenu);
  if (eco != "inconnu") return {eco, OrigineEco::profil};
  // prefs.js keeps only what differs from the defaults: the version's own
  // default decides.
  if (const auto defaut = version ? _defaut_firefox(*version) : std::nullopt)
    return {*defaut ? "actif" : "inactif", OrigineEco::defaut};
  return {"inconnu", OrigineEco::defaut_inconnu};
}

std::string _proportion(long long pct) {
  if (pct >= 60) return T("R10.proportion.moitie_plus");
  if (pct >= 45) return T("R10.proportion.moitie");
  if (pct >= 30) return T("R10.proportion.tiers");
  if (pct >= 22) return T("R10.proportion.quart");
  return T("R10.proportion.pourcentage", {pct});
}

}  // namespace detail

std::vector<MesureNavigateur> mesurer_navigateurs(double ram_totale,
                                                  const std::string& dossier_proc,
                                                  const std::string& dossier_maison,
                                                  long long utilisateur,
                                                  const Instantane* vus) {
  struct Processus {
    std::string dossier;
    std::string navigateur;
    std::string programme;
  };
  // Each process's program is read once here, then matched against every browser.
  std::vector<Processus> processus;
  const auto examiner = [&](std::string dossier, const std::optional<std::string>* lien) {
    const auto programme = detail::_programme_processus(dossier, lien);
    if (!programme) return;
    auto cle = detail::_navigateur_du_programme(*programme);
    if (!cle) return;
    // Asked of a browser's processes only.
    if (const auto uid = uid_du_processus(dossier); uid && *uid != utilisateur) return;
    processus.push_back({std::move(dossier), std::move(*cle), *programme});
  };
  if (vus != nullptr) {
    // A kernel thread has neither a program file nor a command line.
    for (const auto& vu : *vus)
      if (!vu.noyau) examiner(dossier_proc + "/" + std::to_string(vu.pid), &vu.programme);
  } else {
    for (const auto& nom : lister_dossier(dossier_proc))
      if (!nom.empty() && std::all_of(nom.begin(), nom.end(), [](char c) { return c >= '0' && c <= '9'; }))
        examiner(dossier_proc + "/" + nom, nullptr);
  }

  // The version beside the program, seen from the process's own root: a Snap's
  // or a Flatpak's program lies in its own file system.
  const auto version_du_navigateur = [](const std::vector<const Processus*>& siens) {
    for (const auto* p : siens) {
      const auto barre = p->programme.rfind('/');
      if (p->programme.empty() || p->programme.front() != '/' || barre == std::string::npos) continue;
      const std::string ini = p->programme.substr(0, barre) + "/application.ini";
      auto texte = lire_octets(p->dossier + "/root" + ini, TAILLE_MAX_REGLAGES);
      if (!texte) texte = lire_octets(chemin_systeme(ini), TAILLE_MAX_REGLAGES);
      if (texte)
        if (auto version = detail::_version_application(*texte)) return *version;
    }
    return std::string();
  };

  std::vector<MesureNavigateur> mesures;
  for (const auto& navigateur : NAVIGATEURS) {
    std::vector<const Processus*> siens;
    for (const auto& p : processus)
      if (p.navigateur == navigateur.cle) siens.push_back(&p);
    if (siens.empty()) continue;

    long long ko = 0;
    int pages = 0;
    bool pages_connues = true;
    for (const auto* p : siens) {
      ko = somme_bornee(ko, detail::_memoire_ko(p->dossier));
      const auto cmdline = lire_octets(p->dossier + "/cmdline");
      const auto comm = lire_octets(p->dossier + "/comm");
      const std::optional<std::string> nom_court = comm ? std::optional(rogner(*comm)) : std::nullopt;
      const auto de_pages =
          cmdline ? detail::_processus_de_pages(navigateur.cle, *cmdline,
                                                nom_court ? std::optional<std::string_view>(*nom_court)
                                                          : std::nullopt)
                  : std::nullopt;
      if (de_pages && *de_pages) ++pages;
      pages_connues = pages_connues && de_pages.has_value();
    }
    MesureNavigateur m;
    m.cle = navigateur.cle;
    m.nom = navigateur.nom;
    m.reglage = navigateur.reglage;
    m.nb_processus = static_cast<int>(siens.size());
    m.pages = pages;
    m.pages_connues = pages_connues;
    m.mo = arrondi_entier(static_cast<double>(ko) / 1024.0);
    m.pct_ram = ram_totale > 0
                    ? arrondi_entier(100.0 * (static_cast<double>(m.mo) / 1024.0) / ram_totale)
                    : 0;
    std::vector<std::string> profils;
    for (std::string_view dossier : dossiers_profil(navigateur))
      profils.push_back(dossier_maison + "/" + std::string(dossier));
    EtatEconomie eco;
    if (navigateur.cle == "firefox") {
      m.version = version_du_navigateur(siens);
      eco = detail::_economie_memoire_firefox(
          profils, m.version.empty() ? std::nullopt : std::optional(m.version));
    } else {
      eco = detail::_economie_memoire_chromium(profils);
    }
    m.eco = std::move(eco.eco);
    m.origine_eco = eco.origine;
    mesures.push_back(std::move(m));
  }
  std::stable_sort(mesures.begin(), mesures.end(),
                   [](const auto& a, const auto& b) { return a.mo > b.mo; });
  return mesures;
}

std::vector<Constat> juger_navigateurs(const std::vector<MesureNavigateur>& mesures,
                                       double pct_ram_libre) {
  std::vector<Constat> constats;
  for (const auto& m : mesures) {
    if (m.pct_ram < SEUIL_NAVIGATEUR) continue;
    const std::string part = detail::_proportion(m.pct_ram);
    const double go = arrondir(static_cast<double>(m.mo) / 1024.0, 1);
    // Where the processes could not all be told apart, they are not called pages.
    const std::string pages = !m.pages_connues ? T("R10.detail_processus", {m.nb_processus})
                              : m.pages > 0    ? T("R10.detail_pages", {m.pages})
                                               : std::string();
    std::string action;
    if (m.eco == "actif")
      action = T("R10.conseil.actif", {m.nom});
    else if (m.eco == "inactif")
      action = T("R10.conseil.inactif", {m.nom, m.reglage});
    else
      action = T("R10.conseil.defaut", {m.nom, m.reglage});
    constats.push_back({pct_ram_libre < 15 ? 3 : 2, "R10-navigateur-gourmand",
                        T("R10.titre", {part}), T("R10.explication", {m.nom, go, part, pages}),
                        std::move(action),
                        m.cle + " : " + std::to_string(m.nb_processus) + " processus, " +
                            (m.pages_connues ? std::to_string(m.pages) : std::string("?")) +
                            " pages chargees, " + std::to_string(m.mo) +
                            " Mo = " + std::to_string(m.pct_ram) +
                            "% de la RAM, economie memoire=" + m.eco,
                        {}});
  }
  // The memory-saving line judges the first browser: off without a finding
  // above, it gets a word of its own, with where the setting is.
  if (!mesures.empty() && mesures.front().eco == "inactif" && mesures.front().pct_ram < SEUIL_NAVIGATEUR) {
    const MesureNavigateur& m = mesures.front();
    const bool defaut = m.origine_eco == OrigineEco::defaut;
    const std::string place = m.cle == "firefox" ? T("R10.economie.ou_firefox") : T("R10.economie.ou_chromium", {m.reglage});
    constats.push_back({1, "R10-economie-memoire", T("R10.economie.titre", {m.nom}),
                        defaut ? T("R10.economie.explication_defaut", {m.nom, m.version})
                               : T("R10.economie.explication", {m.nom}),
                        T("R10.economie.action", {place}),
                        m.cle + " : economie memoire=inactif, " +
                            (defaut ? "reglage d'origine " + m.version : std::string("reglage du profil")),
                        place});
  }
  return constats;
}

ResultatNavigateurs regle_navigateur(double ram_totale, double pct_ram_libre, const Instantane* vus) {
  ResultatNavigateurs r;
  r.mesures =
      mesurer_navigateurs(ram_totale, chemin_systeme("/proc"), dossier_personnel(), utilisateur_courant(), vus);
  r.constats = juger_navigateurs(r.mesures, pct_ram_libre);
  return r;
}

}  // namespace sorvane::moteur
