// The Windows listing of the windows on screen, run under Wine against real
// windows of this program: two a person sees, and a hidden one, a tool palette
// and an owned helper that are not counted; and which of its numbers are
// still the processes an analysis measured. Prints what it found; exits 0 when
// all is right.

#include "actions/fenetres.h"

#include <windows.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

HWND creer(const wchar_t* titre, DWORD style_etendu, HWND proprietaire, bool montrer) {
  HWND f = CreateWindowExW(style_etendu, L"STATIC", titre, WS_OVERLAPPEDWINDOW, 10, 10, 320, 200, proprietaire,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  if (f != nullptr && montrer) ShowWindow(f, SW_SHOWNORMAL);
  return f;
}

}  // namespace

int main() {
  HWND une = creer(L"Essai 1", 0, nullptr, true);
  creer(L"Essai 2", 0, nullptr, true);
  creer(L"Cachee", 0, nullptr, false);
  creer(L"Palette", WS_EX_TOOLWINDOW, nullptr, true);
  creer(L"Aide", 0, une, true);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);

  const auto releve = sorvane::relever_fenetres_windows();
  if (!releve) {
    std::puts("aucun releve");
    return 1;
  }
  const qint64 moi[] = {static_cast<qint64>(GetCurrentProcessId())};
  const qint64 personne[] = {static_cast<qint64>(GetCurrentProcessId()) + 4};
  const int miennes = sorvane::compter_fenetres(*releve, moi);
  const int autres = sorvane::compter_fenetres(*releve, personne);
  const bool trop = !sorvane::relever_fenetres_windows(1).has_value();
  std::printf("fenetres listees %zu, les miennes %d, d'un autre %d, borne %s\n", releve->fenetres.size(), miennes,
              autres, trop ? "oui" : "non");

  // This process started before now, and after a date of long ago; a number
  // no process bears is left out.
  const qint64 maintenant = static_cast<qint64>(std::time(nullptr));
  const std::vector<qint64> encore = sorvane::processus_de_l_analyse({moi[0], personne[0], 0}, maintenant);
  const std::vector<qint64> avant = sorvane::processus_de_l_analyse({moi[0]}, 86400);
  std::printf("processus de l'analyse %zu, d'une analyse ancienne %zu\n", encore.size(), avant.size());
  const bool processus = encore == std::vector<qint64>{moi[0]} && avant.empty();
  return miennes == 2 && autres == 0 && trop && processus ? 0 : 1;
}
