#pragma once

#include "cleaning/nettoyage.h"

#include <QDialog>

namespace sorvane {

// The last look before the trash is emptied for good: everything it holds,
// largest first, each with where it came from, those that look personal in
// orange with a warning, and the temporary files that go with them. Cancel is
// the answer Enter gives; only the button that names the gesture accepts.
class FenetreViderCorbeille : public QDialog {
  Q_OBJECT

 public:
  explicit FenetreViderCorbeille(const EstimationNettoyage& estimation, QWidget* parent = nullptr);
};

}  // namespace sorvane
