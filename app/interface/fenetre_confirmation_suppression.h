#pragma once

#include "cleaning/nettoyage.h"

#include <QDialog>

#include <vector>

namespace sorvane {

// The last look before the chosen items go to the trash: every one of them by
// name and size, those whose names suggest personal data in orange with a
// warning. Accepted only by its button that names the gesture; Cancel, Escape
// or the title bar leave everything where it is.
class FenetreConfirmationSuppression : public QDialog {
  Q_OBJECT

 public:
  explicit FenetreConfirmationSuppression(const std::vector<ElementVolumineux>& elements, QWidget* parent = nullptr);
};

}  // namespace sorvane
