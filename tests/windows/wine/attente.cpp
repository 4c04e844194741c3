// A program that waits to be closed: it writes its own process number to the
// file named by its argument, then sleeps until it is ended. The tests close
// it, or find it still there, through the application.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring temporaire = std::wstring(argv[1]) + L".partiel";
  FILE* fichier = _wfopen(temporaire.c_str(), L"wb");
  if (!fichier) return 3;
  std::fprintf(fichier, "%lu\n", GetCurrentProcessId());
  std::fclose(fichier);
  // Whole once it appears: the test never reads half a number.
  if (!MoveFileExW(temporaire.c_str(), argv[1], MOVEFILE_REPLACE_EXISTING)) return 4;
  Sleep(INFINITE);
  return 0;
}
