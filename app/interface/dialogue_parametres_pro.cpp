/*
 * Edits a company name and a logo path on working copies taken from the settings passed in. The
 * name lives in its field and the path in chemin_logo_, of which the label shows a shortened form.
 * Choosing a file changes chemin_logo_ first, then _montrer_logo() redraws the label from it. No
 * settings are written here, and the accessors give the edited values after a cancel as well, so
 * the dialog's result must be checked before they are kept.
 */
#include "interface/dialogue_parametres_pro.h"

#include "bridge/i18n.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvane {

namespace {

// Room left for the logo's path beside its button; a longer path loses its
// middle, and the whole of it stays in the tooltip.
constexpr int LARGEUR_CHEMIN_LOGO = 230;

// The button is returned without a parent and gets one from the layout it is added to; one left
// out of the layouts would have no owner to delete it.
QPushButton* _bouton_dialogue(const QString& libelle, const QString& style) {
  auto* bouton = new QPushButton(libelle);
  bouton->setStyleSheet(style);
  bouton->setCursor(Qt::PointingHandCursor);
  return bouton;
}

}  // namespace

DialogueParametresPro::DialogueParametresPro(const ParametresPro& actuels, QWidget* parent)
    : QDialog(parent), chemin_logo_(actuels.chemin_logo) {
  setObjectName(QStringLiteral("dialogueParametresPro"));
  setWindowTitle(t("export.parametres_pro"));
  setModal(true);
  ajuster_a_l_ecran(this, {420, 220});
  setStyleSheet(QStringLiteral("#dialogueParametresPro { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 22, 24, 20);
  colonne->setSpacing(12);

  QLabel* libelle_entreprise = texte(t("export.champ_entreprise"), theme::T_PETIT, theme::TEXTE_DOUX);
  colonne->addWidget(libelle_entreprise);
  champ_entreprise_ = new QLineEdit(actuels.nom_entreprise);
  champ_entreprise_->setObjectName(QStringLiteral("champEntreprise"));
  champ_entreprise_->setStyleSheet(theme::champ_saisie(champ_entreprise_->objectName()));
  champ_entreprise_->setAccessibleName(t("export.champ_entreprise"));
  libelle_entreprise->setBuddy(champ_entreprise_);
  colonne->addWidget(champ_entreprise_);

  colonne->addWidget(texte(t("export.champ_logo"), theme::T_PETIT, theme::TEXTE_DOUX));
  auto* rangee_logo = new QHBoxLayout;
  libelle_logo_ = texte({}, theme::T_PETIT, theme::TEXTE_DISCRET);
  libelle_logo_->setObjectName(QStringLiteral("libelleLogo"));
  libelle_logo_->setWordWrap(false);
  // Ignored keeps the path's length out of the width calculation, so a long one cannot widen the
  // dialog; the stretch below gives the label whatever room the button leaves.
  libelle_logo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  libelle_logo_->setAccessibleName(t("export.champ_logo"));
  rangee_logo->addWidget(libelle_logo_, 1);
  bouton_logo_ = _bouton_dialogue(t("export.bouton_choisir_logo"), theme::bouton_discret() + theme::focus_bouton_discret());
  bouton_logo_->setAccessibleDescription(t("export.champ_logo"));
  connect(bouton_logo_, &QPushButton::clicked, this, &DialogueParametresPro::_choisir_logo);
  rangee_logo->addWidget(bouton_logo_);
  colonne->addLayout(rangee_logo);
  _montrer_logo();

  auto* pied = new QHBoxLayout;
  pied->addStretch();
  annuler_ = _bouton_dialogue(t("bouton.annuler"), theme::bouton_discret() + theme::focus_bouton_discret());
  // The logo button keeps its auto-default, so Enter on it opens the file chooser rather than
  // saving.
  annuler_->setAutoDefault(false);
  connect(annuler_, &QPushButton::clicked, this, &QDialog::reject);
  pied->addWidget(annuler_);
  enregistrer_ = _bouton_dialogue(t("export.bouton_enregistrer"), theme::bouton_action() + theme::focus_bouton_action());
  enregistrer_->setDefault(true);
  connect(enregistrer_, &QPushButton::clicked, this, &QDialog::accept);
  pied->addWidget(enregistrer_);
  colonne->addLayout(pied);

  setTabOrder(champ_entreprise_, bouton_logo_);
  setTabOrder(bouton_logo_, annuler_);
  setTabOrder(annuler_, enregistrer_);
  // The dialog is not shown yet: Qt remembers this choice and gives the field the keyboard once
  // the window is active.
  champ_entreprise_->setFocus();
}

QString DialogueParametresPro::nom_entreprise() const { return champ_entreprise_->text(); }

// Redraws the label from chemin_logo_ alone, so it has to follow each change of that path. Both
// branches set the text, the tooltip and the accessible description: one left out would still
// speak of the previous logo.
void DialogueParametresPro::_montrer_logo() {
  if (chemin_logo_.isEmpty()) {
    libelle_logo_->setText(t("export.aucun_logo"));
    libelle_logo_->setToolTip({});
    libelle_logo_->setAccessibleDescription(t("export.aucun_logo"));
    return;
  }
  const QString chemin = QDir::toNativeSeparators(chemin_logo_);
  // A fixed width is used because the first call comes from the constructor, before the layout has
  // given the label its size.
  libelle_logo_->setText(libelle_logo_->fontMetrics().elidedText(chemin, Qt::ElideMiddle, LARGEUR_CHEMIN_LOGO));
  libelle_logo_->setToolTip(infobulle(chemin));
  libelle_logo_->setAccessibleDescription(chemin);
}

void DialogueParametresPro::_choisir_logo() {
  const QString chemin =
      QFileDialog::getOpenFileName(this, t("export.bouton_choisir_logo"), QString(), t("export.filtre_image"));
  // The chooser was cancelled: the logo already held stays.
  if (chemin.isEmpty()) return;
  chemin_logo_ = chemin;
  _montrer_logo();
}

}  // namespace sorvane
