#include "regles_processus.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "common/composants_bureau.h"
#include "common/lecture.h"
#include "common/ligne_processus.h"
#include "bornes.h"
#include "nombres.h"
#include "regles_processus_detail.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

const std::set<std::string, std::less<>> PROCESSUS_TEMPORAIRES = {
    "apt-get", "fsck.ext4", "tracker-extract-3", "unattended-upgrade", "unattended-upgrades",
    "flatpak-system-helper", "apt", "dnf", "dnf5", "dpkg", "fsck", "clamd", "fwupd", "snapd",
    "pacman", "mlocate", "plocate", "updatedb", "freshclam", "packagekitd",
    "baloo_file_extractor", "akonadi_indexing_agent"};

namespace {

std::string ligne_technique(const MesureProcessus& m, bool avec_machine) {
  // The application takes the number to close from this line: a name may not
  // bring a "(PID n)" of its own.
  std::string ligne = nom_sur_ligne(m.nom) + " (PID " + std::to_string(m.pid) + ") : " +
                      ecrire_decimal(m.pct_un_coeur) + "% d'un coeur";
  if (avec_machine) ligne += ", " + ecrire_decimal(m.pct_machine) + "% machine";
  return ligne;
}

}  // namespace

std::vector<Constat> juger_processus(const std::vector<MesureProcessus>& mesures, Langue langue,
                                     const ProvenanceDe& provenance, bool wayland) {
  std::vector<Constat> constats;
  std::set<std::string, std::less<>> vus;
  for (const auto& m : mesures) {
    // A kernel thread is the system at work, never a program to close: its
    // time tells the lines what the machine is doing instead.
    if (m.noyau) continue;
    const Provenance lieu =
        provenance && m.pct_un_coeur >= SEUIL_FANTOME ? provenance(m) : Provenance{};
    const JugementBureau jugement = juger_bureau(m.nom, lieu, wayland);
    // Only the most active process of each name is judged; another person's
    // program of the same name is theirs, judged apart.
    const std::string cle = jugement.autre_compte ? m.nom + '\0' + lieu.nom_compte : m.nom;
    if (!vus.insert(cle).second) continue;
    if (jugement.autre_compte) {
      if (m.pct_un_coeur >= SEUIL_INCONNU)
        constats.push_back({2, "R1-autre-compte", T("R1.autre_compte.titre"),
                            T("R1.autre_compte.explication", {m.nom, lieu.nom_compte, m.pct_un_coeur}),
                            T("R1.autre_compte.action", {lieu.nom_compte}),
                            ligne_technique(m, true) + ", compte " + lieu.nom_compte, {}});
    } else if (const auto* fantome = jugement.composant) {
      if (m.pct_un_coeur >= SEUIL_FANTOME) {
        const std::string libelle(langue == Langue::en ? fantome->libelle_en : fantome->libelle_fr);
        // Closing what holds the session would close every open program with it.
        constats.push_back({3, "R1-processus-bloque", T("R1.bloque.titre"),
                            T("R1.bloque.explication", {libelle, m.pct_un_coeur}),
                            T(jugement.tient_la_session ? "R1.bloque.action_session" : "R1.bloque.action"),
                            ligne_technique(m, true), {}});
      }
    } else if (PROCESSUS_TEMPORAIRES.contains(m.nom)) {
      if (m.pct_un_coeur >= SEUIL_TEMPORAIRE)
        constats.push_back({1, "R1-activite-normale", T("R1.normale.titre"),
                            T("R1.normale.explication", {m.nom}), T("R1.normale.action"),
                            ligne_technique(m, false), {}});
    } else if (m.pct_un_coeur >= SEUIL_INCONNU) {
      constats.push_back({2, "R1-gros-consommateur", T("R1.inconnu.titre"),
                          T("R1.inconnu.explication", {m.nom, m.pct_un_coeur}),
                          T("R1.inconnu.action"), ligne_technique(m, true), {}});
    }
  }
  return constats;
}

TravailNoyau travail_du_fil(std::string_view nom) {
  constexpr std::string_view memoire[] = {"kswapd", "kcompactd", "khugepaged", "oom_reaper"};
  constexpr std::string_view disque[] = {"jbd2/", "xfsaild/", "btrfs-", "ext4-rsv-conver", "md", "dm_bufio",
                                         "kcryptd", "loop", "nvme", "scsi_eh_", "usb-storage", "writeback"};
  constexpr std::string_view peripherique[] = {"irq/", "ksoftirqd/"};
  for (const std::string_view debut : memoire)
    if (nom.starts_with(debut)) return TravailNoyau::memoire;
  for (const std::string_view debut : peripherique)
    if (nom.starts_with(debut)) return TravailNoyau::peripherique;
  // A worker names the work it does after a "+" while it does it, after a
  // "-" once done: "kworker/u16:2+flush-259:0" writes to a disk.
  if (nom.starts_with("kworker/")) {
    const auto travail = nom.find_first_of("+-", 8);
    if (travail == std::string_view::npos) return TravailNoyau::autre;
    const std::string_view quoi = nom.substr(travail + 1);
    if (quoi.starts_with("flush") || quoi.starts_with("writeback") || quoi.starts_with("kblockd") ||
        quoi.starts_with("ext4") || quoi.starts_with("xfs") || quoi.starts_with("btrfs") || quoi.starts_with("dm"))
      return TravailNoyau::disque;
    if (quoi.starts_with("events_freezable_power") || quoi.starts_with("mm_percpu"))
      return TravailNoyau::memoire;
    return TravailNoyau::autre;
  }
  for (const std::string_view debut : disque)
    if (nom.starts_with(debut)) return TravailNoyau::disque;
  return TravailNoyau::autre;
}

