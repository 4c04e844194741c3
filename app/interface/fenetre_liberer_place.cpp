#include "interface/fenetre_liberer_place.h"

#include "bridge/i18n.h"
#include "bridge/travaux.h"
#include "interface/boites_carte.h"
#include "interface/case_a_cocher.h"
#include "interface/ecran.h"
#include "interface/fenetre_confirmation_suppression.h"
#include "interface/fenetre_vider_corbeille.h"
#include "interface/interface.h"
#include "interface/ligne_element.h"
#include "interface/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace sorvane {

namespace {

// A button's text is what a screen reader says of it; the two go together.
void _libeller(QPushButton* bouton, const QString& libelle) {
  bouton->setText(libelle);
  bouton->setAccessibleName(libelle);
}

QPushButton* _bouton(const QString& nom_objet, const QString& libelle, const QString& style) {
  auto* bouton = new QPushButton;
  bouton->setObjectName(nom_objet);
  _libeller(bouton, libelle);
  bouton->setStyleSheet(style);
  bouton->setCursor(Qt::PointingHandCursor);
  // Focus comes from the keyboard, where its ring helps; a click leaves none.
  bouton->setFocusPolicy(Qt::TabFocus);
  return bouton;
}

// What was left in place and why, a line for each reason that applies: none
// of it was freed, and none of it is the user's fault.
QString _laisses_en_place(const ResultatNettoyage& resultat) {
  QString lignes;
  if (resultat.sur_autre_systeme > 0) lignes += t("nettoyage.laisses_autre_systeme", {{"n", resultat.sur_autre_systeme}});
  if (resultat.en_usage > 0) lignes += t("nettoyage.laisses_en_usage", {{"n", resultat.en_usage}});
  if (resultat.ignores > 0) lignes += t("nettoyage.laisses_ignores", {{"n", resultat.ignores}});
  return lignes;
}

// What the automatic clean did: the bytes that left the disk, what failed,
// what stayed in place.
QString _bilan_nettoyage(const ResultatNettoyage& resultat) {
  QString bilan = t("nettoyage.auto_libere", {{"taille", formater_octets(resultat.octets_liberes)}});
  if (resultat.erreurs > 0) bilan += t("nettoyage.termine_erreurs", {{"n", resultat.erreurs}});
  return bilan + _laisses_en_place(resultat);
}

}  // namespace

QString texte_estimation(const EstimationNettoyage& estimation) {
  if (estimation.total() <= 0 && estimation.nombre_corbeille == 0 && estimation.nombre_temporaires == 0)
    return t("nettoyage.auto_rien");
  const bool corbeille_vide = estimation.nombre_corbeille == 0;
  const QString taille = formater_octets(estimation.octets_temporaires);
  QString temporaires;
  if (estimation.nombre_temporaires == 0)
    temporaires = t("nettoyage.auto_temporaires_aucun");
  else if (corbeille_vide)
    // Only temporary files are deleted when the trash is empty: only then
    // is nothing of the user's own touched, whatever the trash held.
    temporaires = t("nettoyage.auto_temporaires_seuls", {{"taille", taille}, {"n", estimation.nombre_temporaires}});
  else
    temporaires = t("nettoyage.auto_temporaires", {{"taille", taille}, {"n", estimation.nombre_temporaires}});
  const QString corbeille =
      corbeille_vide ? t("nettoyage.auto_corbeille_vide")
                     : t("nettoyage.auto_corbeille", {{"taille", formater_octets(estimation.octets_corbeille)},
                                                      {"n", estimation.nombre_corbeille}});
  return temporaires + u'\n' + corbeille;
}

