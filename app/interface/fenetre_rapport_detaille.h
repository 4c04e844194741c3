#pragma once

#include "bridge/rapport.h"

#include <QWidget>

class QFrame;
class QVBoxLayout;

namespace sorvane {

// The technical side of one report: what the machine is, what the application
// can and cannot fix, the programs most active during the analysis, and the
// engine's text report within reach. Built once from the report and never
// refreshed; a top-level window of its own, destroyed when closed.
class FenetreRapportDetaille : public QWidget {
  Q_OBJECT

 public:
  explicit FenetreRapportDetaille(const Rapport& rapport, QWidget* parent = nullptr);

 private:
  QFrame* _carte_machine();
  QFrame* _carte_traitement();
  QFrame* _carte_processus();
  QFrame* _carte_applications();
  void _ouvrir_txt();

  Rapport rapport_;
};

// The general number form of the processes' figures, as C's %g writes it: at
// most six significant digits, no trailing zeros (12.0 gives 12).
QString chiffre_g(double valeur);

}  // namespace sorvane
