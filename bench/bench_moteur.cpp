// Cost of the scans of the engine that walk every process: the processor-time
// snapshot (taken twice per run), the browser scan (one command line per process)
// and the applications' grouping (status and cgroup of the account's processes).
// A few hundred sleeping children make the process table look like a busy desktop.
#include <benchmark/benchmark.h>

#include "common/composants_bureau.h"
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/applications.h"
#include "engine/echantillon_detail.h"
#include "engine/regle_navigateur.h"
#include "engine/sondes.h"

namespace {

constexpr int NB_ENFANTS = 300;

std::vector<pid_t> lancer_dormeurs(int nombre) {
  std::vector<pid_t> enfants;
  const pid_t parent = ::getpid();
  for (int i = 0; i < nombre; ++i) {
    const pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      // Never outlive the benchmark, even when it is killed.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(0);
      ::execl("/bin/sleep", "sleep", "3600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    enfants.push_back(pid);
  }
  return enfants;
}

void arreter(const std::vector<pid_t>& enfants) {
  for (const pid_t pid : enfants) ::kill(pid, SIGKILL);
  for (const pid_t pid : enfants) ::waitpid(pid, nullptr, 0);
}

void BM_echantillon_cpu(benchmark::State& state) {
  const std::string proc = sorvane::moteur::chemin_systeme("/proc");
  std::size_t nb = 0;
  for (auto _ : state) {
    auto instantane = sorvane::moteur::detail::_echantillon_cpu(proc);
    nb = instantane.size();
    benchmark::DoNotOptimize(instantane);
  }
  state.counters["processus"] = static_cast<double>(nb);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nb));
}
BENCHMARK(BM_echantillon_cpu)->Unit(benchmark::kMicrosecond);

void BM_mesurer_navigateurs(benchmark::State& state) {
  const double ram = sorvane::moteur::ram_totale_go();
  const std::string proc = sorvane::moteur::chemin_systeme("/proc");
  const std::string maison = sorvane::moteur::dossier_personnel();
  for (auto _ : state) {
    auto mesures = sorvane::moteur::mesurer_navigateurs(ram, proc, maison, sorvane::utilisateur_courant());
    benchmark::DoNotOptimize(mesures);
  }
}
BENCHMARK(BM_mesurer_navigateurs)->Unit(benchmark::kMicrosecond);

void BM_applications(benchmark::State& state) {
  std::size_t nb = 0;
  for (auto _ : state) {
    const auto processus = sorvane::moteur::lire_processus_compte();
    auto applications = sorvane::moteur::regrouper_applications(processus, {}, sorvane::moteur::memoire_du_groupe,
                                                                sorvane::moteur::entree_application);
    nb = processus.size();
    benchmark::DoNotOptimize(applications);
  }
  state.counters["processus"] = static_cast<double>(nb);
}
BENCHMARK(BM_applications)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const auto enfants = lancer_dormeurs(NB_ENFANTS);
  if (static_cast<int>(enfants.size()) < NB_ENFANTS)
    std::fprintf(stderr, "seulement %zu processus lances\n", enfants.size());
  ::usleep(200000);  // let them reach exec
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  arreter(enfants);
  return 0;
}
