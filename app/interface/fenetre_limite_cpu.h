#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QSlider;

namespace sorvane {

// Caps the processor's top speed while a demanding program keeps running, so
// that the machine heats less without closing anything. The cap is chosen on a
// slider from PLANCHER_LIMITE_CPU to 100 %: how much slowness is bearable is a
// matter of taste, so no value is imposed. Nothing changes until Apply or Set
// back to 100 %, and either ends the window.
class FenetreLimiteCpu : public QDialog {
  Q_OBJECT

 public:
  // Reads the limit in force once.
  explicit FenetreLimiteCpu(QWidget* parent = nullptr);

  // The limit this application set earlier and still in force, if any.
  std::optional<int> limite_actuelle() const { return limite_actuelle_; }
  // The percentage applied before the window closed (100 for a removal); none
  // until then, and none when it could not be applied.
  std::optional<int> valeur_choisie() const { return valeur_choisie_; }

 private:
  void _appliquer(int pourcentage);

  std::optional<int> limite_actuelle_;
  std::optional<int> valeur_choisie_;
  QSlider* curseur_ = nullptr;
  QLabel* valeur_ = nullptr;
};

}  // namespace sorvane
