/*
 * Shows a set of checks as cards in a scrolling list, under a title and above a single closing
 * button. The constructor does all the work, handing each check to _ligne_point in the order
 * received. The state of a check decides its sign, its colour and the word a screen reader says.
 * The dialog only informs: it has no value to read back.
 */
#include "interface/fenetre_detail_case.h"

#include "bridge/i18n.h"
#include "interface/accessibilite.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvane {

namespace {

// One line of the dialog: sign, point and measure on a small card.
QFrame* _ligne_point(const Controle& controle) {
  auto* ligne = new QFrame;
  // Named before it is styled: theme::carte() is handed objectName(), which would still be empty
  // the other way round.
  ligne->setObjectName(QStringLiteral("ligne_point"));
  ligne->setStyleSheet(theme::carte(ligne->objectName(), 12));
  ombrer(ligne, 14, 2, 14);
  // Read as the summary's rows are: the point, its state, its measure.
  definir_role(ligne, QAccessible::StaticText);
  // On screen the state is only an icon and a colour; nom_etat() puts it into words here.
  ligne->setAccessibleName(controle.point + QStringLiteral(", ") + nom_etat(controle.etat) + QStringLiteral(", ") +
                           controle.mesure);
  auto* colonne = new QVBoxLayout(ligne);
  colonne->setContentsMargins(14, 10, 14, 12);
  colonne->setSpacing(4);

  auto* entete = new QHBoxLayout;
  entete->setSpacing(8);
  QLabel* signe = texte(theme::bilan_icone(controle.etat), theme::T_TEXTE, theme::bilan_couleur(controle.etat), true);
  signe->setObjectName(QStringLiteral("signe"));
  // The icons may differ in width from one state to another; a fixed column keeps the names
  // aligned from card to card.
  signe->setFixedWidth(16);
  // Compared with the exact text, capitals and missing accent included: a state spelled otherwise
  // would lose its explanation. The cursor hints that hovering tells more.
  if (controle.etat == u"NON EVALUE") {
    signe->setToolTip(t("bilan.non_evalue_info"));
    signe->setCursor(Qt::WhatsThisCursor);
  }
  entete->addWidget(signe);
  entete->addWidget(texte(controle.point, theme::T_TEXTE, theme::TEXTE, true), 1);
  colonne->addLayout(entete);
  colonne->addWidget(texte(controle.mesure, theme::T_PETIT, theme::TEXTE_DOUX));
  return ligne;
}

}  // namespace

FenetreDetailCase::FenetreDetailCase(const QString& titre, const std::vector<Controle>& sous_controles,
                                     QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("detailCase"));
  setWindowTitle(titre);
  setModal(true);
  ajuster_a_l_ecran(this, {460, 420});
  setStyleSheet(QStringLiteral("#detailCase { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 22, 24, 20);
  colonne->setSpacing(14);
  colonne->addWidget(texte(titre, theme::T_TITRE_CARTE, theme::TEXTE, true));

  auto* defilement = new QScrollArea;
  // The content follows the width of the viewport; without this it would keep a size of its own
  // and the cards would not fill the area.
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  defilement->setObjectName(QStringLiteral("lignesDetail"));
  // A long list scrolls from the keyboard too: a stop of its own, ringed while
  // it has the focus, named by the tile's word.
  defilement->setStyleSheet(theme::defilement() + theme::focus_defilement(defilement->objectName()));
  defilement->setAccessibleName(titre);
  auto* contenu = new QWidget;
  contenu->setObjectName(QStringLiteral("contenuDetail"));
  // Aimed at this widget by name, since a bare background rule would reach its children too.
  contenu->setStyleSheet(QStringLiteral("#contenuDetail { background: transparent; }"));
  auto* liste = new QVBoxLayout(contenu);
  liste->setContentsMargins(0, 0, 0, 0);
  liste->setSpacing(8);
  // An empty list shows a single question mark rather than a blank area, and the loop below then
  // adds nothing.
  if (sous_controles.empty()) liste->addWidget(texte(QStringLiteral("?"), theme::T_TEXTE, theme::TEXTE_DISCRET));
  for (const Controle& controle : sous_controles) liste->addWidget(_ligne_point(controle));
  liste->addStretch();
  defilement->setWidget(contenu);
  // The viewport would otherwise paint its own background behind the transparent content and hide
  // the dialog's colour.
  defilement->viewport()->setAutoFillBackground(false);
  colonne->addWidget(defilement, 1);

  auto* pied = new QHBoxLayout;
  pied->addStretch();
  auto* compris = new QPushButton(t("bouton.jai_compris"));
  compris->setStyleSheet(theme::bouton_action() + theme::focus_bouton_action());
  compris->setCursor(Qt::PointingHandCursor);
  compris->setDefault(true);
  // Escape and the title bar reject instead, which makes no difference to what the dialog shows or
  // changes.
  connect(compris, &QPushButton::clicked, this, &QDialog::accept);
  pied->addWidget(compris);
  colonne->addLayout(pied);
}

}  // namespace sorvane
