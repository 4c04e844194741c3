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

std::vector<qint64> processus_de_l_analyse(const std::vector<qint64>& pids, std::optional<qint64>) { return pids; }

}  // namespace sorvane
