#include "regle_attente.h"

#include <unistd.h>

#include <algorithm>
#include <map>

#include "applications.h"
#include "common/lecture.h"
#include "disques.h"
#include "disques_detail.h"
#include "nombres.h"
#include "regle_attente_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

// Far more than any of these small files holds.
constexpr std::size_t TAILLE_MAX_COMPTEURS = 64 * 1024;
// More units than a desktop runs: a tree that holds more is not read further.
constexpr std::size_t NB_GROUPES_MAX = 1024;

std::optional<long long> valeur_apres(std::string_view texte, std::string_view cle) {
  const auto reste = apres_cle(texte, cle);
  if (!reste) return std::nullopt;
  return lire_entier(reste->substr(0, reste->find_first_of(" \t\r")));
}

bool finit_par(std::string_view texte, std::string_view fin) {
  return texte.size() >= fin.size() && texte.substr(texte.size() - fin.size()) == fin;
}

// systemd writes "\x2d" for a dash inside a name made of dash-joined parts.
std::string sans_echappement(std::string_view texte) {
  std::string clair;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if (texte[i] == '\\' && i + 3 < texte.size() && texte[i + 1] == 'x') {
      const auto chiffres = texte.substr(i + 2, 2);
      int valeur = 0;
      bool valide = chiffres.size() == 2;
      for (char c : chiffres) {
        const int v = c >= '0' && c <= '9' ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (v < 0) valide = false;
        valeur = valeur * 16 + v;
      }
      if (valide && valeur > 0) {
        clair += static_cast<char>(valeur);
        i += 3;
        continue;
      }
    }
    clair += texte[i];
  }
  return clair;
}

double part_pct(long long avant, long long apres, long long duree_us) {
  if (duree_us <= 0 || apres < avant) return 0.0;
  const double part = 100.0 * static_cast<double>(apres - avant) / static_cast<double>(duree_us);
  return arrondir(std::min(part, 100.0), 1);
}

double part_some(const std::optional<CompteursPression>& avant,
                 const std::optional<CompteursPression>& apres, long long duree_us) {
  if (!avant || !apres) return 0.0;
  return part_pct(avant->some_us, apres->some_us, duree_us);
}

double part_full(const std::optional<CompteursPression>& avant,
                 const std::optional<CompteursPression>& apres, long long duree_us) {
  if (!avant || !apres || !avant->full_us || !apres->full_us) return 0.0;
  return part_pct(*avant->full_us, *apres->full_us, duree_us);
}

std::optional<CompteursPression> lire_fichier_pression(std::string_view absolu) {
  const auto texte = lire_fichier(chemin_systeme(absolu), TAILLE_MAX_COMPTEURS);
  if (!texte) return std::nullopt;
  return detail::_lire_compteurs_pression(*texte);
}

void lire_groupe(const std::string& dossier, const std::string& unite, InstantaneGroupes& groupes) {
  if (groupes.size() >= NB_GROUPES_MAX) return;
  const auto cpu = lire_fichier(dossier + "/cpu.stat", TAILLE_MAX_COMPTEURS);
  const auto usage = cpu ? detail::_usage_processeur(*cpu) : std::nullopt;
  if (!usage) return;
  CompteursGroupe groupe;
  groupe.unite = unite;
  groupe.processeur_us = *usage;
  if (const auto io = lire_fichier(dossier + "/io.stat", TAILLE_MAX_COMPTEURS))
    groupe.octets_disque = detail::_octets_io_stat(*io);
  if (const auto memoire = lire_fichier(dossier + "/memory.current", TAILLE_MAX_COMPTEURS))
    groupe.memoire_octets = lire_entier(*memoire);
  groupes.push_back(std::move(groupe));
}

// The scopes and services below a slice, and those of the slices it holds (an
// application launched by another is a slice of its own in app.slice).
void lire_tranche(const std::string& dossier, InstantaneGroupes& groupes, int profondeur = 0) {
  auto noms = lister_dossier(dossier);
  std::sort(noms.begin(), noms.end());
  for (const auto& nom : noms) {
    if (finit_par(nom, ".scope") || finit_par(nom, ".service"))
      lire_groupe(dossier + "/" + nom, nom, groupes);
    else if (finit_par(nom, ".slice") && profondeur < 2)
      lire_tranche(dossier + "/" + nom, groupes, profondeur + 1);
  }
}

