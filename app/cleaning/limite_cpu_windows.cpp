#include "actions/execution.h"
#include "cleaning/limite_cpu.h"
#include "cleaning/limite_cpu_decisions.h"
#include "cleaning/limite_cpu_fichier.h"

#include <chrono>

namespace sorvane {

namespace {

constexpr std::chrono::milliseconds DELAI_COMMANDE{10000};

}  // namespace

bool limite_cpu_reglable() { return true; }

std::optional<int> limite_cpu_active() { return lire_limite_cpu(chemin_limite_cpu()); }

ResultatLimiteCpu definir_limite_cpu(int pourcentage) {
  const int borne = borner_limite_cpu(pourcentage);
  // The plan's value is set on both sources, then made active, as the
  // system's own settings do; the first run that fails stops there and
  // nothing is recorded.
  for (const QStringList& arguments : commandes_limite_cpu_windows(borne)) {
    const ResultatLimiteCpu issue =
        issue_limite_windows(executer_programme_windows(QStringLiteral("powercfg.exe"), arguments, DELAI_COMMANDE));
    if (!issue.ok()) return issue;
  }
  enregistrer_limite_cpu(chemin_limite_cpu(), borne);
  return {};
}

}  // namespace sorvane
