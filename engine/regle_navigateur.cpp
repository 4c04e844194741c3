#include "regle_navigateur.h"

#include <re2/re2.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/lecture.h"
#include "common/navigateurs.h"
#include "nombres.h"
#include "regle_navigateur_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

std::string premier_argument(std::string_view cmdline) {
  return std::string(cmdline.substr(0, cmdline.find('\0')));
}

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

// The newest regular file named `nom` one level down in `dossier`.
std::optional<std::string> fichier_le_plus_recent(const std::string& dossier,
                                                  std::string_view nom) {
  std::optional<std::string> meilleur;
  timespec date_meilleure{};
  for (const auto& sous_dossier : lister_dossier(dossier)) {
    // A "*/name" pattern: hidden folders are not profiles.
    if (sous_dossier.front() == '.') continue;
    const std::string chemin = dossier + "/" + sous_dossier + "/" + std::string(nom);
    struct stat infos {};
    if (::stat(chemin.c_str(), &infos) != 0 || !S_ISREG(infos.st_mode)) continue;
    const timespec date = infos.st_mtim;
    if (!meilleur || date.tv_sec > date_meilleure.tv_sec ||
        (date.tv_sec == date_meilleure.tv_sec && date.tv_nsec > date_meilleure.tv_nsec)) {
      meilleur = chemin;
      date_meilleure = date;
    }
  }
  return meilleur;
}

std::optional<std::string> lire_reglages(const std::string& dossier, std::string_view nom) {
  if (!est_dossier(dossier)) return std::nullopt;
  const auto fichier = fichier_le_plus_recent(dossier, nom);
  if (!fichier) return std::nullopt;
  return lire_fichier(*fichier);
}

long long arrondi_entier(double valeur) { return static_cast<long long>(arrondir(valeur, 0)); }

}  // namespace

namespace detail {

std::optional<std::string> _cmdline_basename(const std::string& pid_dir) {
  const auto octets = lire_octets(pid_dir + "/cmdline");
  if (!octets) return std::nullopt;
  const std::string programme = premier_argument(*octets);
  if (programme.empty()) return std::nullopt;
  return nom_de_fichier(utf8_propre(programme));
}

bool _cmdline_contient(const std::string& pid_dir, std::string_view motif) {
  const auto octets = lire_octets(pid_dir + "/cmdline");
  return octets && octets->find(motif) != std::string::npos;
}

long long _vmrss_ko(const std::string& pid_dir) {
  const auto texte = lire_octets(pid_dir + "/status");
  return texte ? vmrss_ko(*texte).value_or(0) : 0;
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

std::string _economie_memoire_chromium(const std::string& dossier_profil) {
  const auto texte = lire_reglages(dossier_profil, "Preferences");
  return texte ? _eco_chromium_texte(*texte) : "inconnu";
}

std::string _economie_memoire_firefox(const std::string& dossier_profils) {
  const auto texte = lire_reglages(dossier_profils, "prefs.js");
  return texte ? _eco_firefox_texte(*texte) : "inconnu";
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
                                                  const std::string& dossier_maison) {
  struct Processus {
    std::string dossier;
    std::string programme;
  };
  // Each command line is read once here, then matched against every browser.
  std::vector<Processus> processus;
  for (const auto& nom : lister_dossier(dossier_proc)) {
    if (nom.empty() || !std::all_of(nom.begin(), nom.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    std::string dossier = dossier_proc + "/" + nom;
    if (auto programme = detail::_cmdline_basename(dossier))
      processus.push_back({std::move(dossier), std::move(*programme)});
  }

  std::vector<MesureNavigateur> mesures;
  for (const auto& navigateur : NAVIGATEURS) {
    std::vector<const Processus*> siens;
    for (const auto& p : processus)
      if (std::find(navigateur.processus.begin(), navigateur.processus.end(), p.programme) !=
          navigateur.processus.end())
        siens.push_back(&p);
    if (siens.empty()) continue;

    long long ko = 0;
    int pages = 0;
    for (const auto* p : siens) {
      ko += detail::_vmrss_ko(p->dossier);
      if (detail::_cmdline_contient(p->dossier, navigateur.marqueur_page)) ++pages;
    }
    MesureNavigateur m;
    m.cle = navigateur.cle;
    m.nom = navigateur.nom;
    m.reglage = navigateur.reglage;
    m.nb_processus = static_cast<int>(siens.size());
    m.pages = pages;
    m.mo = arrondi_entier(static_cast<double>(ko) / 1024.0);
    m.pct_ram = ram_totale > 0
                    ? arrondi_entier(100.0 * (static_cast<double>(m.mo) / 1024.0) / ram_totale)
                    : 0;
    const std::string profil = dossier_maison + "/" + std::string(navigateur.dossier_profil);
    m.eco = navigateur.cle == "firefox" ? detail::_economie_memoire_firefox(profil)
                                        : detail::_economie_memoire_chromium(profil);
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
    const std::string pages = m.pages > 0 ? T("R10.detail_pages", {m.pages}) : std::string();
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
                            std::to_string(m.pages) + " pages chargees, " + std::to_string(m.mo) +
                            " Mo = " + std::to_string(m.pct_ram) +
                            "% de la RAM, economie memoire=" + m.eco,
                        {}});
  }
  return constats;
}

ResultatNavigateurs regle_navigateur(double ram_totale, double pct_ram_libre) {
  ResultatNavigateurs r;
  r.mesures = mesurer_navigateurs(ram_totale, chemin_systeme("/proc"), dossier_personnel());
  r.constats = juger_navigateurs(r.mesures, pct_ram_libre);
  return r;
}

}  // namespace sorvane::moteur