bool est_nombre(std::string_view texte) {
  return !texte.empty() && std::all_of(texte.begin(), texte.end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

namespace detail {

std::optional<CompteursPression> _lire_compteurs_pression(std::string_view texte) {
  // "some avg10=0.00 avg60=0.00 avg300=0.00 total=9040986190"
  const auto total = [&](std::string_view debut) -> std::optional<long long> {
    const auto reste = apres_cle(texte, debut);
    if (!reste) return std::nullopt;
    const auto position = reste->find(" total=");
    if (position == std::string_view::npos) return std::nullopt;
    auto valeur = reste->substr(position + 7);
    return lire_entier(valeur.substr(0, valeur.find_first_of(" \t\r")));
  };
  const auto some = total("some ");
  if (!some || *some < 0) return std::nullopt;
  CompteursPression compteurs{*some, total("full ")};
  if (compteurs.full_us && *compteurs.full_us < 0) compteurs.full_us.reset();
  return compteurs;
}

std::optional<long long> _usage_processeur(std::string_view cpu_stat) {
  auto usage = valeur_apres(cpu_stat, "usage_usec ");
  if (usage && *usage < 0) return std::nullopt;
  return usage;
}

std::optional<long long> _octets_io_stat(std::string_view io_stat) {
  // "8:0 rbytes=1459200 wbytes=314773504 rios=192 wios=353 dbytes=0 dios=0"
  std::optional<long long> somme;
  for (auto ligne : lignes(io_stat)) {
    std::size_t debut = 0;
    while (debut < ligne.size()) {
      auto fin = ligne.find(' ', debut);
      if (fin == std::string_view::npos) fin = ligne.size();
      const auto champ = ligne.substr(debut, fin - debut);
      debut = fin + 1;
      const bool octets = commence_par(champ, "rbytes=") || commence_par(champ, "wbytes=");
      if (!octets) continue;
      const auto valeur = lire_entier(champ.substr(7));
      if (!valeur || *valeur < 0) continue;
      somme = somme.value_or(0) + std::min(*valeur, (1LL << 60) - somme.value_or(0));
    }
  }
  return somme;
}

std::string _application_de_unite(std::string_view unite) {
  const bool scope = finit_par(unite, ".scope");
  std::string_view corps = unite;
  if (scope) corps.remove_suffix(6);
  else if (finit_par(unite, ".service")) corps.remove_suffix(8);
  if (const auto arobase = corps.find('@'); arobase != std::string_view::npos) corps = corps.substr(0, arobase);
  if (!commence_par(corps, "app-")) return sans_echappement(corps);
  corps.remove_prefix(4);
  // "app[-<launcher>]-<id>-<random>.scope": the id's own dashes are escaped.
  if (scope) {
    if (const auto tiret = corps.rfind('-'); tiret != std::string_view::npos) corps = corps.substr(0, tiret);
  }
  if (const auto tiret = corps.find('-'); tiret != std::string_view::npos) {
    static constexpr std::string_view LANCEURS[] = {"gnome", "kde", "xfce", "flatpak", "dbus",
                                                    "systemd", "cinnamon", "mate", "lxqt"};
    const auto lanceur = corps.substr(0, tiret);
    if (std::find(std::begin(LANCEURS), std::end(LANCEURS), lanceur) != std::end(LANCEURS))
      corps = corps.substr(tiret + 1);
  }
  return sans_echappement(corps);
}

std::string _nom_pour_personne(const std::string& application) {
  const auto entree = entree_du_menu(application);
  return entree ? entree->nom : application;
}

}  // namespace detail

RelevePression lire_pression() {
  return {lire_fichier_pression("/proc/pressure/cpu"), lire_fichier_pression("/proc/pressure/memory"),
          lire_fichier_pression("/proc/pressure/io")};
}

bool pression_desactivee() {
  const auto ligne = lire_systeme("/proc/cmdline");
  if (!ligne) return false;
  for (const auto& mot : mots(*ligne))
    if (mot == "psi=0" || mot == "psi=off" || mot == "psi=n") return true;
  return false;
}

InstantaneGroupes lire_groupes() {
  InstantaneGroupes groupes;
  const std::string racine_groupes = chemin_systeme("/sys/fs/cgroup");
  // An ordinary account looks at its own session; the administrator at every one.
  const auto uid = ::geteuid();
  std::vector<std::string> utilisateurs;
  if (uid == 0) {
    for (const auto& nom : lister_dossier(racine_groupes + "/user.slice"))
      if (commence_par(nom, "user-") && finit_par(nom, ".slice")) {
        const auto numero = std::string_view(nom).substr(5, nom.size() - 11);
        if (est_nombre(numero)) utilisateurs.emplace_back(numero);
      }
    std::sort(utilisateurs.begin(), utilisateurs.end());
  } else {
    utilisateurs.push_back(std::to_string(uid));
  }
  for (const auto& numero : utilisateurs) {
    const std::string gestionnaire =
        racine_groupes + "/user.slice/user-" + numero + ".slice/user@" + numero + ".service";
    for (const char* tranche : {"app.slice", "session.slice", "background.slice"})
      lire_tranche(gestionnaire + "/" + tranche, groupes);
  }
  // Updates, backups and indexers of the whole system run as services.
  lire_tranche(racine_groupes + "/system.slice", groupes, 2);
  std::sort(groupes.begin(), groupes.end(),
            [](const CompteursGroupe& a, const CompteursGroupe& b) { return a.unite < b.unite; });
  return groupes;
}

std::optional<bool> disque_racine_rotatif() {
  const auto source = detail::_source_racine();
  if (!source) return std::nullopt;
  const auto disques = disques_physiques(*source);
  if (disques.empty()) return std::nullopt;
  for (const auto& disque : disques) {
    const auto nom = disque.substr(disque.rfind('/') + 1);
    const auto rotatif = lire_systeme("/sys/block/" + nom + "/queue/rotational");
    if (!rotatif) return std::nullopt;
    if (*rotatif == "1") return true;
  }
  return false;
}

MesureAttente mesurer_attente(const RelevePression& avant, const RelevePression& apres,
                              const InstantaneGroupes& groupes_avant,
                              const InstantaneGroupes& groupes_apres, long long duree_us) {
  MesureAttente mesure;
  // The processor's and the disk's files are what every kernel with the
  // accounting has; the memory file may be missing on its own.
  const bool lisible = avant.processeur && apres.processeur && avant.disque && apres.disque;
  if (!lisible) return mesure;
  mesure.raison = RaisonSansPression::aucune;
  mesure.processeur_some = part_some(avant.processeur, apres.processeur, duree_us);
  mesure.memoire_some = part_some(avant.memoire, apres.memoire, duree_us);
  mesure.memoire_full = part_full(avant.memoire, apres.memoire, duree_us);
  mesure.disque_some = part_some(avant.disque, apres.disque, duree_us);

  std::map<std::string, ActiviteApplication> par_application;
  for (const auto& fin : groupes_apres) {
    const auto debut = std::lower_bound(
        groupes_avant.begin(), groupes_avant.end(), fin.unite,
        [](const CompteursGroupe& g, const std::string& unite) { return g.unite < unite; });
    // A unit started during the wait did all its work within it.
    const CompteursGroupe zero{fin.unite, 0, 0, std::nullopt};
    const CompteursGroupe& depart =
        debut != groupes_avant.end() && debut->unite == fin.unite ? *debut : zero;
    auto& activite = par_application[detail::_application_de_unite(fin.unite)];
    activite.processeur_s += static_cast<double>(std::max(fin.processeur_us - depart.processeur_us, 0LL)) / 1e6;
    if (fin.octets_disque)
      activite.octets_disque =
          activite.octets_disque.value_or(0) + std::max(*fin.octets_disque - depart.octets_disque.value_or(0), 0LL);
    if (fin.memoire_octets)
      activite.memoire_octets = activite.memoire_octets.value_or(0) + *fin.memoire_octets;
  }
  for (auto& [application, activite] : par_application) {
    activite.nom = application;
    mesure.applications.push_back(std::move(activite));
  }
  std::stable_sort(mesure.applications.begin(), mesure.applications.end(),
                   [](const ActiviteApplication& a, const ActiviteApplication& b) {
                     return a.processeur_s > b.processeur_s;
                   });
  return mesure;
}

namespace {

template <typename Cle>
const ActiviteApplication* la_plus(const std::vector<ActiviteApplication>& applications, Cle cle) {
  const ActiviteApplication* meilleure = nullptr;
  for (const auto& a : applications) {
    const auto valeur = cle(a);
    if (valeur <= 0) continue;
    if (meilleure == nullptr || valeur > cle(*meilleure)) meilleure = &a;
  }
  return meilleure;
}

std::string technique(const MesureAttente& m, const ActiviteApplication* application) {
  return "processeur=" + ecrire_decimal(m.processeur_some) + "%, memoire_bloquee=" +
         ecrire_decimal(m.memoire_full) + "%, disque=" + ecrire_decimal(m.disque_some) +
         "%, application=" + (application != nullptr ? application->nom : "?");
}

}  // namespace

ContexteAttente contexte_attente(const std::vector<Constat>& constats_anterieurs) {
  ContexteAttente contexte;
  for (const auto& c : constats_anterieurs) {
    if (c.gravite >= 2 && (c.regle == "R1-processus-bloque" || c.regle == "R1-gros-consommateur" ||
                           c.regle == "R1-autre-compte"))
      contexte.constat_processus = true;
    // The kernel freeing memory non-stop is the same cause, already told.
    if (c.regle == "R2-memoire-saturee" || c.regle == "R2-memoire-recuperee") contexte.memoire_saturee = true;
  }
  return contexte;
}

bool attente_excessive(const MesureAttente& m) {
  return m.raison == RaisonSansPression::aucune &&
         (m.memoire_full >= SEUIL_MEMOIRE_BLOQUEE_PCT || m.disque_some >= SEUIL_DISQUE_ATTENTE_PCT ||
          m.processeur_some >= SEUIL_PROCESSEUR_SATURE_PCT);
}

std::vector<Constat> juger_attente(const MesureAttente& m, const ContexteAttente& contexte) {
  std::vector<Constat> constats;
  if (m.raison != RaisonSansPression::aucune) return constats;
  const auto& apps = m.applications;
  // The same cause as R2's "memory is full": told once, there.
  if (m.memoire_full >= SEUIL_MEMOIRE_BLOQUEE_PCT && !contexte.memoire_saturee) {
    const auto* app = la_plus(apps, [](const ActiviteApplication& a) {
      return static_cast<double>(a.memoire_octets.value_or(0));
    });
    const std::string phrase =
        app == nullptr ? std::string()
                       : T("R12.memoire.application",
                           {detail::_nom_pour_personne(app->nom),
                            arrondir(static_cast<double>(*app->memoire_octets) / (1024.0 * 1024.0 * 1024.0), 1)});
    constats.push_back({3, "R12-memoire-bloquee", T("R12.memoire.titre"),
                        T("R12.memoire.explication", {m.memoire_full, phrase}), T("R12.memoire.action"),
                        technique(m, app), {}});
  }
  if (m.disque_some >= SEUIL_DISQUE_ATTENTE_PCT) {
    const auto* app = la_plus(apps, [](const ActiviteApplication& a) {
      return static_cast<double>(a.octets_disque.value_or(0));
    });
    const std::string phrase =
        app == nullptr ? std::string()
                       : T("R12.disque.application",
                           {detail::_nom_pour_personne(app->nom),
                            arrondir(static_cast<double>(*app->octets_disque) / (1024.0 * 1024.0), 1)});
    const std::string rotatif = m.disque_rotatif.value_or(false) ? T("R12.disque.rotatif") : std::string();
    constats.push_back({2, "R12-disque-attente", T("R12.disque.titre"),
                        T("R12.disque.explication", {m.disque_some, phrase, rotatif}),
                        T(m.disque_rotatif.value_or(false) ? "R12.disque.action_rotatif" : "R12.disque.action"),
                        technique(m, app), {}});
  }
  if (m.processeur_some >= SEUIL_PROCESSEUR_SATURE_PCT && !contexte.constat_processus) {
    const auto* app = la_plus(apps, [](const ActiviteApplication& a) { return a.processeur_s; });
    const std::string phrase =
        app == nullptr ? std::string()
                       : T("R12.processeur.application",
                           {detail::_nom_pour_personne(app->nom), arrondir(app->processeur_s, 1)});
    constats.push_back({2, "R12-processeur-sature", T("R12.processeur.titre"),
                        T("R12.processeur.explication", {m.processeur_some, phrase}),
                        T("R12.processeur.action"), technique(m, app), {}});
  }
  return constats;
}

}  // namespace sorvane::moteur