FenetreLibererPlace::FenetreLibererPlace(QWidget* parent, OperationsNettoyage operations)
    : QDialog(parent), operations_(std::move(operations)) {
  setObjectName(QStringLiteral("fenetreLibererPlace"));
  setWindowTitle(t("nettoyage.titre_fenetre"));
  setModal(true);
  ajuster_a_l_ecran(this, {620, 700});
  setStyleSheet(QStringLiteral("#fenetreLibererPlace { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 22, 24, 20);
  colonne->setSpacing(14);
  QLabel* titre = texte(t("nettoyage.titre"), theme::T_TITRE_CARTE, theme::TEXTE, true);
  titre->setObjectName(QStringLiteral("titre"));
  colonne->addWidget(titre);

  auto* carte_auto = new QFrame;
  carte_auto->setObjectName(QStringLiteral("carteAuto"));
  // Flat: the window holds nothing else for it to stand out from.
  carte_auto->setStyleSheet(theme::carte(carte_auto->objectName()));
  auto* rangee_auto = new QHBoxLayout(carte_auto);
  rangee_auto->setContentsMargins(18, 14, 18, 14);
  rangee_auto->setSpacing(14);
  auto* textes_auto = new QVBoxLayout;
  textes_auto->setSpacing(4);
  textes_auto->addWidget(texte(t("nettoyage.auto_titre"), theme::T_TEXTE, theme::TEXTE, true));
  estimation_ = texte(t("nettoyage.auto_calcul"), theme::T_PETIT, theme::TEXTE_DISCRET);
  estimation_->setObjectName(QStringLiteral("estimation"));
  textes_auto->addWidget(estimation_);
  rangee_auto->addLayout(textes_auto, 1);
  bouton_nettoyer_ = _bouton(QStringLiteral("boutonNettoyer"), t("nettoyage.auto_bouton"),
                             theme::bouton_action() + theme::focus_bouton_action());
  bouton_nettoyer_->setEnabled(false);
  bouton_nettoyer_->setAccessibleDescription(estimation_->text());
  connect(bouton_nettoyer_, &QPushButton::clicked, this, &FenetreLibererPlace::_nettoyer);
  rangee_auto->addWidget(bouton_nettoyer_, 0, Qt::AlignVCenter);
  colonne->addWidget(carte_auto);

  sous_titre_ = texte(t("nettoyage.recherche_en_cours"), theme::T_TEXTE, theme::TEXTE_DOUX);
  sous_titre_->setObjectName(QStringLiteral("sousTitre"));
  colonne->addWidget(sous_titre_);
  QLabel* rappel = texte(t("nettoyage.avertissement_corbeille"), theme::T_PETIT, theme::TEXTE_DISCRET);
  rappel->setObjectName(QStringLiteral("avertissementCorbeille"));
  colonne->addWidget(rappel);

  auto* defilement = new QScrollArea;
  defilement->setObjectName(QStringLiteral("liste"));
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  defilement->setStyleSheet(theme::defilement());
  // Not a stop of the keyboard's own, which would show nothing: the list
  // scrolls to whichever of its boxes has the focus.
  defilement->setFocusPolicy(Qt::NoFocus);
  contenu_liste_ = new QWidget;
  contenu_liste_->setObjectName(QStringLiteral("contenuListe"));
  contenu_liste_->setStyleSheet(QStringLiteral("#contenuListe { background: transparent; }"));
  liste_ = new QVBoxLayout(contenu_liste_);
  liste_->setContentsMargins(0, 0, 0, 0);
  liste_->setSpacing(2);
  liste_->addStretch();
  defilement->setWidget(contenu_liste_);
  defilement->viewport()->setAutoFillBackground(false);
  colonne->addWidget(defilement, 1);
  // The scroll area brings a box in sight only when it is not yet whole on
  // screen; the whole row it sits in is brought, so that the last one shows
  // down to its end.
  connect(qApp, &QApplication::focusChanged, this, [this, defilement](QWidget*, QWidget* maintenant) {
    if (!maintenant || !contenu_liste_->isAncestorOf(maintenant)) return;
    QWidget* ligne = maintenant;
    while (ligne->parentWidget() && ligne->parentWidget() != contenu_liste_) ligne = ligne->parentWidget();
    defilement->ensureWidgetVisible(ligne, 0, 0);
  });

  auto* pied = new QHBoxLayout;
  pied->setSpacing(10);
  selection_ = texte(t("nettoyage.rien_selectionne"), theme::T_PETIT, theme::TEXTE_DISCRET);
  selection_->setObjectName(QStringLiteral("selection"));
  pied->addWidget(selection_, 1);
  bouton_fermer_ = _bouton(QStringLiteral("boutonFermer"), t("bouton.fermer"),
                           theme::bouton_discret() + theme::focus_bouton_discret());
  connect(bouton_fermer_, &QPushButton::clicked, this, &QDialog::reject);
  pied->addWidget(bouton_fermer_);
  bouton_envoyer_ = _bouton(QStringLiteral("boutonEnvoyer"), t("nettoyage.bouton_envoyer_corbeille"),
                            theme::bouton_action() + theme::focus_bouton_action());
  bouton_envoyer_->setEnabled(false);
  bouton_envoyer_->setAccessibleDescription(selection_->text());
  connect(bouton_envoyer_, &QPushButton::clicked, this, &FenetreLibererPlace::_envoyer);
  pied->addWidget(bouton_envoyer_);
  colonne->addLayout(pied);
  // Enter pressed on a box goes to the dialog's default button, which Qt would
  // otherwise make the first in the focus chain: the clean, which empties the
  // trash for good. Sending instead asks first, Cancel ahead.
  bouton_envoyer_->setDefault(true);

  // Both slow computations start now, before the window shows: it opens at
  // once and fills in as they report, in either order.
  _estimer();
  _analyser();
}

void FenetreLibererPlace::_estimer() {
  // An estimate begun before a move lists the trash as it was: only the
  // newest is shown, and confirmed.
  detacher(thread_estimation_);
  estimation_recue_ = false;
  auto* estimation = new EstimationAutoThread(operations_.estimer);
  thread_estimation_ = estimation;
  connect(estimation, &EstimationAutoThread::termine, this, &FenetreLibererPlace::_estimation_recue);
  garder_en_vie(estimation);
  estimation->start();
}

void FenetreLibererPlace::_analyser() {
  // A scan begun before a move would offer what has just gone.
  detacher(thread_);
  auto* analyse = new AnalyseElementsThread(operations_.analyser);
  thread_ = analyse;
  connect(analyse, &AnalyseElementsThread::termine, this, &FenetreLibererPlace::_elements_recus);
  garder_en_vie(analyse);
  analyse->start();
}

FenetreLibererPlace::~FenetreLibererPlace() {
  detacher(thread_estimation_);
  detacher(thread_);
  detacher(thread_nettoyage_);
  detacher(thread_envoi_);
}

void FenetreLibererPlace::done(int) {
  if (_occupe()) {
    // The clean or the move would go on unseen, and what it freed or failed
    // to free would never be told: the window waits for it, saying so, and
    // closes once the user has read its outcome.
    if (!fermeture_demandee_) {
      fermeture_demandee_ = true;
      _libeller(bouton_fermer_, t("nettoyage.auto_en_cours"));
      bouton_fermer_->setEnabled(false);
    }
    return;
  }
  // The estimate and the scan go on alone; what they find goes nowhere.
  ferme_ = true;
  detacher(thread_estimation_);
  detacher(thread_);
  detacher(thread_nettoyage_);
  detacher(thread_envoi_);
  // However the window is left (its Close button, Escape, the title bar), the
  // card learns whether something was freed.
  QDialog::done(nettoyage_auto_fait_ || envoi_fait_ ? QDialog::Accepted : QDialog::Rejected);
}

bool FenetreLibererPlace::_occupe() const { return nettoyage_en_cours_ || envoi_en_cours_; }

void FenetreLibererPlace::_estimation_recue(const EstimationNettoyage& estimation) {
  if (ferme_ || sender() != thread_estimation_) return;
  derniere_estimation_ = estimation;
  estimation_recue_ = true;
  estimation_->setText(texte_estimation(estimation));
  const bool rien = estimation.total() <= 0 && estimation.nombre_corbeille == 0 && estimation.nombre_temporaires == 0;
  bouton_nettoyer_->setEnabled(!rien && !nettoyage_lance_ && !_occupe());
  bouton_nettoyer_->setAccessibleDescription(estimation_->text());
}

void FenetreLibererPlace::_nettoyer() {
  if (nettoyage_lance_ || _occupe() || !estimation_recue_) return;
  // The trash is emptied for good: only once the user has seen all it holds.
  // What reached it after this list was made is no part of the clean.
  if (derniere_estimation_.nombre_corbeille > 0) {
    const QPointer<FenetreLibererPlace> garde(this);
    FenetreViderCorbeille confirmation(derniere_estimation_, this);
    const int reponse = confirmation.exec();
    if (!garde || ferme_ || reponse != QDialog::Accepted) return;
    if (nettoyage_lance_ || _occupe()) return;
  }
  nettoyage_lance_ = true;
  nettoyage_en_cours_ = true;
  bouton_nettoyer_->setEnabled(false);
  _libeller(bouton_nettoyer_, t("nettoyage.auto_en_cours"));
  _mettre_a_jour_selection();

  auto* nettoyage = new NettoyageAutoThread(derniere_estimation_, operations_.nettoyer);
  thread_nettoyage_ = nettoyage;
  connect(nettoyage, &NettoyageAutoThread::termine, this, &FenetreLibererPlace::_nettoyage_termine);
  garder_en_vie(nettoyage);
  nettoyage->start();
}

void FenetreLibererPlace::_nettoyage_termine(const ResultatNettoyage& resultat) {
  if (ferme_) return;
  nettoyage_en_cours_ = false;
  // What is shown is what left the disk, measured; entries moved but not
  // freed do not count.
  nettoyage_auto_fait_ = resultat.octets_liberes > 0;
  estimation_->setText(_bilan_nettoyage(resultat));
  bouton_nettoyer_->setAccessibleDescription(estimation_->text());
  _libeller(bouton_nettoyer_, t("nettoyage.auto_fait"));
  bouton_nettoyer_->setEnabled(false);
  _mettre_a_jour_selection();
  if (!fermeture_demandee_) return;
  // Asked to close meanwhile: the outcome is told before the window goes.
  const QPointer<FenetreLibererPlace> garde(this);
  avertir(this, t("nettoyage.termine_titre"), _bilan_nettoyage(resultat));
  if (garde && !ferme_) done(QDialog::Accepted);
}

void FenetreLibererPlace::_elements_recus(const std::vector<ElementVolumineux>& elements) {
  if (ferme_ || sender() != thread_) return;
  // A list found again after a move replaces the one before.
  for (LigneElement* ligne : lignes_) ligne->deleteLater();
  lignes_.clear();
  if (elements.empty()) {
    sous_titre_->setText(t("nettoyage.aucun_element_trouve"));
    return;
  }
  qint64 total = 0;
  for (const ElementVolumineux& element : elements) total += element.octets;
  sous_titre_->setText(t("nettoyage.elements_trouves",
                         {{"n", static_cast<int>(elements.size())}, {"taille", formater_octets(total)}}));
  for (const ElementVolumineux& element : elements) {
    auto* ligne = new LigneElement(element, contenu_liste_);
    ligne->case_a_cocher()->setEnabled(!envoi_en_cours_);
    sur_changement(ligne->case_a_cocher(), this, [this](bool) { _mettre_a_jour_selection(); });
    // Before the free space that closes the list.
    liste_->insertWidget(liste_->count() - 1, ligne);
    lignes_.push_back(ligne);
  }
  _ordonner_tabulation();
}

void FenetreLibererPlace::_ordonner_tabulation() {
  // The keyboard goes the way the eye reads: the clean, the list, the footer.
  QWidget* precedent = bouton_nettoyer_;
  for (LigneElement* ligne : lignes_) {
    setTabOrder(precedent, ligne->case_a_cocher());
    precedent = ligne->case_a_cocher();
  }
  setTabOrder(precedent, bouton_fermer_);
  setTabOrder(bouton_fermer_, bouton_envoyer_);
}

void FenetreLibererPlace::_mettre_a_jour_selection() {
  int nombre = 0;
  qint64 total = 0;
  for (const LigneElement* ligne : lignes_) {
    if (!ligne->coche()) continue;
    ++nombre;
    total += ligne->element().octets;
  }
  selection_->setText(nombre == 0 ? t("nettoyage.rien_selectionne")
                                  : t("nettoyage.n_elements_selectionnes",
                                      {{"n", nombre}, {"taille", formater_octets(total)}}));
  bouton_envoyer_->setAccessibleDescription(selection_->text());
  // The trash is never emptied while something is on its way into it.
  bouton_envoyer_->setEnabled(nombre > 0 && !_occupe());
}

void FenetreLibererPlace::_envoyer() {
  std::vector<ElementVolumineux> choisis;
  for (const LigneElement* ligne : lignes_)
    if (ligne->coche()) choisis.push_back(ligne->element());
  if (choisis.empty() || _occupe()) return;

  const QPointer<FenetreLibererPlace> garde(this);
  FenetreConfirmationSuppression confirmation(choisis, this);
  const int reponse = confirmation.exec();
  if (!garde || ferme_ || reponse != QDialog::Accepted) return;

  envoi_en_cours_ = true;
  for (LigneElement* ligne : lignes_) ligne->case_a_cocher()->setEnabled(false);
  bouton_nettoyer_->setEnabled(false);
  bouton_envoyer_->setEnabled(false);
  _libeller(bouton_envoyer_, t("nettoyage.envoi_en_cours"));

  auto* envoi = new EnvoiCorbeilleThread(std::move(choisis), operations_.envoyer);
  thread_envoi_ = envoi;
  connect(envoi, &EnvoiCorbeilleThread::termine, this, &FenetreLibererPlace::_envoi_termine);
  garder_en_vie(envoi);
  envoi->start();
}

void FenetreLibererPlace::_envoi_termine(const ResultatNettoyage& resultat) {
  if (ferme_) return;
  envoi_en_cours_ = false;
  envoi_fait_ = envoi_fait_ || resultat.fichiers_supprimes > 0;
  // What went to a trash is still on its disk: it is said so, and the clean
  // offers to empty the trash next, listing it.
  QString message = t("nettoyage.termine_message", {{"n", resultat.fichiers_supprimes},
                                                    {"taille", formater_octets(resultat.octets_a_la_corbeille)}});
  if (resultat.fichiers_supprimes > 0) message += t("nettoyage.termine_place");
  if (resultat.erreurs > 0) message += t("nettoyage.termine_erreurs", {{"n", resultat.erreurs}});
  message += _laisses_en_place(resultat);
  message += t("nettoyage.termine_rappel");
  _libeller(bouton_envoyer_, t("nettoyage.bouton_envoyer_corbeille"));
  // The trash holds more than the estimate said, and the list less: both are
  // worked out again, and the clean can run on what the trash now holds.
  nettoyage_lance_ = false;
  _libeller(bouton_nettoyer_, t("nettoyage.auto_bouton"));
  bouton_nettoyer_->setEnabled(false);
  estimation_->setText(t("nettoyage.auto_calcul"));
  bouton_nettoyer_->setAccessibleDescription(estimation_->text());
  sous_titre_->setText(t("nettoyage.recherche_en_cours"));
  for (LigneElement* ligne : lignes_) ligne->deleteLater();
  lignes_.clear();
  _mettre_a_jour_selection();
  _estimer();
  _analyser();
  const QPointer<FenetreLibererPlace> garde(this);
  avertir(this, t("nettoyage.termine_titre"), message);
  if (garde && !ferme_ && fermeture_demandee_) done(QDialog::Accepted);
}

}  // namespace sorvane
