#pragma once

#include <QCheckBox>

namespace sorvane {

// A check box drawn in the charter's colours: the style's own is a dark square
// on the dark page, and shows no keyboard focus there. A rounded box outlined
// in discreet text, filled with the accent and a white tick when checked,
// ringed in the accent while it has the keyboard's focus. No text of its own:
// its accessible name says what it stands for.
class CaseACocher : public QCheckBox {
  Q_OBJECT

 public:
  explicit CaseACocher(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  bool hitButton(const QPoint& position) const override;
};

}  // namespace sorvane
