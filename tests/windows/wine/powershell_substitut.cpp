// Stands in for powershell.exe under Wine, which has none: plays the engine
// script's part (its thirteen progress lines, then a report document taken
// from beside this program, written where the application asked) and answers
// the other commands the application sends to the shell with an empty list.
// Every call is appended to appels.txt in the system folder, so that a test
// can see what the application asked for. It stands where Windows keeps
// Windows PowerShell, and reads and writes its files in the system folder.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring dossier_systeme() {
  wchar_t chemin[MAX_PATH];
  const UINT n = GetSystemDirectoryW(chemin, MAX_PATH);
  return std::wstring(chemin, n);
}

std::string utf8(const std::wstring& texte) {
  if (texte.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string sortie(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texte.data(), static_cast<int>(texte.size()), sortie.data(), n, nullptr, nullptr);
  return sortie;
}

std::wstring apres(const std::vector<std::wstring>& arguments, const wchar_t* option) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i)
    if (_wcsicmp(arguments[i].c_str(), option) == 0) return arguments[i + 1];
  return {};
}

bool copier(const std::wstring& source, const std::wstring& destination) {
  std::ifstream entree(source.c_str(), std::ios::binary);
  if (!entree) return false;
  std::ofstream sortie(destination.c_str(), std::ios::binary);
  sortie << entree.rdbuf();
  return static_cast<bool>(sortie);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> arguments(argv + 1, argv + argc);
  const std::wstring ici = dossier_systeme();
  {
    std::ofstream appels((ici + L"\\appels.txt").c_str(), std::ios::app | std::ios::binary);
    for (const auto& a : arguments) appels << utf8(a) << '\x1f';
    appels << '\n';
  }
  const std::wstring script = apres(arguments, L"-File");
  if (script.empty()) {
    // Get-Process and the like: nothing to offer.
    std::fputs("[]\n", stdout);
    return 0;
  }
  const std::wstring sortie = apres(arguments, L"-DossierSortie");
  if (sortie.empty()) {
    std::fputs("-DossierSortie manquant\n", stderr);
    return 2;
  }
  static const char* const ETAPES[] = {
      "Identification de la machine", "Processus", "Memoire vive", "Navigateurs", "Redemarrages",
      "Frequence du processeur", "Arrets brutaux", "Disque", "Batterie", "Demarrage",
      "Refroidissement", "Paquets", "Bilan"};
  int etape = 0;
  for (const char* libelle : ETAPES) {
    std::printf("PROGRES|%d|13|%s\n", ++etape, libelle);
    std::fflush(stdout);
    Sleep(60);
  }
  const std::wstring base = sortie + L"\\Diagnostic-SUBSTITUT-20270103_2100";
  if (!copier(ici + L"\\rapport.json", base + L".json")) {
    std::fputs("rapport.json illisible ou dossier de sortie impossible\n", stderr);
    return 3;
  }
  copier(ici + L"\\rapport.txt", base + L".txt");
  std::printf("Rapport enregistre : %s.json\n", utf8(base).c_str());
  return 0;
}
