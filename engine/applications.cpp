#include "applications.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>

#include "common/demarrage_xdg.h"
#include "common/lecture.h"
#include "common/navigateurs.h"
#include "nombres.h"
#include "regle_attente_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

constexpr std::size_t TAILLE_MAX_STATUS_PROCESSUS = 64 * 1024;
constexpr std::size_t TAILLE_MAX_ENTREE_MENU = 256 * 1024;
// More processes than a desktop runs: the walk stops there.
constexpr std::size_t NB_PROCESSUS_MAX = 65536;
// Deeper than any real family of processes: a loop in the parents ends here.
constexpr int PROFONDEUR_PARENTS_MAX = 64;

bool est_numero_processus(std::string_view texte) {
  return !texte.empty() && std::all_of(texte.begin(), texte.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string nom_de_fichier(const std::string& chemin) {
  const auto barre = chemin.rfind('/');
  return barre == std::string::npos ? chemin : chemin.substr(barre + 1);
}

// The identifiers R1's findings name, so that one program is not told twice.
std::set<int> pids_de_r1(const std::vector<Constat>& constats) {
  std::set<int> pids;
  for (const auto& c : constats) {
    if (!commence_par(c.regle, "R1-") || c.gravite < 2) continue;
    const auto position = c.technique.find("(PID ");
    if (position == std::string::npos) continue;
    std::string_view reste = std::string_view(c.technique).substr(position + 5);
    const auto fin = reste.find(')');
    if (const auto pid = lire_entier(reste.substr(0, fin))) pids.insert(static_cast<int>(*pid));
  }
  return pids;
}

}  // namespace

std::string unite_application(const std::string& groupe) {
  const auto barre = groupe.rfind('/');
  const std::string dernier = barre == std::string::npos ? groupe : groupe.substr(barre + 1);
  if (!commence_par(dernier, "app-")) return {};
  if (!dernier.ends_with(".scope") && !dernier.ends_with(".service")) return {};
  return dernier;
}

std::vector<MesureApplication> regrouper_applications(
    const std::vector<ProcessusCompte>& processus, const std::vector<MesureProcessus>& mesures,
    const std::function<std::optional<long long>(const std::string& groupe)>& memoire_groupe,
    const std::function<EntreeApplication(const std::string& id)>& entree) {
  std::map<int, const ProcessusCompte*> par_pid;
  for (const auto& p : processus) par_pid.emplace(p.pid, &p);
  std::map<int, double> pct;
  for (const auto& m : mesures) pct[m.pid] += m.pct_un_coeur;

  struct Groupe {
    std::string unite, groupe, programme;
    std::vector<const ProcessusCompte*> membres;
  };
  std::map<std::string, Groupe> groupes;
  for (const auto& p : processus) {
    std::string cle;
    Groupe modele;
    if (const auto unite = unite_application(p.groupe); !unite.empty()) {
      cle = "u:" + p.groupe;
      modele.unite = unite;
      modele.groupe = p.groupe;
    } else if (!p.programme.empty()) {
      // Without a scope, a program's processes are one application under the
      // topmost ancestor that runs the same file: two windows started apart
      // from a terminal stay two.
      const ProcessusCompte* racine = &p;
      for (int n = 0; n < PROFONDEUR_PARENTS_MAX; ++n) {
        const auto parent = par_pid.find(racine->ppid);
        if (parent == par_pid.end() || parent->second->programme != p.programme ||
            !unite_application(parent->second->groupe).empty())
          break;
        racine = parent->second;
      }
      cle = "p:" + p.programme + ":" + std::to_string(racine->pid);
      modele.programme = p.programme;
    } else {
      continue;
    }
    auto [it, nouveau] = groupes.emplace(cle, modele);
    it->second.membres.push_back(&p);
  }

  std::vector<MesureApplication> applications;
  for (auto& [cle, g] : groupes) {
    std::set<int> membres;
    for (const auto* p : g.membres) membres.insert(p->pid);
    // The main process: the first one whose parent is outside the application.
    const ProcessusCompte* principal = nullptr;
    for (const auto* p : g.membres)
      if (!membres.count(p->ppid) && (principal == nullptr || p->pid < principal->pid)) principal = p;
    if (principal == nullptr) principal = g.membres.front();
    MesureApplication a;
    a.unite = g.unite;
    a.id = !g.unite.empty() ? detail::_application_de_unite(g.unite) : nom_de_fichier(g.programme);
    a.pid = principal->pid;
    a.nom_processus = principal->nom;
    a.nb_processus = static_cast<int>(g.membres.size());
    double somme = 0.0;
    long long rss = 0;
    for (const auto* p : g.membres) {
      a.pids.push_back(p->pid);
      if (const auto m = pct.find(p->pid); m != pct.end()) somme += m->second;
      rss += std::max(p->rss_ko, 0LL);
    }
    a.pct_un_coeur = arrondir(somme, 1);
    std::optional<long long> octets;
    if (!g.groupe.empty() && memoire_groupe) octets = memoire_groupe(g.groupe);
    const double go = octets ? static_cast<double>(*octets) / (1024.0 * 1024.0 * 1024.0)
                             : static_cast<double>(rss) / (1024.0 * 1024.0);
    a.memoire_go = arrondir(go, 2);
    EntreeApplication e = entree ? entree(a.id) : EntreeApplication{};
    // A program started from a terminal may still be known to the menu by its
    // process's name ("firefox-esr" runs /usr/lib/firefox-esr/firefox-esr).
    if (e.nom.empty() && g.unite.empty() && entree && a.nom_processus != a.id) e = entree(a.nom_processus);
    a.nom = !e.nom.empty() ? e.nom : g.unite.empty() ? a.nom_processus : a.id;
    a.icone = e.icone;
    applications.push_back(std::move(a));
  }
  std::stable_sort(applications.begin(), applications.end(), [](const auto& x, const auto& y) {
    if (x.pct_un_coeur != y.pct_un_coeur) return x.pct_un_coeur > y.pct_un_coeur;
    return x.memoire_go > y.memoire_go;
  });
  return applications;
}

std::vector<Constat> juger_applications(const std::vector<MesureApplication>& applications,
                                        double ram_totale, const std::vector<Constat>& anterieurs) {
  std::vector<Constat> constats;
  const std::set<int> deja = pids_de_r1(anterieurs);
  for (const auto& a : applications) {
    if (a.nb_processus < NB_PROCESSUS_MIN) continue;
    const bool nomme = deja.count(a.pid) > 0 ||
                       std::any_of(a.pids.begin(), a.pids.end(), [&](int pid) { return deja.count(pid) > 0; });
    if (nomme) continue;
    const bool processeur = a.pct_un_coeur >= SEUIL_APPLICATION_PCT;
    const bool memoire = ram_totale > 0 && 100.0 * a.memoire_go / ram_totale >= SEUIL_APPLICATION_MEMOIRE_PCT;
    if (!processeur && !memoire) continue;
    Constat c;
    c.gravite = 2;
    c.regle = "R14-application-gourmande";
    c.titre = T("R14.titre");
    c.explication = T(processeur ? "R14.explication" : "R14.explication_memoire",
                      {a.nom, a.pct_un_coeur, a.memoire_go, a.nb_processus});
    c.action = T("R14.action", {a.nom});
    // The application reads the main process back from the line, as for R1.
    c.technique = a.nom_processus + " (PID " + std::to_string(a.pid) + ") : " +
                  Valeur(a.pct_un_coeur).texte() + "% d'un coeur, " + Valeur(a.memoire_go).texte() + " Go, " +
                  std::to_string(a.nb_processus) + " processus" +
                  (a.unite.empty() ? std::string() : " (" + a.unite + ")");
    constats.push_back(std::move(c));
  }
  return constats;
}

namespace {

std::vector<std::string> dossiers_applications() {
  std::vector<std::string> dossiers;
  const char* donnees = std::getenv("XDG_DATA_HOME");
  dossiers.push_back((donnees != nullptr && donnees[0] == '/' ? std::string(donnees)
                                                              : dossier_personnel() + "/.local/share") +
                     "/applications");
  dossiers.push_back(dossier_personnel() + "/.local/share/flatpak/exports/share/applications");
  for (const char* systeme : {"/usr/local/share", "/usr/share", "/var/lib/flatpak/exports/share"})
    dossiers.push_back(chemin_systeme(systeme) + "/applications");
  return dossiers;
}

std::optional<EntreeApplication> lire_entree(const std::string& chemin, std::string* exec = nullptr) {
  const auto texte = lire_fichier(chemin, TAILLE_MAX_ENTREE_MENU);
  if (!texte) return std::nullopt;
  const auto lue = lire_entree_bureau(*texte);
  // An entry the menu does not show (a settings page, a helper) is not the
  // application a person knows.
  if (exec != nullptr && (detail_xdg::valeur(lue.cles, "NoDisplay") == "true" ||
                          detail_xdg::valeur(lue.cles, "Hidden") == "true"))
    return std::nullopt;
  const std::string_view traduit =
      langue_du_run() == Langue::fr ? detail_xdg::valeur(lue.cles, "Name[fr]") : std::string_view{};
  const std::string_view nom = !traduit.empty() ? traduit : detail_xdg::valeur(lue.cles, "Name");
  if (nom.empty()) return std::nullopt;
  if (exec != nullptr) *exec = std::string(detail_xdg::valeur(lue.cles, "Exec"));
  return EntreeApplication{std::string(nom), std::string(detail_xdg::valeur(lue.cles, "Icon"))};
}

// The entries' programs, by file name: a program started outside any scope is
// found in the menu by what its entry runs. Built once, on first need.
const std::map<std::string, EntreeApplication>& index_programmes() {
  static const std::map<std::string, EntreeApplication> index = [] {
    std::map<std::string, EntreeApplication> construit;
    std::map<std::string, std::string> dossier_de;
    std::set<std::string> propres;
    constexpr std::size_t ENTREES_MAX = 4096;
    std::size_t lues = 0;
    for (const auto& dossier : dossiers_applications()) {
      auto noms = lister_dossier(dossier);
      std::sort(noms.begin(), noms.end());
      for (const auto& nom : noms) {
        if (!nom.ends_with(".desktop") || ++lues > ENTREES_MAX) continue;
        std::string exec;
        const auto entree = lire_entree(dossier + "/" + nom, &exec);
        if (!entree) continue;
        const auto premier = mots(exec);
        if (premier.empty() || premier[0] == "env" || premier[0] == "sh") continue;
        // The first folder that names a program wins, as for the entries
        // themselves; within one, the entry named after the program
        // ("org.xfce.mousepad" for mousepad) before its other entries.
        const std::string programme = nom_de_fichier(premier[0]);
        const std::string id = nom.substr(0, nom.size() - 8);
        const bool sien = id == programme || id.ends_with("." + programme);
        auto [place, nouveau] = construit.emplace(programme, *entree);
        if (!nouveau && sien && !propres.count(programme) && dossier == dossier_de[programme]) place->second = *entree;
        if (nouveau) dossier_de[programme] = dossier;
        if (sien) propres.insert(programme);
      }
    }
    return construit;
  }();
  return index;
}

}  // namespace

std::optional<EntreeApplication> entree_du_menu(const std::string& id) {
  if (id.empty() || id.find('/') != std::string::npos || id[0] == '.') return std::nullopt;
  for (const auto& dossier : dossiers_applications())
    if (auto entree = lire_entree(dossier + "/" + id + ".desktop")) return entree;
  return std::nullopt;
}

EntreeApplication entree_application(const std::string& id) {
  if (auto entree = entree_du_menu(id)) return *entree;
  if (id.empty() || id.find('/') != std::string::npos || id[0] == '.') return {};
  const auto& index = index_programmes();
  if (const auto trouve = index.find(id); trouve != index.end()) return trouve->second;
  return {};
}

namespace {

long long taille_page_ko() {
  const long page_octets = ::sysconf(_SC_PAGESIZE);
  return page_octets > 0 ? page_octets / 1024 : 4;
}

// The folder's owner is the process's: the account's own, or for the
// administrator every person's, are kept before anything is read of them.
bool du_compte(uid_t proprietaire, uid_t uid) { return uid == 0 ? proprietaire >= 1000 : proprietaire == uid; }

// A process's cgroup file, read for every process of the account: the kernel
// writes it whole at the first read, so one read does; a file that fills the
// buffer is read again whole, within the bound.
std::optional<std::string> lire_cgroup(const std::string& chemin) {
  std::array<char, 4096> tampon{};
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const ssize_t lu = ::read(fd, tampon.data(), tampon.size());
  ::close(fd);
  if (lu < 0) return std::nullopt;
  if (static_cast<std::size_t>(lu) == tampon.size()) return lire_fichier(chemin, TAILLE_MAX_STATUS_PROCESSUS);
  std::string texte(tampon.data(), static_cast<std::size_t>(lu));
  rendre_utf8_propre(texte);
  rogner_en_place(texte);
  return texte;
}

// `lien`: the exe link's target as a snapshot read it, instead of reading it.
void lire_groupe_et_programme(ProcessusCompte& p, const std::string& dossier,
                              const std::optional<std::string>* lien = nullptr) {
  if (const auto cgroup = lire_cgroup(dossier + "/cgroup"))
    p.groupe = detail::_groupe_unifie(*cgroup);
  if (!unite_application(p.groupe).empty()) return;
  constexpr std::size_t TAILLE_LIEN = 4095;
  if (lien != nullptr) {
    if (*lien) p.programme = (*lien)->substr(0, TAILLE_LIEN);
    return;
  }
  char cible[TAILLE_LIEN];
  const auto n = ::readlink((dossier + "/exe").c_str(), cible, sizeof cible);
  if (n > 0) p.programme.assign(cible, static_cast<std::size_t>(n));
}

}  // namespace

std::vector<ProcessusCompte> lire_processus_compte() {
  std::vector<ProcessusCompte> liste;
  const std::string proc = chemin_systeme("/proc");
  const auto uid = ::geteuid();
  const long long page_ko = taille_page_ko();
  auto noms = lister_dossier(proc);
  std::sort(noms.begin(), noms.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const auto& nom : noms) {
    if (!est_numero_processus(nom) || liste.size() >= NB_PROCESSUS_MAX) continue;
    const std::string dossier = proc + "/" + nom;
    struct stat infos {};
    if (::stat(dossier.c_str(), &infos) != 0 || !du_compte(infos.st_uid, uid)) continue;
    const auto texte = lire_fichier(dossier + "/stat", TAILLE_MAX_STATUS_PROCESSUS);
    const auto lu = texte ? detail::_lire_stat(*texte, page_ko) : std::nullopt;
    if (!lu) continue;
    const auto numero = lire_entier(nom);
    if (!numero || *numero <= 0 || *numero > (1LL << 30)) continue;
    ProcessusCompte p;
    p.pid = static_cast<int>(*numero);
    p.nom = lu->nom;
    p.ppid = lu->ppid;
    p.rss_ko = lu->rss_ko;
    lire_groupe_et_programme(p, dossier);
    liste.push_back(std::move(p));
  }
  return liste;
}

std::vector<ProcessusCompte> lire_processus_compte(const Instantane& vus) {
  std::vector<ProcessusCompte> liste;
  const std::string proc = chemin_systeme("/proc");
  const auto uid = ::geteuid();
  const long long page_ko = taille_page_ko();
  for (const auto& vu : vus) {
    if (liste.size() >= NB_PROCESSUS_MAX) break;
    // An owner that could not be read is a process ended since the listing.
    if (vu.proprietaire < 0 || !du_compte(static_cast<uid_t>(vu.proprietaire), uid)) continue;
    if (vu.pages_residentes < 0 || vu.pid <= 0 || vu.pid > (1 << 30)) continue;
    ProcessusCompte p;
    p.pid = vu.pid;
    p.nom = vu.nom;
    p.ppid = std::clamp(vu.parent, 0, 1 << 30);
    p.rss_ko = vu.pages_residentes * std::clamp(page_ko, 1LL, 1LL << 20);
    lire_groupe_et_programme(p, proc + "/" + std::to_string(vu.pid), &vu.programme);
    liste.push_back(std::move(p));
  }
  return liste;
}

namespace detail {

std::optional<StatProcessus> _lire_stat(std::string_view stat, long long page_ko) {
  const auto nom = nom_dans_stat(stat);
  const auto fermante = stat.rfind(')');
  if (!nom || fermante == std::string_view::npos) return std::nullopt;
  // After the name: state (3), parent (4), ... resident pages (24).
  const auto champs = mots(stat.substr(fermante + 1));
  if (champs.size() < 22) return std::nullopt;
  const auto ppid = lire_entier(champs[1]);
  const auto pages = lire_entier(champs[21]);
  if (!ppid || !pages) return std::nullopt;
  StatProcessus p;
  p.nom = std::string(*nom);
  p.ppid = static_cast<int>(std::clamp(*ppid, 0LL, 1LL << 30));
  p.rss_ko = std::clamp(*pages, 0LL, 1LL << 40) * std::clamp(page_ko, 1LL, 1LL << 20);
  return p;
}

std::string _groupe_unifie(std::string_view cgroup) {
  for (auto ligne : lignes(cgroup))
    if (commence_par(ligne, "0::")) return std::string(ligne.substr(3));
  return {};
}

}  // namespace detail

std::optional<long long> memoire_du_groupe(const std::string& groupe) {
  if (groupe.empty() || groupe[0] != '/' || groupe.find("/..") != std::string::npos) return std::nullopt;
  const auto texte = lire_fichier(chemin_systeme("/sys/fs/cgroup" + groupe + "/memory.current"), 64);
  if (!texte) return std::nullopt;
  const auto valeur = lire_entier(rogner(*texte));
  if (!valeur || *valeur < 0) return std::nullopt;
  return valeur;
}

void compter_onglets(std::vector<MesureApplication>& applications, const std::vector<MesureNavigateur>& navigateurs) {
  for (auto& a : applications) {
    for (const auto& n : navigateurs) {
      const Navigateur* connu = trouver_navigateur(n.cle);
      if (connu == nullptr || !n.pages_connues) continue;
      const auto& programmes = connu->processus;
      if (std::find(programmes.begin(), programmes.end(), a.nom_processus) == programmes.end()) continue;
      // Two windows of one browser started apart share its pages: only the
      // browser's single application gets the count.
      int meme = 0;
      for (const auto& autre : applications)
        if (std::find(programmes.begin(), programmes.end(), autre.nom_processus) != programmes.end() &&
            autre.nb_processus > 1)
          ++meme;
      if (meme == 1 && a.nb_processus > 1) a.onglets = n.pages;
    }
  }
}

ResultatApplications regle_applications(const std::vector<MesureProcessus>& mesures, double ram_totale,
                                        const std::vector<Constat>& anterieurs,
                                        const std::vector<MesureNavigateur>& navigateurs,
                                        const Instantane* vus) {
  ResultatApplications r;
  // Several instances of one program, or its helpers, ask for the same entry:
  // each is looked for once.
  std::map<std::string, EntreeApplication> entrees;
  const auto entree = [&entrees](const std::string& id) {
    auto [place, nouvelle] = entrees.try_emplace(id);
    if (nouvelle) place->second = entree_application(id);
    return place->second;
  };
  r.applications = regrouper_applications(vus != nullptr ? lire_processus_compte(*vus) : lire_processus_compte(),
                                          mesures, memoire_du_groupe, entree);
  compter_onglets(r.applications, navigateurs);
  r.constats = juger_applications(r.applications, ram_totale, anterieurs);
  // The list keeps what is worth a look: an application that did something.
  std::vector<MesureApplication> gardees;
  for (auto& a : r.applications)
    if ((a.pct_un_coeur > PCT_APPLICATION_LISTEE || a.memoire_go >= GO_APPLICATION_LISTEE) &&
        gardees.size() < NB_APPLICATIONS_MAX)
      gardees.push_back(std::move(a));
  r.applications = std::move(gardees);
  return r;
}

}  // namespace sorvane::moteur
