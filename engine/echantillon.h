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
  // Clock ticks since boot at its start; -1 when the line does not say. It
  // tells a process born after a snapshot from an older one under a reused
  // number.
  long long demarrage = -1;
  int parent = 0;
  // The user + system time of its ended children it has collected: a program
  // that ends within the wait is still counted there.
  long long ticks_enfants = 0;
  bool noyau = false;  // a kernel thread, never a program
  long long pages_residentes = -1;  // field 24; -1 when the line does not say
  // Read only where a snapshot is asked for them: the owner of the process's
  // folder, as stat(2) gives it (-1 otherwise), and the target of its exe
  // link, as readlink(2) gives it (a kernel thread has none; another
  // account's may be refused).
  long long proprietaire = -1;
  std::optional<std::string> programme{};
};

// Ordered by increasing process identifier, as /proc lists them.
using Instantane = std::vector<TempsProcessus>;

struct MesureProcessus {
  std::string nom;
  int pid = 0;
  double pct_un_coeur = 0.0;
  double pct_machine = 0.0;
  bool noyau = false;  // a kernel thread: what the system does, never a program to close
};

// Processes above 0.5 % of one processor between the two snapshots, most active
// first; equal values keep the order of b. A process of b absent from a, or
// under a reused number, is measured whole when it started at or after
// `debut_a` (clock ticks since boot when a was begun): all its time fell
// within the wait. Without `debut_a` it is not measured.
std::vector<MesureProcessus> calculer_mesures(const Instantane& a, const Instantane& b,
                                              double secondes_ecoulees, long clk_tck,
                                              int coeurs, std::optional<long long> debut_a = std::nullopt);

// The processor time, in percent of one processor, that programs which ended
// within the wait took, as their parents' collected children times tell it,
// by parent, most first; and what every process of b measured, ended ones
// aside.
struct ProgrammesTermines {
  struct Parent {
    std::string nom;
    int pid = 0;
    double pct_un_coeur = 0.0;
  };
  std::vector<Parent> parents;
  double pct_un_coeur = 0.0;          // their sum
  double pct_processus_mesures = 0.0;  // every process alive at the end, below 0.5 too
};
ProgrammesTermines calculer_termines(const Instantane& a, const Instantane& b, double secondes_ecoulees,
                                     long clk_tck, std::optional<long long> debut_a = std::nullopt);

// Processor time of the whole machine since the start, clock ticks, from the
// aggregate "cpu" line of /proc/stat: every process counts, also those that start and
// end between two snapshots.
struct TempsMachine {
  long long occupe = 0;  // neither idle nor waiting for a disk
  long long total = 0;
  long long processus = 0;  // user, nice and system: what processes' own times add up to
};
// Percent of the whole machine kept busy between two readings, 1 place; nothing when
// either is missing or no time passed between them.
std::optional<double> charge_machine(const std::optional<TempsMachine>& avant,
                                     const std::optional<TempsMachine>& apres);

struct ResultatEchantillon {
  std::vector<MesureProcessus> mesures;
  std::optional<double> charge_machine_pct;  // over the same wait
  // Percent of the whole machine that programs already gone at the end took:
  // what the machine's processes' time holds beyond every process alive at
  // the end. Nothing when it cannot be told.
  std::optional<double> part_terminee_pct;
  std::string parent_termines;  // the program that started most of them, when one did
  // The second snapshot, with each folder's owner and resident pages: what the
  // probes that walk every process after the wait read from, instead of
  // walking /proc again.
  Instantane processus;
};
// Waits `duree` seconds between two snapshots of the processes and of the machine. A
// negative duration is an error.
ResultatEchantillon echantillonner(int duree);
std::vector<MesureProcessus> echantillonner_processeur(int duree);

}  // namespace sorvane::moteur
