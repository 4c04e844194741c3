#pragma once

#include "bridge/rapport.h"

#include <QString>

#include <functional>
#include <vector>

class QFrame;
class QWidget;

namespace sorvane {

// The check summary: a count line, a button, and the folded list of every
// point examined. A line that a finding explains leads to that finding's card.

// What the summary's lines lead to; each may be empty.
struct LiensBilan {
  // The card that explains a line, or none.
  std::function<QWidget*(const Controle& ligne)> carte_pour_point;
  std::function<void(QWidget* carte)> aller_a;
  // The browser's memory saving, which no card explains.
  std::function<void()> expliquer_eco;
};

QFrame* construire_carte_bilan_repliable(const std::vector<Controle>& controles, const LiensBilan& liens);

// The link text of a line, a fixed French text in both languages.
inline const QString LIEN_DETAIL = QStringLiteral("Voir le détail  →");

}  // namespace sorvane
