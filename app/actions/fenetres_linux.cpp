#include "actions/execution.h"
#include "actions/fenetres.h"

#include <QFile>

#include <unistd.h>

namespace sorvane {

std::vector<qint64> processus_de_l_analyse(const std::vector<qint64>& pids, std::optional<qint64> date_analyse) {
  std::optional<qint64> btime;
  QFile stat(QStringLiteral("/proc/stat"));
  if (stat.open(QIODevice::ReadOnly)) {
    const QByteArray texte = stat.read(1 << 20);
    btime = lire_btime(std::string_view(texte.constData(), static_cast<std::size_t>(texte.size())));
  }
  const long ticks = ::sysconf(_SC_CLK_TCK);
  std::vector<qint64> gardes;
  for (const qint64 pid : pids) {
    if (!pid_signalable(pid)) continue;
    ProcessusObserve observe;
    observe.etat = etat_processus(QStringLiteral("/proc"), pid);
    if (observe.etat && btime)
      observe.demarre_a = demarrage_en_secondes(observe.etat->demarrage, *btime, ticks > 0 ? ticks : 100);
    if (encore_de_l_analyse(observe, date_analyse)) gardes.push_back(pid);
  }
  return gardes;
}

}  // namespace sorvane
