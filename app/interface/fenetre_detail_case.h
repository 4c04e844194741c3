#pragma once

#include "bridge/rapport.h"

#include <QDialog>
#include <QFrame>

#include <vector>

// What a banner tile gathers: its check lines with their measures, in the
// same signs and colours as the tile.
class FenetreDetailCase : public QDialog {
  Q_OBJECT

 public:
  FenetreDetailCase(const QString& titre, const std::vector<Controle>& sous_controles, QWidget* parent = nullptr);
};

// One line of the dialog: sign, point and measure on a small card.
QFrame* _ligne_point(const Controle& controle);
