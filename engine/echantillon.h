// Processor-time snapshots of every process and the sampling built on them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane::moteur {

struct TempsProcessus {
  int pid = 0;
  std::string nom;
  long long ticks = 0;  // user + system time, clock ticks
};

// Ordered by increasing process identifier, as /proc lists them.
using Instantane = std::vector<TempsProcessus>;

struct MesureProcessus {
  std::string nom;
  int pid = 0;
  double pct_un_coeur = 0.0;
  double pct_machine = 0.0;
};

// Processes above 0.5 % of one processor between the two snapshots, most active
// first; equal values keep the order of b.
std::vector<MesureProcessus> calculer_mesures(const Instantane& a, const Instantane& b,
                                              double secondes_ecoulees, long clk_tck,
                                              int coeurs);

// Processor time of the whole machine since the start, clock ticks, from the
// aggregate "cpu" line of /proc/stat: every process counts, also those that start and
// end between two snapshots.
struct TempsMachine {
  long long occupe = 0;  // neither idle nor waiting for a disk
  long long total = 0;
};
// Percent of the whole machine kept busy between two readings, 1 place; nothing when
// either is missing or no time passed between them.
std::optional<double> charge_machine(const std::optional<TempsMachine>& avant,
                                     const std::optional<TempsMachine>& apres);

struct ResultatEchantillon {
  std::vector<MesureProcessus> mesures;
  std::optional<double> charge_machine_pct;  // over the same wait
};
// Waits `duree` seconds between two snapshots of the processes and of the machine. A
// negative duration is an error.
ResultatEchantillon echantillonner(int duree);
std::vector<MesureProcessus> echantillonner_processeur(int duree);

}  // namespace sorvane::moteur
