#include "interface/bilan.h"

#include "bridge/i18n.h"
#include "interface/accessibilite.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvane {

namespace {

QLabel* _pastille_etat(const QString& etat) {
  auto* badge = new QLabel(theme::bilan_icone(etat));
  badge->setTextFormat(Qt::PlainText);
  badge->setFixedSize(20, 20);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(QStringLiteral("background: %1; color: #ffffff; border-radius: 10px; font-size: 11px;"
                                      " font-weight: 700;")
                           .arg(theme::bilan_couleur(etat)));
  return badge;
}

QWidget* _ligne_bilan(const Controle& controle, const LiensBilan& liens) {
  auto* ligne = new QFrame;
  ligne->setObjectName(QStringLiteral("ligneBilan"));
  // The ring is there all along, clear until the keyboard comes, so that the
  // row does not move when it shows; it takes two pixels of the margins.
  ligne->setStyleSheet(
      QStringLiteral("#ligneBilan { background: transparent; border: 2px solid transparent; border-radius: 8px; }") +
      theme::focus_cadre(ligne->objectName()));
  ligne->setAccessibleName(controle.point + QStringLiteral(", ") + nom_etat(controle.etat) + QStringLiteral(", ") +
                           controle.mesure);
  auto* rangee = new QHBoxLayout(ligne);
  rangee->setContentsMargins(0, 3, 0, 3);
  rangee->setSpacing(10);
  rangee->addWidget(_pastille_etat(controle.etat), 0, Qt::AlignTop);

  auto* colonne = new QVBoxLayout;
  colonne->setSpacing(0);
  colonne->addWidget(texte(controle.point, theme::T_PETIT, theme::TEXTE, true));
  colonne->addWidget(texte(controle.mesure, theme::T_MINUSCULE, theme::TEXTE_DISCRET));
  rangee->addLayout(colonne, 1);

  std::function<void()> action;
  QWidget* carte = liens.carte_pour_point ? liens.carte_pour_point(controle) : nullptr;
  if (carte) {
    QPointer<QWidget> cible(carte);
    action = [aller_a = liens.aller_a, cible] {
      if (cible && aller_a) aller_a(cible);
    };
  } else if (controle.cle == u"eco_navigateur") {
    action = liens.expliquer_eco;
  }
  if (action) {
    QLabel* lien = texte(LIEN_DETAIL, theme::T_MINUSCULE, theme::ACCENT, true);
    lien->setObjectName(QStringLiteral("lienDetail"));
    lien->setWordWrap(false);
    rangee->addWidget(lien, 0, Qt::AlignVCenter);
    ligne->setCursor(Qt::PointingHandCursor);
    rendre_activable(ligne, std::move(action));
    definir_role(ligne, QAccessible::Link);
  } else {
    definir_role(ligne, QAccessible::StaticText);
  }
  return ligne;
}

QFrame* _carte_bilan(const std::vector<Controle>& controles, const LiensBilan& liens) {
  auto* carte = new QFrame;
  carte->setObjectName(QStringLiteral("carteBilan"));
  carte->setStyleSheet(theme::carte(carte->objectName()));
  ombrer(carte);
  auto* colonne = new QVBoxLayout(carte);
  colonne->setContentsMargins(24, 20, 24, 22);
  colonne->setSpacing(4);
  colonne->addWidget(texte(t("bilan.titre"), theme::T_TITRE_CARTE, theme::TEXTE, true));
  colonne->addSpacing(6);
  for (const Controle& controle : controles) colonne->addWidget(_ligne_bilan(controle, liens));
  return carte;
}

}  // namespace

QFrame* construire_carte_bilan_repliable(const std::vector<Controle>& controles, const LiensBilan& liens) {
  auto* cadre = new QFrame;
  cadre->setObjectName(QStringLiteral("bandeauBilan"));
  cadre->setStyleSheet(QStringLiteral("QFrame#bandeauBilan { background: transparent; }"));
  auto* colonne = new QVBoxLayout(cadre);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(8);

  auto* rangee_compte = new QHBoxLayout;
  rangee_compte->setContentsMargins(0, 0, 0, 0);
  QLabel* compte = texte_riche(ligne_compte_bilan(controles), theme::T_PETIT, theme::TEXTE_DOUX);
  compte->setObjectName(QStringLiteral("compteBilan"));
  rangee_compte->addWidget(compte);
  colonne->addLayout(rangee_compte);

  auto* bouton = new QPushButton(t("bilan.reduire", {{"n", static_cast<int>(controles.size())}}));
  bouton->setObjectName(QStringLiteral("boutonBilan"));
  bouton->setCursor(Qt::PointingHandCursor);
  bouton->setStyleSheet(theme::carte(bouton->objectName(), 14) +
                        QStringLiteral("QPushButton#boutonBilan { text-align: left; padding: 14px 20px; border: none;"
                                       " font-size: %1pt; color: %2; }")
                            .arg(theme::T_TEXTE)
                            .arg(theme::TEXTE) +
                        theme::focus_cadre(bouton->objectName()));
  cliquer_par_entree(bouton);
  colonne->addWidget(bouton);

  QFrame* carte = _carte_bilan(controles, liens);
  carte->hide();
  colonne->addWidget(carte);
  QObject::connect(bouton, &QPushButton::clicked, carte, [carte] { carte->setVisible(carte->isHidden()); });
  return cadre;
}

}  // namespace sorvane