std::vector<ActiviteNoyau> activite_noyau(const std::vector<MesureProcessus>& mesures) {
  std::vector<ActiviteNoyau> par_travail;
  std::vector<double> plus_actif;
  for (const auto& m : mesures) {
    if (!m.noyau) continue;
    const TravailNoyau travail = travail_du_fil(m.nom);
    auto place = std::find_if(par_travail.begin(), par_travail.end(),
                              [&](const ActiviteNoyau& a) { return a.travail == travail; });
    if (place == par_travail.end()) {
      par_travail.push_back({travail, 0.0, m.nom});
      plus_actif.push_back(m.pct_un_coeur);
      place = par_travail.end() - 1;
    }
    place->pct_un_coeur += m.pct_un_coeur;
    const std::size_t rang = static_cast<std::size_t>(place - par_travail.begin());
    if (m.pct_un_coeur > plus_actif[rang]) {
      plus_actif[rang] = m.pct_un_coeur;
      place->nom = m.nom;
    }
  }
  std::vector<ActiviteNoyau> retenues;
  for (auto& a : par_travail)
    if (a.pct_un_coeur >= SEUIL_NOYAU) {
      a.pct_un_coeur = arrondir(a.pct_un_coeur, 1);
      retenues.push_back(std::move(a));
    }
  std::stable_sort(retenues.begin(), retenues.end(),
                   [](const auto& x, const auto& y) { return x.pct_un_coeur > y.pct_un_coeur; });
  return retenues;
}

std::vector<Constat> juger_recuperation_memoire(const std::vector<ActiviteNoyau>& noyau,
                                                const std::vector<Constat>& constats_memoire) {
  for (const auto& c : constats_memoire)
    if (c.regle == "R2-memoire-saturee") return {};
  for (const auto& a : noyau)
    if (a.travail == TravailNoyau::memoire)
      return {{2, "R2-memoire-recuperee", T("R2.recuperee.titre"),
               T("R2.recuperee.explication", {a.pct_un_coeur, a.nom}), T("R2.saturee.action"),
               nom_sur_ligne(a.nom) + " : " + ecrire_decimal(a.pct_un_coeur) + "% d'un coeur a liberer de la memoire",
               {}}};
  return {};
}

ResultatProcessus regle_processus(int duree_echantillon) {
  ResultatProcessus r;
  ResultatEchantillon echantillon = echantillonner(duree_echantillon);
  r.mesures = std::move(echantillon.mesures);
  r.charge_machine_pct = echantillon.charge_machine_pct;
  r.part_terminee_pct = echantillon.part_terminee_pct;
  r.parent_termines = std::move(echantillon.parent_termines);
  r.processus = std::move(echantillon.processus);
  r.noyau = activite_noyau(r.mesures);
  const std::string proc = chemin_systeme("/proc");
  const char* type_session = std::getenv("XDG_SESSION_TYPE");
  const long long utilisateur = utilisateur_courant();
  r.constats = juger_processus(
      r.mesures, langue_du_run(),
      [&proc, utilisateur](const MesureProcessus& m) {
        return provenance_du_processus(m.nom, proc + "/" + std::to_string(m.pid), utilisateur);
      },
      type_session != nullptr && std::string_view(type_session) == "wayland");
  r.toutes = r.mesures;
  if (r.mesures.size() > NB_MESURES_MAX) r.mesures.resize(NB_MESURES_MAX);
  return r;
}

