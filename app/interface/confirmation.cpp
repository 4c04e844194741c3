#include "interface/confirmation.h"

#include "bridge/i18n.h"
#include "cleaning/nettoyage.h"
#include "interface/interface.h"
#include "interface/signes.h"
#include "interface/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvane {

LigneRecapitulee ligne_recapitulee(const QString& nom_objet, qint64 octets, bool est_dossier, const QString& nom,
                                   bool sensible) {
  LigneRecapitulee r;
  r.ligne = new QWidget;
  r.ligne->setObjectName(nom_objet);
  auto* rangee = new QHBoxLayout(r.ligne);
  rangee->setContentsMargins(4, 6, 4, 6);
  rangee->setSpacing(10);

  QLabel* taille = texte(formater_octets(octets), theme::T_PETIT, theme::TEXTE);
  taille->setWordWrap(false);
  taille->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-weight: 600;").arg(theme::TEXTE));
  taille->setFixedWidth(65);
  rangee->addWidget(taille, 0, Qt::AlignTop);

  r.textes = new QVBoxLayout;
  r.textes->setSpacing(2);
  // Drawn where the fonts cannot be trusted with the signs.
  r.nom = texte(QString(), theme::T_PETIT, sensible ? theme::ORANGE : theme::TEXTE);
  r.nom->setObjectName(QStringLiteral("nom"));
  r.textes->addWidget(signer(r.nom, est_dossier ? Signe::dossier : Signe::document, nom,
                             sensible ? std::optional(Signe::attention) : std::nullopt));
  rangee->addLayout(r.textes, 1);
  return r;
}

QVBoxLayout* liste_de_confirmation(QVBoxLayout* colonne, const QString& nom_objet, const QString& nom_accessible) {
  auto* defilement = new QScrollArea;
  defilement->setObjectName(nom_objet);
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  // Long names and paths wrap; nothing goes sideways.
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The ring's room is kept when it is not drawn, so that nothing moves.
  defilement->setStyleSheet(theme::defilement() + theme::focus_defilement(nom_objet));
  defilement->setFocusPolicy(Qt::StrongFocus);
  defilement->setAccessibleName(nom_accessible);
  auto* contenu = new QWidget;
  contenu->setObjectName(nom_objet + QStringLiteral("Contenu"));
  contenu->setStyleSheet(QStringLiteral("#%1 { background: transparent; }").arg(contenu->objectName()));
  auto* liste = new QVBoxLayout(contenu);
  liste->setContentsMargins(0, 0, 0, 0);
  liste->setSpacing(2);
  defilement->setWidget(contenu);
  defilement->viewport()->setAutoFillBackground(false);
  colonne->addWidget(defilement, 1);
  return liste;
}

QLabel* avertissement_personnel(const QString& message) {
  QLabel* avertissement = texte(message, theme::T_PETIT, theme::ORANGE);
  avertissement->setObjectName(QStringLiteral("avertissementSensibles"));
  avertissement->setStyleSheet(
      QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 10px 12px; font-weight: 600;")
          .arg(theme::ORANGE, theme::ORANGE_CLAIR));
  return avertissement;
}

void pied_de_confirmation(QDialog* dialogue, QVBoxLayout* colonne, const QString& geste, const char* nom_objet,
                          const QString& description) {
  const auto bouton = [](const QString& libelle, const char* nom, const QString& style) {
    auto* b = new QPushButton(libelle);
    b->setObjectName(QString::fromLatin1(nom));
    b->setStyleSheet(style);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    b->setAccessibleName(libelle);
    return b;
  };
  auto* pied = new QHBoxLayout;
  QPushButton* annuler =
      bouton(t("bouton.annuler"), "boutonAnnuler", theme::bouton_discret() + theme::focus_bouton_discret());
  QObject::connect(annuler, &QPushButton::clicked, dialogue, &QDialog::reject);
  pied->addWidget(annuler);
  pied->addStretch();
  QPushButton* accepter = bouton(geste, nom_objet, theme::bouton_action() + theme::focus_bouton_action());
  accepter->setAccessibleDescription(description);
  QObject::connect(accepter, &QPushButton::clicked, dialogue, &QDialog::accept);
  pied->addWidget(accepter);
  colonne->addLayout(pied);
  // Enter, before anything else is chosen, is the harmless answer.
  annuler->setDefault(true);
  annuler->setFocus(Qt::OtherFocusReason);
}

}  // namespace sorvane
