#include "interface/carte_surveillance.h"

#include "bridge/i18n.h"
#include "bridge/travaux.h"
#include "interface/accessibilite.h"
#include "interface/interface.h"
#include "interface/theme.h"
#include "monitoring/surveillance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace sorvane {

namespace {

// Set by tests only, on the interface thread, before any card asks.
OperationsSurveillance _operations_imposees;

// est_active decides for the whole set: operations put in place without it are ignored, and the
// system's serve instead.
OperationsSurveillance _operations() {
  return _operations_imposees.est_active ? _operations_imposees : operations_systeme();
}

}  // namespace

OperationsSurveillance operations_systeme() {
  return {[] { return est_active(); }, [] { return activer(); }, [] { return desactiver(); },
          [] { return derniere_erreur(); }, [] { return etat_enregistre(); }, [] { return veilleur_present(); }};
}

DemandeSurveillance::DemandeSurveillance(Geste geste, OperationsSurveillance operations)
    : geste_(geste), operations_(std::move(operations)) {}

void DemandeSurveillance::run() {
  ReponseSurveillance reponse;
  if (geste_ == Geste::basculer) {
    if (operations_.est_active()) {
      // Its result is the state asked below, whatever it says.
      operations_.desactiver();
    } else if (!operations_.activer()) {
      reponse.echec_activation = true;
      reponse.veilleur_absent = operations_.veilleur_present && !operations_.veilleur_present();
      reponse.detail = operations_.derniere_erreur();
    }
  }
  reponse.active = operations_.est_active();
  emit repondu(reponse);
}

CarteSurveillance::CarteSurveillance(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("carteSurveillance"));
  // The selector relies on the object name set above. It also keeps the border off the labels
  // inside, since QLabel is itself a QFrame.
  setStyleSheet(QStringLiteral("#carteSurveillance { background: %1; border-radius: 14px; border: 1px solid %2; }")
                    .arg(theme::FOND, theme::ACCENT_CYAN));

  auto* ligne = new QHBoxLayout(this);
  ligne->setContentsMargins(20, 14, 20, 14);
  ligne->setSpacing(14);

  auto* colonne = new QVBoxLayout;
  colonne->setSpacing(2);
  titre_surveillance_ = texte(t("surveillance.titre"), theme::T_TEXTE, theme::TEXTE, true);
  detail_surveillance_ = texte(t("surveillance.disponible"), theme::T_PETIT, theme::TEXTE_DISCRET);
  colonne->addWidget(titre_surveillance_);
  colonne->addWidget(detail_surveillance_);
  ligne->addLayout(colonne, 1);

  bouton_surveillance_ = new QPushButton;
  bouton_surveillance_->setCursor(Qt::PointingHandCursor);
  cliquer_par_entree(bouton_surveillance_);
  connect(bouton_surveillance_, &QPushButton::clicked, this, &CarteSurveillance::_basculer_surveillance);
  ligne->addWidget(bouton_surveillance_, 0, Qt::AlignVCenter);

  // The first frame already shows the state the disk records; the system's
  // answer confirms it, or corrects it, a moment later.
  if (const OperationsSurveillance operations = _operations(); operations.etat_enregistre)
    active_ = operations.etat_enregistre();
  _afficher();
  _rafraichir_surveillance();
}

void CarteSurveillance::definir_operations(OperationsSurveillance operations) {
  _operations_imposees = std::move(operations);
}

void CarteSurveillance::retraduire() {
  // _afficher leaves the title's text alone, so it is translated here; the other texts follow from
  // the redraw.
  titre_surveillance_->setText(t("surveillance.titre"));
  _afficher();
  _rafraichir_surveillance();
}

void CarteSurveillance::annoncer_fermeture(QWidget* fenetre) {
  if (_operations().est_active())
    informer(fenetre, t("surveillance.fermeture_titre"), t("surveillance.fermeture_message"));
}

void CarteSurveillance::_rafraichir_surveillance() {
  // The answer on its way, a switch's or a question's, will show the state of
  // now: asking again would only start one more systemctl, as the main window
  // did at start-up by giving the card its texts right after building it.
  if (demandes_en_cours_ == 0) _demander(DemandeSurveillance::Geste::lire);
}

void CarteSurveillance::_basculer_surveillance() {
  // The same two conditions as the button's enabled state in _afficher: a switch needs a known
  // state and no other switch under way.
  if (basculement_ || !active_) return;
  _demander(DemandeSurveillance::Geste::basculer);
}

void CarteSurveillance::_demander(DemandeSurveillance::Geste geste) {
  if (geste == DemandeSurveillance::Geste::basculer) {
    // The button is disabled meanwhile, which takes the keyboard focus away
    // from it: it gets it back with the answer.
    rendre_focus_ = bouton_surveillance_->hasFocus();
    basculement_ = true;
  }
  ++demandes_en_cours_;
  const int numero = ++derniere_demande_;
  // Has to come after the flags are set: with basculement_ true it disables the button before the
  // worker starts.
  _afficher();
  auto* demande = new DemandeSurveillance(geste, _operations());
  // The worker emits from its own thread, so Qt queues the answer to the card's thread; with the
  // card as context, the link ends if the card is destroyed first. Connecting before start() means
  // a quick answer cannot be missed.
  connect(demande, &DemandeSurveillance::repondu, this,
          [this, numero, geste](const ReponseSurveillance& reponse) { _recevoir(numero, geste, reponse); });
  garder_en_vie(demande);
  demande->start();
}

void CarteSurveillance::_recevoir(int numero, DemandeSurveillance::Geste geste, const ReponseSurveillance& reponse) {
  --demandes_en_cours_;
  if (geste == DemandeSurveillance::Geste::basculer) basculement_ = false;
  // A question asked before a switch answers for the time before it.
  if (numero == derniere_demande_) active_ = reponse.active;
  _afficher();
  if (!basculement_ && std::exchange(rendre_focus_, false)) bouton_surveillance_->setFocus();
  if (reponse.echec_activation) {
    // Saying the file is missing when the scheduler refused would send the
    // user looking for a file that is there.
    QString message =
        reponse.veilleur_absent ? t("surveillance.indisponible_message") : t("surveillance.echec_message");
    if (!reponse.detail.isEmpty()) message += QStringLiteral("\n\n") + reponse.detail;
    informer(window(), t("surveillance.indisponible_titre"), message);
  }
  emit mise_a_jour();
}

// Derives the whole display from active_ and basculement_, so it can be called after any change to
// either. An unknown state looks like "off" but with the button disabled; a known "off" has the
// same texts with the button enabled, unless a switch is under way.
void CarteSurveillance::_afficher() {
  // Until the state is known, the card shows what monitoring does and offers
  // nothing.
  const bool active = active_.value_or(false);
  detail_surveillance_->setText(active ? t("surveillance.active") : t("surveillance.disponible"));
  bouton_surveillance_->setText(active ? t("surveillance.bouton_desactiver") : t("surveillance.bouton_activer"));
  bouton_surveillance_->setStyleSheet(active ? theme::bouton_discret() + theme::focus_bouton_discret()
                                             : theme::bouton_action() + theme::focus_bouton_action());
  bouton_surveillance_->setEnabled(active_.has_value() && !basculement_);
  // Copied from the visible texts on each redraw, so assistive technology never announces the
  // previous state or language.
  bouton_surveillance_->setAccessibleName(bouton_surveillance_->text());
  bouton_surveillance_->setAccessibleDescription(detail_surveillance_->text());
  setAccessibleName(titre_surveillance_->text());
  setAccessibleDescription(detail_surveillance_->text());
}

}  // namespace sorvane
