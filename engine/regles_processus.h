// Rules R1 (programs keeping the processor busy) and R2 (working memory).
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/composants_bureau.h"
#include "constats.h"
#include "echantillon.h"

namespace sorvane::moteur {

extern const std::set<std::string, std::less<>> PROCESSUS_TEMPORAIRES;

inline constexpr double SEUIL_FANTOME = 10.0;
inline constexpr double SEUIL_TEMPORAIRE = 20.0;
inline constexpr double SEUIL_INCONNU = 45.0;
inline constexpr std::size_t NB_MESURES_MAX = 25;

// Whose a process is and where its program lies; asked only of a process busy
// enough for a finding, so that the whole list costs no more reading.
using ProvenanceDe = std::function<Provenance(const MesureProcessus& processus)>;

// `langue` picks the label of a desktop component; `provenance` tells the
// session's own component from a program that bears its name, and the user's
// programs from another account's (empty: nothing can be told, the name
// decides); `wayland` says whether the session is a Wayland one.
std::vector<Constat> juger_processus(const std::vector<MesureProcessus>& mesures, Langue langue,
                                     const ProvenanceDe& provenance = {}, bool wayland = false);
// What the kernel's own threads were doing, from their names: they are the
// system at work, never programs, and their time says what the machine is busy
// with.
enum class TravailNoyau { memoire, disque, peripherique, autre };
struct ActiviteNoyau {
  TravailNoyau travail = TravailNoyau::autre;
  double pct_un_coeur = 0.0;  // all its threads together
  std::string nom;            // the busiest of them, as the kernel names it
};
// The kind of work a kernel thread's name tells.
TravailNoyau travail_du_fil(std::string_view nom);
// The kernel threads' time by kind of work, most first; kinds below
// SEUIL_NOYAU are left out.
inline constexpr double SEUIL_NOYAU = 10.0;
std::vector<ActiviteNoyau> activite_noyau(const std::vector<MesureProcessus>& mesures);

struct ResultatProcessus {
  // At most NB_MESURES_MAX, most active first; every measure was judged.
  std::vector<MesureProcessus> mesures;
  // Every process measured above 0.5 %: an application's share counts them all.
  std::vector<MesureProcessus> toutes;
  std::vector<Constat> constats;
  // The whole machine over the same wait; nothing when /proc/stat could not tell.
  std::optional<double> charge_machine_pct;
  std::optional<double> part_terminee_pct;  // as the sampling's
  std::string parent_termines;
  std::vector<ActiviteNoyau> noyau;  // from every measure, the 25 first or not
  Instantane processus;  // as the sampling's: every process at the end of the wait
};
ResultatProcessus regle_processus(int duree_echantillon);

// Memory promised beyond the RAM is normal on any desktop (a browser reserves far more
// than it touches): the machine is falling back on the disk only when pages go to a
// disk swap during the analysis, or when a disk swap is in use while little memory is
// left. Below this share of the RAM available, in percent, "little" it is.
inline constexpr double SEUIL_DISPONIBLE_ECHANGE = 20.0;

struct EtatMemoire {
  long long disponible_ko = 0;
  long long engage_ko = 0;  // Committed_AS
  long long zram_taille_ko = 0;
  long long zram_utilise_ko = 0;
  long long echange_disque_taille_ko = 0;  // swap partitions and files: anything but zram
  long long echange_disque_utilise_ko = 0;
  long long pages_echangees = 0;  // swapped in or out during the sampling wait
};

// Pages read from and written to swap since the start (pswpin, pswpout of /proc/vmstat).
struct CompteursEchange {
  long long entrees = 0;
  long long sorties = 0;
};
std::optional<CompteursEchange> lire_compteurs_echange();
// Pages swapped between two readings; 0 when either is missing.
long long pages_echangees_entre(const std::optional<CompteursEchange>& avant,
                                const std::optional<CompteursEchange>& apres);

struct ResultatMemoire {
  double ram_libre_go = 0.0;
  double pct_ram_libre = 0.0;
  bool pct_entier = false;  // the integer 0 when the total is unknown
  std::vector<Constat> constats;
};

ResultatMemoire juger_memoire(const EtatMemoire& etat, double ram_totale);
// The kernel freeing memory for a good part of a core says memory is short,
// whatever the available figure: a finding unless that one already says so.
std::vector<Constat> juger_recuperation_memoire(const std::vector<ActiviteNoyau>& noyau,
                                                const std::vector<Constat>& constats_memoire);
// `pages_echangees`: what moved to and from swap during the sampling wait.
ResultatMemoire regle_memoire(double ram_totale, long long pages_echangees);

}  // namespace sorvane::moteur
