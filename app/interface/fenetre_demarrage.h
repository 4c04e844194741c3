#pragma once

#include "cleaning/demarrage.h"

#include <QDialog>

#include <vector>

class QCheckBox;

namespace sorvane {

// The programs that start when the user logs in, one box each, ticked when the
// program starts. Unticking switches the entry off at once; ticking it again is
// not offered here: the window says where to do it instead.
class FenetreDemarrage : public QDialog {
  Q_OBJECT

 public:
  // Lists the entries at once.
  explicit FenetreDemarrage(QWidget* parent = nullptr);

  // Whether at least one entry was switched off while the window was open,
  // however it was closed.
  bool a_desactive_quelque_chose() const { return a_desactive_quelque_chose_; }

 private:
  QWidget* _ligne(std::size_t indice);
  // A box the user ticked or unticked; putting it back is no change of theirs.
  void _changer(QCheckBox* case_a_cocher, std::size_t indice, bool cochee);

  std::vector<ApplicationDemarrage> applications_;
  bool a_desactive_quelque_chose_ = false;
};

}  // namespace sorvane
