#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

namespace sorvane {

// One tile of the banner: a state sign and a word. A press, Enter or Space
// calls `rappel`. A screen reader hears a button named by the word and the
// state.
class TuileBandeau : public QFrame {
  Q_OBJECT

 public:
  TuileBandeau(const QString& libelle, const QString& etat, std::function<void()> rappel,
               QWidget* parent = nullptr);

  const QString& etat() const { return etat_; }
  QLabel* signe() const { return signe_; }
  QLabel* libelle() const { return libelle_; }

 private:
  QString etat_;
  std::function<void()> rappel_;
  QLabel* signe_;
  QLabel* libelle_;
};

}  // namespace sorvane
