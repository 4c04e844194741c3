#pragma once

#include "cleaning/demarrage.h"

#include <QDialog>
#include <QPointer>
#include <QThread>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace sorvane {

// The programs that start when the user logs in, one box each, ticked when the
// program starts. Unticking switches the entry off at once; ticking again an
// entry this application switched off switches it back on as it was, and for
// any other the window says where to do it instead.
//
// The list is read by a worker, the window open meanwhile. However long it is,
// only the rows around the visible part exist as widgets: scrolling, or the
// keyboard moving past them, gives the same boxes other entries.
class FenetreDemarrage : public QDialog {
  Q_OBJECT

 public:
  using Lister = std::function<std::vector<ApplicationDemarrage>()>;

  explicit FenetreDemarrage(QWidget* parent = nullptr, Lister lister = lister_demarrage);
  ~FenetreDemarrage() override;

  // Whether an entry is switched off by this window when it closes, however it
  // was closed.
  bool a_desactive_quelque_chose() const { return desactivees_ > 0; }

  bool liste_chargee() const { return chargee_; }
  std::size_t nombre_entrees() const { return applications_.size(); }

 signals:
  // The list is on screen.
  void chargee();

 private:
  void _recevoir(const std::vector<ApplicationDemarrage>& applications);
  QCheckBox* _nouvelle_case();
  // Gives the boxes the entries around the visible part of the list.
  void _recaler();
  void _montrer(QCheckBox* case_a_cocher, std::size_t indice);
  // A box the user ticked or unticked; putting it back is no change of theirs.
  void _changer(QCheckBox* case_a_cocher, bool cochee);

  std::vector<ApplicationDemarrage> applications_;
  // Entries switched off here and not switched back on.
  std::vector<bool> eteintes_ici_;
  int desactivees_ = 0;
  bool chargee_ = false;

  QPointer<QThread> thread_;
  QLabel* attente_ = nullptr;
  QScrollArea* defilement_ = nullptr;
  QVBoxLayout* liste_ = nullptr;
  QWidget* avant_ = nullptr;
  QWidget* apres_ = nullptr;
  std::vector<QCheckBox*> cases_;
  std::size_t debut_ = 0;
  int pas_ = 0;
};

}  // namespace sorvane
