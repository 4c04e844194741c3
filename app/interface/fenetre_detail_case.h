#pragma once

#include "bridge/rapport.h"

#include <QDialog>
#include <QFrame>

#include <vector>

namespace sorvane {

// What a banner tile gathers: its check lines with their measures, in the
// same signs and colours as the tile.
class FenetreDetailCase : public QDialog {
  Q_OBJECT

 public:
  FenetreDetailCase(const QString& titre, const std::vector<Controle>& sous_controles, QWidget* parent = nullptr);
};

}  // namespace sorvane
