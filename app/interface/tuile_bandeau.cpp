#include "interface/tuile_bandeau.h"

#include "interface/accessibilite.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sorvane {

TuileBandeau::TuileBandeau(const QString& libelle, const QString& etat, std::function<void()> rappel,
                           QWidget* parent)
    : QFrame(parent), etat_(etat), rappel_(std::move(rappel)) {
  setObjectName(QStringLiteral("tuile"));
  setStyleSheet(theme::tuile_bandeau(etat, objectName()) + theme::focus_cadre(objectName()));
  setCursor(Qt::PointingHandCursor);
  rendre_activable(this, [this] {
    if (rappel_) rappel_();
  });
  definir_role(this, QAccessible::Button);
  setAccessibleName(libelle + QStringLiteral(", ") + nom_etat(etat));

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(10, 16, 10, 14);
  colonne->setSpacing(6);
  signe_ = texte(theme::bilan_icone(etat), 20, theme::bilan_couleur(etat), true, true);
  libelle_ = texte(libelle, theme::T_TEXTE, theme::TEXTE, true, true);
  // No layout alignment (it would lose the wrapped label's height for its
  // width and clip a long word) and no stretch (it would make the tile, and so
  // the banner, claim the height the findings list keeps for its own final
  // stretch): the labels centre their own text.
  colonne->addWidget(signe_);
  colonne->addWidget(libelle_);
}

}  // namespace sorvane
