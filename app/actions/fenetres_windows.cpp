#include "actions/fenetres.h"

#include <windows.h>

namespace sorvane {

namespace {

struct Recueil {
  std::size_t max = 0;
  bool trop = false;
  ReleveFenetres releve;
};

BOOL CALLBACK _recueillir(HWND fenetre, LPARAM donnees) {
  auto* recueil = reinterpret_cast<Recueil*>(donnees);
  if (recueil->releve.fenetres.size() >= recueil->max) {
    recueil->trop = true;
    return FALSE;
  }
  FenetreVue f;
  f.id = static_cast<quint64>(reinterpret_cast<quintptr>(fenetre));
  DWORD pid = 0;
  if (GetWindowThreadProcessId(fenetre, &pid) != 0 && pid != 0) f.pid = static_cast<qint64>(pid);
  f.affichee = IsWindowVisible(fenetre) != FALSE;
  // A tool palette, or a window owned by another (a dialog's helper), has no
  // button of its own in the task bar.
  const LONG_PTR etendu = GetWindowLongPtrW(fenetre, GWL_EXSTYLE);
  f.surgissante = (etendu & WS_EX_TOOLWINDOW) != 0 || GetWindow(fenetre, GW_OWNER) != nullptr;
  recueil->releve.fenetres.push_back(f);
  return TRUE;
}

}  // namespace

std::optional<ReleveFenetres> relever_fenetres_windows(std::size_t max) {
  Recueil recueil;
  recueil.max = max;
  recueil.releve.source = SourceFenetres::toutes;
  // EnumWindows answers from the window manager's own tables: it never waits
  // on another program.
  if (!EnumWindows(_recueillir, reinterpret_cast<LPARAM>(&recueil)) && !recueil.trop) return std::nullopt;
  if (recueil.trop) return std::nullopt;
  return std::move(recueil.releve);
}

std::vector<qint64> processus_de_l_analyse(const std::vector<qint64>& pids, std::optional<qint64> date_analyse) {
  // Windows gives a number back to a new process soon after the last one
  // ended: only a process running since before the analysis is the one measured.
  std::vector<qint64> gardes;
  for (const qint64 pid : pids) {
    if (pid <= 0 || pid > 0xFFFFFFFFLL) continue;
    HANDLE processus = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (processus == nullptr) continue;
    ProcessusObserve observe;
    FILETIME creation{}, fin{}, noyau{}, utilisateur{};
    DWORD code = 0;
    if (GetExitCodeProcess(processus, &code) && code == STILL_ACTIVE &&
        GetProcessTimes(processus, &creation, &fin, &noyau, &utilisateur)) {
      observe.etat = EtatProcessus{QString(), 'R', 0};
      // Hundreds of nanoseconds since 1601.
      const quint64 centaines = (static_cast<quint64>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
      observe.demarre_a = static_cast<qint64>(centaines / 10000000ULL) - 11644473600LL;
    }
    CloseHandle(processus);
    if (encore_de_l_analyse(observe, date_analyse)) gardes.push_back(pid);
  }
  return gardes;
}

}  // namespace sorvane
