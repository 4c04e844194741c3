// Rule R12: how long running programs were held up waiting for the processor,
// the memory or the disk during the sampling wait (the kernel's pressure-stall
// counters), and the application behind it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "constats.h"

namespace sorvane::moteur {

// Memory: the share of the wait during which every running program was stalled.
inline constexpr double SEUIL_MEMOIRE_BLOQUEE_PCT = 10.0;
// Disk: the share during which at least one program waited for it.
inline constexpr double SEUIL_DISQUE_ATTENTE_PCT = 30.0;
// Processor: the share during which at least one program waited for a turn.
inline constexpr double SEUIL_PROCESSEUR_SATURE_PCT = 50.0;

// One resource's counters: microseconds since the start during which some
// task, and every non-idle task ("full", absent from older kernels' processor
// file), was stalled.
struct CompteursPression {
  long long some_us = 0;
  std::optional<long long> full_us;
};

// The three files of /proc/pressure at one moment; a missing file is nothing.
struct RelevePression {
  std::optional<CompteursPression> processeur, memoire, disque;
};

// What one group of processes (an application's scope, a service) used, at one
// moment.
struct CompteursGroupe {
  std::string unite;               // "app-gnome-firefox\x2desr-4567.scope"
  long long processeur_us = 0;     // usage_usec of cpu.stat
  std::optional<long long> octets_disque;  // rbytes + wbytes of io.stat
  std::optional<long long> memoire_octets;  // memory.current
};
using InstantaneGroupes = std::vector<CompteursGroupe>;  // ordered by unit

// What an application did over the wait, by its name for the user.
struct ActiviteApplication {
  std::string nom;
  double processeur_s = 0.0;
  std::optional<long long> octets_disque;
  std::optional<long long> memoire_octets;  // at the end
};

// Why nothing could be measured: the key of the check line's reason.
enum class RaisonSansPression { aucune, absente, desactivee };

struct MesureAttente {
  RaisonSansPression raison = RaisonSansPression::absente;
  // Percent of the wait, one place.
  double processeur_some = 0.0, memoire_some = 0.0, memoire_full = 0.0, disque_some = 0.0;
  std::vector<ActiviteApplication> applications;
  std::optional<bool> disque_rotatif;  // asked only when the disk held programs up
};

// What the rule needs of the earlier rules' findings.
struct ContexteAttente {
  bool constat_processus = false;  // an R1 finding of severity 2 or 3
  bool memoire_saturee = false;    // R2-memoire-saturee: the same cause, already told
};

ContexteAttente contexte_attente(const std::vector<Constat>& constats_anterieurs);
std::vector<Constat> juger_attente(const MesureAttente& mesure, const ContexteAttente& contexte);
// Whether a share crossed its threshold, whichever rule tells the cause.
bool attente_excessive(const MesureAttente& mesure);

// The probes, read at both ends of the sampling wait.
RelevePression lire_pression();
InstantaneGroupes lire_groupes();
// Whether the kernel was started with pressure accounting switched off.
bool pression_desactivee();
// Whether the drive under / is a rotating one; nothing when unknown.
std::optional<bool> disque_racine_rotatif();

// Turns two readings `duree_us` apart into the shares and the applications'
// activity, most processor time first.
MesureAttente mesurer_attente(const RelevePression& avant, const RelevePression& apres,
                              const InstantaneGroupes& groupes_avant,
                              const InstantaneGroupes& groupes_apres, long long duree_us);

}  // namespace sorvane::moteur
