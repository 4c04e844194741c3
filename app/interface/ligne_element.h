#pragma once

#include "cleaning/nettoyage.h"

#include <QWidget>

class QCheckBox;

namespace sorvane {

// One large item in the free-space window's list: its check box, unchecked,
// its size and its name, and a hint when the name suggests personal data. A
// click anywhere on the row ticks the box, as on its label.
class LigneElement : public QWidget {
  Q_OBJECT

 public:
  explicit LigneElement(const ElementVolumineux& element, QWidget* parent = nullptr);

  const ElementVolumineux& element() const { return element_; }
  // The row's box ("case" is a word of the language).
  QCheckBox* case_a_cocher() const { return case_; }
  bool coche() const;

 protected:
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;

 private:
  ElementVolumineux element_;
  QCheckBox* case_ = nullptr;
};

}  // namespace sorvane
