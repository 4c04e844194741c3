// What the programs driven over the accessibility bus (essai_atspi,
// essai_boutons) share: their boxes printed instead of shown, the free-space
// window's slow work answered at once, and the end of the run when the
// driver closes their standard input.
#pragma once

#include "cleaning/travaux_nettoyage.h"
#include "interface/boites_carte.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QString>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace sorvane::essai {

// Each box a window would open, one line "BOITE|title|message", answered "no".
inline void imprimer_les_boites() {
  repondre_aux_boites_carte([](const BoiteCarte& boite) {
    QString ligne = QStringLiteral("BOITE|%1|%2").arg(boite.titre, boite.message);
    ligne.replace(u'\n', QStringLiteral("\\n"));
    std::printf("%s\n", ligne.toUtf8().constData());
    std::fflush(stdout);
    return false;
  });
}

// Three items in `home`, found at once, and deletions that touch nothing.
inline OperationsNettoyage operations_factices(const QString& home) {
  OperationsNettoyage operations;
  operations.estimer = [] { return EstimationNettoyage{qint64(350) * 1024 * 1024, 4, 0, 0, {}}; };
  operations.analyser = [home](int) {
    return std::vector<ElementVolumineux>{{home + "/Videos/Vacances 2019", qint64(6) << 30, true},
                                          {home + "/Downloads/ubuntu.iso", 4'700'000'000, false}};
  };
  operations.nettoyer = [](const EstimationNettoyage&) { return ResultatNettoyage{}; };
  operations.envoyer = [](const std::vector<ElementVolumineux>&) { return ResultatNettoyage{}; };
  return operations;
}

// The run ends once the driver closes the program's standard input.
inline void quitter_quand_l_entree_se_ferme(QSocketNotifier& entree) {
  QObject::connect(&entree, &QSocketNotifier::activated, qApp, [&entree] {
    char octet;
    if (::read(STDIN_FILENO, &octet, 1) <= 0) {
      entree.setEnabled(false);
      QApplication::quit();
    }
  });
}

inline void annoncer_pret() {
  std::printf("PRET\n");
  std::fflush(stdout);
}

}  // namespace sorvane::essai
