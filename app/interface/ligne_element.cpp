#include "interface/ligne_element.h"

#include "bridge/i18n.h"
#include "interface/case_a_cocher.h"
#include "interface/interface.h"
#include "interface/signes.h"
#include "interface/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace sorvane {

LigneElement::LigneElement(const ElementVolumineux& element, QWidget* parent) : QWidget(parent), element_(element) {
  setCursor(Qt::PointingHandCursor);
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(4, 8, 4, 8);
  rangee->setSpacing(12);

  const QString taille = formater_octets(element_.octets);
  case_ = new CaseACocher;
  case_->setObjectName(QStringLiteral("case"));
  // The box has no text of its own: a screen reader says what it stands for.
  QString nom_accessible = element_.nom_affiche() + QStringLiteral(", ") + taille;
  if (element_.sensible()) nom_accessible += QStringLiteral(", ") + t("nettoyage.donnees_personnelles");
  case_->setAccessibleName(nom_accessible);
  case_->setAccessibleDescription(element_.chemin);
  rangee->addWidget(case_, 0, Qt::AlignVCenter);

  QLabel* octets = texte(taille, theme::T_TEXTE, theme::TEXTE);
  octets->setObjectName(QStringLiteral("taille"));
  octets->setWordWrap(false);
  octets->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-weight: 600;").arg(theme::TEXTE));
  octets->setFixedWidth(70);
  rangee->addWidget(octets, 0, Qt::AlignVCenter);

  QLabel* nom = texte(QString(), theme::T_TEXTE, theme::TEXTE);
  nom->setObjectName(QStringLiteral("nom"));
  nom->setToolTip(infobulle(element_.chemin));
  rangee->addWidget(signer(nom, element_.est_dossier ? Signe::dossier : Signe::document, element_.nom_affiche()), 1,
                    Qt::AlignVCenter);

  if (element_.sensible()) {
    QLabel* indice = texte(t("nettoyage.donnees_personnelles"), theme::T_MINUSCULE, theme::ORANGE);
    indice->setObjectName(QStringLiteral("sensible"));
    indice->setWordWrap(false);
    indice->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; font-weight: 600;").arg(theme::ORANGE));
    rangee->addWidget(indice, 0, Qt::AlignVCenter);
  }
}

bool LigneElement::coche() const { return case_->isChecked(); }

// Taking the press is what brings the release here.
void LigneElement::mousePressEvent(QMouseEvent* evenement) {
  if (evenement->button() == Qt::LeftButton)
    evenement->accept();
  else
    QWidget::mousePressEvent(evenement);
}

void LigneElement::mouseReleaseEvent(QMouseEvent* evenement) {
  if (evenement->button() == Qt::LeftButton && case_->isEnabled() && rect().contains(evenement->position().toPoint())) {
    case_->toggle();
    case_->setFocus(Qt::MouseFocusReason);
  }
  QWidget::mouseReleaseEvent(evenement);
}

}  // namespace sorvane
