// Processor-time snapshots of every process and the sampling built on them.
#pragma once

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

// Waits `duree` seconds between two snapshots. A negative duration is an error.
std::vector<MesureProcessus> echantillonner_processeur(int duree);

}  // namespace sorvane::moteur
