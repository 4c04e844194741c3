#pragma once

#include <QCheckBox>

#include <functional>

namespace sorvane {

// A check box drawn in the charter's colours: the style's own is a dark square
// on the dark page, and shows no keyboard focus there. A rounded box outlined
// in discreet text, filled with the accent and a white tick when checked,
// ringed in the accent while it has the keyboard's focus. Without a text its
// accessible name says what it stands for; a text is drawn after the box, on
// one line, cut short with an ellipsis where the row ends.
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

// Runs `geste` with the new state each time the user changes a checkable
// control, however it was reached: a click, Space, or an assistive
// technology's Toggle action (switch access, voice control), which Qt carries
// out as toggle() and which `clicked` never reports. `contexte` ends the link.
void sur_changement(QAbstractButton* controle, QObject* contexte, std::function<void(bool)> geste);

// Puts a control back in a state the program chose: no change of the user's,
// so nothing linked by sur_changement runs.
void remettre(QAbstractButton* controle, bool cochee);

}  // namespace sorvane
