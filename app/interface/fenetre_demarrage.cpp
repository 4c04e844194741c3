#include "interface/fenetre_demarrage.h"

#include "bridge/i18n.h"
#include "bridge/travaux.h"
#include "cleaning/travaux_demarrage.h"
#include "interface/boites_carte.h"
#include "interface/case_a_cocher.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvane {

namespace {

// Boxes that exist at a time: more than the tallest screen shows, so that the
// visible part of the list never reaches past them; few enough to weigh
// nothing whatever the number of entries.
constexpr std::size_t CASES_EN_SERVICE = 150;
// Entries given boxes above the first visible one.
constexpr std::size_t MARGE_AU_DESSUS = 50;
constexpr int ESPACEMENT = 4;
// Above and below the text, as the rows' own margins were.
constexpr int MARGE_LIGNE = 6;

}  // namespace

FenetreDemarrage::FenetreDemarrage(QWidget* parent, Lister lister) : QDialog(parent) {
  setObjectName(QStringLiteral("fenetreDemarrage"));
  setWindowTitle(t("demarrage.titre_fenetre"));
  setModal(true);
  ajuster_a_l_ecran(this, {560, 560});
  setStyleSheet(QStringLiteral("#fenetreDemarrage { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 22, 24, 20);
  colonne->setSpacing(14);
  colonne->addWidget(texte(t("demarrage.titre"), theme::T_TITRE_CARTE, theme::TEXTE, true));
  colonne->addWidget(texte(t("demarrage.intro"), theme::T_TEXTE, theme::TEXTE_DOUX));
  attente_ = texte(t("demarrage.chargement"), theme::T_PETIT, theme::TEXTE_DISCRET);
  colonne->addWidget(attente_);

  defilement_ = new QScrollArea;
  defilement_->setWidgetResizable(true);
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setStyleSheet(theme::defilement());
  // Not a stop of the keyboard's own, which would show nothing: the list
  // scrolls to whichever of its boxes has the focus.
  defilement_->setFocusPolicy(Qt::NoFocus);
  auto* contenu = new QWidget;
  contenu->setObjectName(QStringLiteral("listeDemarrage"));
  contenu->setStyleSheet(QStringLiteral("#listeDemarrage { background: transparent; }"));
  liste_ = new QVBoxLayout(contenu);
  liste_->setContentsMargins(0, 0, 0, 0);
  liste_->setSpacing(ESPACEMENT);
  // What the entries without boxes take up, above and below those with one:
  // the scroll bar measures the whole list.
  avant_ = new QWidget;
  apres_ = new QWidget;
  avant_->hide();
  apres_->hide();
  liste_->addWidget(avant_);
  liste_->addWidget(apres_);
  liste_->addStretch();
  defilement_->setWidget(contenu);
  defilement_->viewport()->setAutoFillBackground(false);
  colonne->addWidget(defilement_, 1);
  connect(defilement_->verticalScrollBar(), &QScrollBar::valueChanged, this, &FenetreDemarrage::_recaler);
  connect(defilement_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &FenetreDemarrage::_recaler);

  auto* fermer = new QPushButton(t("bouton.fermer"));
  fermer->setObjectName(QStringLiteral("boutonFermer"));
  fermer->setAccessibleName(fermer->text());
  fermer->setStyleSheet(theme::bouton_action() + theme::focus_bouton_action());
  fermer->setCursor(Qt::PointingHandCursor);
  fermer->setDefault(true);
  connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
  colonne->addWidget(fermer);

  auto* thread = new ListeDemarrageThread(std::move(lister));
  thread_ = thread;
  connect(thread, &ListeDemarrageThread::termine, this, &FenetreDemarrage::_recevoir);
  garder_en_vie(thread);
  thread->start();
}

FenetreDemarrage::~FenetreDemarrage() { detacher(thread_); }

void FenetreDemarrage::_recevoir(const std::vector<ApplicationDemarrage>& applications) {
  applications_ = applications;
  eteintes_ici_.assign(applications_.size(), false);
  attente_->hide();
  const std::size_t nombre = std::min(applications_.size(), CASES_EN_SERVICE);
  // The boxes go between the two fillers, in the keyboard's order.
  for (std::size_t i = 0; i < nombre; ++i) {
    QCheckBox* case_a_cocher = _nouvelle_case();
    liste_->insertWidget(static_cast<int>(i) + 1, case_a_cocher);
    cases_.push_back(case_a_cocher);
    _montrer(case_a_cocher, i);
  }
  if (!cases_.empty()) pas_ = cases_.front()->sizeHint().height() + ESPACEMENT;
  chargee_ = true;
  _recaler();
  // The keyboard starts on the list rather than on Close, where Enter or
  // Space would end the window unseen.
  if (!cases_.empty() && (!focusWidget() || focusWidget()->objectName() == u"boutonFermer"))
    cases_.front()->setFocus(Qt::OtherFocusReason);
  emit chargee();
}

QCheckBox* FenetreDemarrage::_nouvelle_case() {
  // The charter's own box: its outline and its focus ring show on the dark
  // page, where the style's would not.
  auto* case_a_cocher = new CaseACocher;
  case_a_cocher->setObjectName(QStringLiteral("caseDemarrage"));
  QFont police = case_a_cocher->font();
  police.setPointSize(theme::T_TEXTE);
  case_a_cocher->setFont(police);
  QPalette palette = case_a_cocher->palette();
  palette.setColor(QPalette::WindowText, QColor(theme::TEXTE));
  case_a_cocher->setPalette(palette);
  case_a_cocher->setFixedHeight(QFontMetrics(police).height() + 2 * MARGE_LIGNE + 4);
  case_a_cocher->setFocusPolicy(Qt::StrongFocus);
  // A click, Space and an assistive technology's Toggle all come here, the
  // last one being no click at all.
  sur_changement(case_a_cocher, this, [this, case_a_cocher](bool cochee) { _changer(case_a_cocher, cochee); });
  return case_a_cocher;
}

void FenetreDemarrage::_montrer(QCheckBox* case_a_cocher, std::size_t indice) {
  const ApplicationDemarrage& application = applications_[indice];
  case_a_cocher->setProperty("indice", QVariant::fromValue<qulonglong>(indice));
  case_a_cocher->setText(application.nom);
  remettre(case_a_cocher, application.active);
  // The name is what a screen reader says; the command tells two entries of
  // one name apart.
  case_a_cocher->setAccessibleName(application.nom);
  case_a_cocher->setAccessibleDescription(application.commande);
  case_a_cocher->setToolTip(infobulle(application.commande));
}

void FenetreDemarrage::_recaler() {
  if (cases_.empty() || pas_ <= 0) return;
  const std::size_t nombre = applications_.size();
  const std::size_t en_service = cases_.size();
  const auto valeur = static_cast<std::size_t>(std::max(0, defilement_->verticalScrollBar()->value()));
  const std::size_t premier = valeur / static_cast<std::size_t>(pas_);
  const std::size_t debut = std::min(premier > MARGE_AU_DESSUS ? premier - MARGE_AU_DESSUS : 0, nombre - en_service);
  const auto hauteur = [this](std::size_t lignes) {
    return static_cast<int>(std::min<std::size_t>(lignes * static_cast<std::size_t>(pas_), QWIDGETSIZE_MAX)) -
           ESPACEMENT;
  };
  const bool premier_calage = !avant_->isVisible() && !apres_->isVisible() && debut_ == 0;
  if (debut == debut_ && !(premier_calage && nombre > en_service)) return;

  // The entry that has the keyboard keeps it, on whichever box now shows it.
  std::optional<std::size_t> entree_focus;
  for (std::size_t i = 0; i < en_service; ++i)
    if (cases_[i]->hasFocus()) entree_focus = debut_ + i;

  debut_ = debut;
  const std::size_t reste = nombre - debut - en_service;
  avant_->setFixedHeight(std::max(0, hauteur(debut)));
  avant_->setVisible(debut > 0);
  apres_->setFixedHeight(std::max(0, hauteur(reste)));
  apres_->setVisible(reste > 0);
  for (std::size_t i = 0; i < en_service; ++i) _montrer(cases_[i], debut + i);
  if (entree_focus && *entree_focus >= debut && *entree_focus < debut + en_service)
    cases_[*entree_focus - debut]->setFocus(Qt::OtherFocusReason);
}

void FenetreDemarrage::_changer(QCheckBox* case_a_cocher, bool cochee) {
  const auto indice = static_cast<std::size_t>(case_a_cocher->property("indice").toULongLong());
  if (indice >= applications_.size()) return;
  ApplicationDemarrage& application = applications_[indice];
  if (cochee) {
    switch (reactiver_demarrage(application)) {
      case Reactivation::faite:
        application.active = true;
        if (eteintes_ici_[indice]) {
          eteintes_ici_[indice] = false;
          --desactivees_;
        }
        return;
      case Reactivation::echec:
        avertir(this, t("demarrage.echec_titre"), t("demarrage.reactivation_echec", {{"nom", application.nom}}));
        break;
      case Reactivation::pas_par_sorvane:
        avertir(this, t("demarrage.reactivation_titre"),
                t("demarrage.reactivation_message", {{"nom", application.nom}}));
        break;
    }
    remettre(case_a_cocher, false);
    return;
  }
  if (!desactiver_demarrage(application)) {
    avertir(this, t("demarrage.echec_titre"), t("demarrage.echec_message", {{"nom", application.nom}}));
    remettre(case_a_cocher, true);
    return;
  }
  application.active = false;
  if (!eteintes_ici_[indice]) {
    eteintes_ici_[indice] = true;
    ++desactivees_;
  }
}

}  // namespace sorvane
