#include "interface/carte_constat.h"

#include "interface/i18n.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CarteConstat::CarteConstat(const Constat& constat, QWidget* parent) : QFrame(parent), constat_(constat) {
  setObjectName(QStringLiteral("carte"));
  setStyleSheet(theme::carte(objectName()));
  ombrer(this);
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 20, 24, 20);
  colonne->setSpacing(12);

  auto* entete = new QVBoxLayout;
  entete->setSpacing(10);
  auto* rangee = new QHBoxLayout;
  auto* pastille = new QLabel(libelle_gravite(constat.gravite));
  pastille->setTextFormat(Qt::PlainText);
  pastille->setStyleSheet(theme::pastille(constat.gravite));
  rangee->addWidget(pastille);
  rangee->addStretch();
  entete->addLayout(rangee);
  entete->addWidget(texte(constat.titre, theme::T_TITRE_CARTE, theme::TEXTE, true));
  colonne->addLayout(entete);

  colonne->addWidget(texte_riche(constat.explication, theme::T_TEXTE, theme::TEXTE_DOUX));
  colonne->addWidget(texte(constat.technique, theme::T_MINUSCULE, theme::TEXTE_DISCRET));
}
