// The application's folders, all inside the harness's scratch folder: the
// stored reports and settings the harnesses write are read back from there.
#pragma once

#include <QString>

#include <cstdlib>

#include "bridge/stockage.h"
#include "harnais.h"

namespace sorvane::fuzz {

inline void preparer_application() {
  static const bool fait = [] {
    const auto racine = dossier_de_travail();
    ::setenv("HOME", (racine / "maison").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (racine / "donnees").c_str(), 1);
    std::filesystem::create_directories(racine / "application");
    definir_dossier_application(QString::fromStdString((racine / "application").string()));
    return true;
  }();
  (void)fait;
}

}  // namespace sorvane::fuzz
