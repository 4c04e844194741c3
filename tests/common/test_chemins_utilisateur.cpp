// Where each platform keeps the user's reports: Windows users look in
// AppData\Local, never in a Linux-shaped folder.

#include "common/chemins_utilisateur.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

TEST(DossierDonnees, SelonLaPlateforme) {
  struct Cas {
    const char* xdg;
    bool windows;
    std::string attendu;
  } cas[] = {
      {"", false, "/home/lea/.local/share/Sorvane"},
      {"/donnees", false, "/donnees/Sorvane"},
      {"", true, "/home/lea/AppData/Local/Sorvane"},
      // A variable left over from a Linux habit changes nothing on Windows.
      {"/donnees", true, "/home/lea/AppData/Local/Sorvane"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(dossier_donnees_utilisateur(c.xdg, "/home/lea", c.windows), c.attendu) << c.xdg << ' ' << c.windows;
}

}  // namespace
}  // namespace sorvane
