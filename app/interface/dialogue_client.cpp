/*
 * Puts one text field and two buttons in a modal dialog, the buttons wired straight to QDialog's
 * reject and accept. Nothing is checked on the way out, so an empty name is accepted like another.
 * The typed text lives only in the field: nom_client() has to be read while the dialog object
 * still exists.
 */
#include "interface/dialogue_client.h"

#include "bridge/i18n.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvane {

DialogueClient::DialogueClient(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dialogueClient"));
  setWindowTitle(t("export.dialogue_titre"));
  setModal(true);
  ajuster_a_l_ecran(this, {360, 160});
  setStyleSheet(QStringLiteral("#dialogueClient { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 22, 24, 20);
  colonne->setSpacing(12);
  QLabel* libelle = texte(t("export.champ_client"), theme::T_PETIT, theme::TEXTE_DOUX);
  colonne->addWidget(libelle);
  champ_ = new QLineEdit;
  champ_->setObjectName(QStringLiteral("champClient"));
  champ_->setStyleSheet(theme::champ_saisie(champ_->objectName()));
  champ_->setAccessibleName(t("export.champ_client"));
  libelle->setBuddy(champ_);
  colonne->addWidget(champ_);

  auto* pied = new QHBoxLayout;
  pied->addStretch();
  annuler_ = new QPushButton(t("bouton.annuler"));
  annuler_->setStyleSheet(theme::bouton_discret() + theme::focus_bouton_discret());
  annuler_->setCursor(Qt::PointingHandCursor);
  // Buttons in a dialog are auto-default unless told otherwise, and this one would take Enter over
  // from the default button whenever it had the focus.
  annuler_->setAutoDefault(false);
  connect(annuler_, &QPushButton::clicked, this, &QDialog::reject);
  pied->addWidget(annuler_);
  generer_ = new QPushButton(t("export.bouton_generer"));
  generer_->setStyleSheet(theme::bouton_action() + theme::focus_bouton_action());
  generer_->setCursor(Qt::PointingHandCursor);
  // Enter in the field generates: the name is the only thing asked.
  generer_->setDefault(true);
  connect(generer_, &QPushButton::clicked, this, &QDialog::accept);
  pied->addWidget(generer_);
  colonne->addLayout(pied);

  // Comes after addLayout(): the buttons get the dialog as parent only then, and setTabOrder()
  // needs both widgets in one window.
  setTabOrder(champ_, annuler_);
  setTabOrder(annuler_, generer_);
  champ_->setFocus();
}

// A name made only of spaces comes back empty, the same as no name.
QString DialogueClient::nom_client() const { return champ_->text().trimmed(); }

}  // namespace sorvane