namespace detail {

EtatMemoire _analyser_memoire(std::string_view meminfo, std::string_view swaps) {
  EtatMemoire etat;
  for (auto ligne : lignes(meminfo)) {
    const std::size_t deux_points = ligne.find(':');
    if (deux_points == std::string_view::npos) continue;
    const std::string nom = rogner(ligne.substr(0, deux_points));
    const auto valeur = mots(ligne.substr(deux_points + 1));
    const auto ko = valeur.empty() ? std::nullopt : lire_entier(valeur[0]);
    if (!ko) continue;
    if (nom == "MemAvailable") etat.disponible_ko = *ko;
    if (nom == "Committed_AS") etat.engage_ko = *ko;
  }
  const auto lignes_swaps = lignes(swaps);
  for (std::size_t i = 1; i < lignes_swaps.size(); ++i) {  // line 1: column titles
    const auto champs = mots(lignes_swaps[i]);
    if (champs.size() < 4) continue;
    const auto taille = lire_entier(champs[2]);
    const auto utilise = lire_entier(champs[3]);
    if (!taille || !utilise || *taille < 0 || *utilise < 0) continue;
    // zram keeps its pages in memory, compressed: only the other devices are disks.
    const bool zram = champs[0].find("zram") != std::string::npos;
    long long& total_taille = zram ? etat.zram_taille_ko : etat.echange_disque_taille_ko;
    long long& total_utilise = zram ? etat.zram_utilise_ko : etat.echange_disque_utilise_ko;
    total_taille = somme_bornee(total_taille, *taille);
    total_utilise = somme_bornee(total_utilise, *utilise);
  }
  return etat;
}

std::optional<CompteursEchange> _analyser_vmstat(std::string_view vmstat) {
  std::optional<long long> entrees, sorties;
  for (auto ligne : lignes(vmstat)) {
    const auto champs = mots(ligne);
    if (champs.size() != 2) continue;
    if (champs[0] == "pswpin") entrees = lire_entier(champs[1]);
    if (champs[0] == "pswpout") sorties = lire_entier(champs[1]);
  }
  // Counters of pages since the start: never below zero.
  if (!entrees || !sorties || *entrees < 0 || *sorties < 0) return std::nullopt;
  return CompteursEchange{*entrees, *sorties};
}

}  // namespace detail

std::optional<CompteursEchange> lire_compteurs_echange() {
  const auto vmstat = lire_systeme("/proc/vmstat");
  return vmstat ? detail::_analyser_vmstat(*vmstat) : std::nullopt;
}

long long pages_echangees_entre(const std::optional<CompteursEchange>& avant,
                                const std::optional<CompteursEchange>& apres) {
  if (!avant || !apres) return 0;
  // The counters only grow; a smaller one is another reading gone wrong.
  const long long entrees = std::max(apres->entrees - avant->entrees, 0LL);
  const long long sorties = std::max(apres->sorties - avant->sorties, 0LL);
  return entrees > std::numeric_limits<long long>::max() - sorties
             ? std::numeric_limits<long long>::max()
             : entrees + sorties;
}

ResultatMemoire juger_memoire(const EtatMemoire& etat, double ram_totale) {
  ResultatMemoire r;
  r.ram_libre_go = arrondir(static_cast<double>(etat.disponible_ko) / 1024.0 / 1024.0, 2);
  const double commit_go = arrondir(static_cast<double>(etat.engage_ko) / 1024.0 / 1024.0, 2);
  if (ram_totale > 0) {
    r.pct_ram_libre = arrondir(100.0 * r.ram_libre_go / ram_totale, 0);
  } else {
    r.pct_entier = true;
  }
  if (ram_totale > 0 && r.pct_ram_libre < 12)
    r.constats.push_back({3, "R2-memoire-saturee", T("R2.saturee.titre"),
                          T("R2.saturee.explication", {r.ram_libre_go, ram_totale}),
                          T("R2.saturee.action"),
                          "RAM disponible " + ecrire_decimal(r.ram_libre_go) + " Go / " +
                              ecrire_decimal(ram_totale) + " Go (" +
                              ecrire_decimal(r.pct_ram_libre) + "%)",
                          {}});
  // The overflow the texts speak of must really be going to a disk.
  const bool sur_le_disque =
      etat.echange_disque_taille_ko > 0 &&
      (etat.pages_echangees > 0 ||
       (etat.echange_disque_utilise_ko > 0 && r.pct_ram_libre < SEUIL_DISPONIBLE_ECHANGE));
  if (ram_totale > 0 && commit_go > ram_totale && sur_le_disque)
    r.constats.push_back({2, "R2-swap-actif", T("R2.swap.titre"),
                          T("R2.swap.explication", {commit_go, ram_totale}), T("R2.swap.action"),
                          "Commit " + ecrire_decimal(commit_go) + " Go > RAM physique " +
                              ecrire_decimal(ram_totale) + " Go",
                          {}});
  if (etat.zram_taille_ko > 0) {
    const double pct_zram = arrondir(100.0 * static_cast<double>(etat.zram_utilise_ko) /
                                         static_cast<double>(etat.zram_taille_ko),
                                     0);
    if (pct_zram >= 70)
      r.constats.push_back({2, "R2-compression-memoire", T("R2.zram.titre"),
                            T("R2.zram.explication", {pct_zram}), T("R2.zram.action"),
                            "zram : " + std::to_string(etat.zram_utilise_ko) + " Ko / " +
                                std::to_string(etat.zram_taille_ko) + " Ko (" +
                                ecrire_decimal(pct_zram) + "%)",
                            {}});
  }
  return r;
}

ResultatMemoire regle_memoire(double ram_totale, long long pages_echangees) {
  const auto meminfo = lire_systeme("/proc/meminfo");
  const auto swaps = lire_systeme("/proc/swaps");
  EtatMemoire etat = detail::_analyser_memoire(meminfo.value_or(""), swaps.value_or(""));
  etat.pages_echangees = pages_echangees;
  return juger_memoire(etat, ram_totale);
}

}  // namespace sorvane::moteur
