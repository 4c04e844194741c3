#include "interface/carte_constat.h"

#include "actions/decisions.h"
#include "bridge/i18n.h"
#include "cleaning/limite_cpu.h"
#include "interface/accessibilite.h"
#include "interface/boites_carte.h"
#include "interface/choix_bouton.h"
#include "interface/fenetre_demarrage.h"
#include "interface/fenetres_ecran.h"
#include "interface/fenetre_liberer_place.h"
#include "interface/fenetre_limite_cpu.h"
#include "interface/interface.h"
#include "interface/signes.h"
#include "interface/textes_carte.h"
#include "interface/theme.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace sorvane {

namespace {

const QString CONFIRMER = QStringLiteral("Confirmer");

QString _entre_guillemets(const QString& nom) { return QStringLiteral("« ") + nom + QStringLiteral(" »"); }

// What closes with an application: its processes, a browser's loaded pages
// (its rendering processes, as the browser rule counts them: not its tabs,
// which a process may share or several processes serve), its windows where
// the screen could tell them. A count of no
// window says nothing: a program may draw where this cannot see.
QString _ensemble_application(int processus, std::optional<int> onglets, std::optional<int> fenetres) {
  if (fenetres && *fenetres > 0) {
    const QString vues = *fenetres == 1 ? t("carte.application.fenetre_une")
                                        : t("carte.application.fenetres_n", {{"n", *fenetres}});
    if (onglets)
      return t("carte.application.fermeture_fenetres_onglets",
               {{"n", processus},
                {"fenetres", vues},
                {"onglets", *onglets == 1 ? t("carte.application.onglet_un")
                                          : t("carte.application.onglets_n", {{"n", *onglets}})}});
    return t("carte.application.fermeture_fenetres", {{"n", processus}, {"fenetres", vues}});
  }
  if (onglets && *onglets == 1) return t("carte.application.fermeture_onglet", {{"n", processus}});
  if (onglets) return t("carte.application.fermeture_onglets", {{"n", processus}, {"onglets", *onglets}});
  return t("carte.application.fermeture", {{"n", processus}});
}

}  // namespace

CarteConstat::CarteConstat(const Constat& constat, QWidget* parent) : QFrame(parent), constat_(constat) {
  setObjectName(QStringLiteral("carte"));
  setStyleSheet(theme::carte(objectName()));
  ombrer(this);
  // A screen reader entering the card hears what it is about before its texts.
  definir_role(this, QAccessible::Grouping);
  setAccessibleName(libelle_gravite(constat_.gravite) + QStringLiteral(", ") + constat_.titre);
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 20, 24, 20);
  colonne->setSpacing(12);

  auto* entete = new QVBoxLayout;
  entete->setSpacing(10);
  auto* rangee_pastille = new QHBoxLayout;
  auto* pastille = new QLabel(libelle_gravite(constat_.gravite));
  pastille->setObjectName(QStringLiteral("pastille"));
  pastille->setTextFormat(Qt::PlainText);
  pastille->setStyleSheet(theme::pastille(constat_.gravite));
  rangee_pastille->addWidget(pastille);
  rangee_pastille->addStretch();
  entete->addLayout(rangee_pastille);
  QLabel* titre = texte(constat_.titre, theme::T_TITRE_CARTE, theme::TEXTE, true);
  titre->setObjectName(QStringLiteral("titre"));
  // An application is recognised at a glance by the icon its menu shows.
  const QIcon icone = icone_programme(constat_.icone_application);
  if (!icone.isNull()) {
    auto* rangee_titre = new QHBoxLayout;
    rangee_titre->setSpacing(10);
    auto* image = new QLabel;
    image->setObjectName(QStringLiteral("iconeApplication"));
    image->setPixmap(icone.pixmap(32, 32));
    // A program file's path says less than its name.
    image->setAccessibleName(QFileInfo(constat_.icone_application).isAbsolute()
                                 ? QFileInfo(constat_.icone_application).completeBaseName()
                                 : constat_.icone_application);
    rangee_titre->addWidget(image, 0, Qt::AlignTop);
    rangee_titre->addWidget(titre, 1);
    entete->addLayout(rangee_titre);
  } else {
    entete->addWidget(titre);
  }
  colonne->addLayout(entete);

  QLabel* explication = texte_riche(constat_.explication, theme::T_TEXTE, theme::TEXTE_DOUX);
  explication->setObjectName(QStringLiteral("explication"));
  colonne->addWidget(explication);

  // The advice sits sunk into the page colour, apart from the explanation.
  QLabel* conseil = texte_riche(constat_.action, theme::T_TEXTE, theme::TEXTE);
  conseil->setObjectName(QStringLiteral("conseil"));
  conseil->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 14px 16px;")
                             .arg(theme::TEXTE, theme::FOND));
  colonne->addWidget(conseil);

  // A report read back from storage names programs that may have ended since,
  // or numbers given to others: a close is offered only to the same program.
  std::optional<VerdictFermeture> verdict;
  if (action_de_regle(constat_.regle) == u"fermer_programme")
    verdict = examiner_fermeture_(constat_.nom_processus().value_or(QString{}), constat_.pid_processus(),
                                 constat_.date_analyse);

  // Closing an application's main process takes its other processes along,
  // and every window and tab they hold: said before the button is pressed.
  // Its windows are counted only while it is still the program measured.
  if (constat_.processus_application > 1) {
    const std::optional<int> fenetres =
        verdict == VerdictFermeture::fermer ? compter_fenetres_(constat_) : std::nullopt;
    QLabel* ensemble = texte(
        _ensemble_application(constat_.processus_application, constat_.onglets_application, fenetres),
        theme::T_PETIT, theme::TEXTE_DOUX);
    ensemble->setObjectName(QStringLiteral("fermetureApplication"));
    colonne->addWidget(ensemble);
  }

  if (!constat_.ou.isEmpty()) {
    QLabel* ou = texte(QString(), theme::T_PETIT, theme::TEXTE_DOUX);
    ou->setObjectName(QStringLiteral("ou"));
    // Its own sheet replaces the transparent background texte() gave it; without
    // it the window's background would show as a dark strip inside the card.
    ou->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-style: italic;").arg(theme::TEXTE_DOUX));
    colonne->addWidget(signer(ou, Signe::repere, constat_.ou));
  }

  QLabel* technique = texte(constat_.technique, theme::T_MINUSCULE, theme::TEXTE_DISCRET);
  technique->setObjectName(QStringLiteral("technique"));
  colonne->addWidget(technique);

  const ChoixBouton choix = choisir_bouton(constat_, POUR_WINDOWS, verdict);
  QPushButton* bouton = nullptr;
  if (choix.genre == ChoixBouton::Genre::bouton) {
    bouton = _bouton_reparation(choix.action, choix.libelle, choix.secondaire);
  } else if (choix.genre == ChoixBouton::Genre::ferme) {
    bouton = _bouton_reparation(choix.action, choix.libelle, choix.secondaire);
    _marquer(bouton, choix.libelle);
  } else if (choix.genre == ChoixBouton::Genre::badge)
    bouton = _badge_non_pris_en_charge();
  if (bouton) {
    auto* rangee_bouton = new QHBoxLayout;
    rangee_bouton->addStretch();
    rangee_bouton->addWidget(bouton);
    colonne->addLayout(rangee_bouton);
  }
}

void CarteConstat::definir_lister_gourmands(ListerGourmands lister) {
  lister_gourmands_ = lister ? std::move(lister) : ListerGourmands(lister_processus_gourmands);
}

void CarteConstat::definir_compter_fenetres(CompterFenetres compter) {
  compter_fenetres_ = compter ? std::move(compter) : CompterFenetres(fenetres_de_l_application);
}

void CarteConstat::definir_examiner_fermeture(ExaminerFermeture examiner) {
  examiner_fermeture_ = examiner ? std::move(examiner) : ExaminerFermeture(examiner_machine);
}

QPushButton* CarteConstat::_bouton_reparation(const QString& type_action, const QString& libelle, bool secondaire) {
  auto* bouton = new QPushButton(libelle);
  bouton->setObjectName(QStringLiteral("boutonReparer"));
  bouton->setStyleSheet(secondaire ? theme::bouton_secondaire() + theme::focus_bouton_secondaire()
                                   : theme::bouton_action() + theme::focus_bouton_action());
  bouton->setCursor(Qt::PointingHandCursor);
  cliquer_par_entree(bouton);
  // Every card may say "Réparer": the finding tells them apart.
  bouton->setAccessibleDescription(constat_.titre);
  connect(bouton, &QPushButton::clicked, this, [this, type_action, bouton] { _reparer(type_action, bouton); });
  return bouton;
}

QPushButton* CarteConstat::_badge_non_pris_en_charge() {
  auto* badge = new QPushButton(QStringLiteral("⚠  Pas encore pris en charge"));
  badge->setObjectName(QStringLiteral("badgeNonPrisEnCharge"));
  badge->setEnabled(false);
  badge->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px dashed %2;"
                                      " border-radius: 10px; padding: 11px 22px; font-size: 12px; }")
                           .arg(theme::CARTE, theme::TEXTE_DISCRET));
  return badge;
}

void CarteConstat::_reparer(const QString& type_action, QPushButton* bouton) {
  if (type_action == u"fermer_programme")
    _fermer(bouton);
  else if (type_action == u"redemarrer")
    _redemarrer(bouton);
  else if (type_action == u"reglages_navigateur")
    _reglages_navigateur(bouton);
  else if (type_action == u"ouvrir_gestionnaire_taches")
    _gerer_memoire(bouton);
  else if (type_action == u"plan_alimentation")
    _plan_alimentation(bouton);
  else if (type_action == u"desactiver_hibernation")
    _desactiver_hibernation(bouton);
  else if (type_action == u"ouvrir_demarrage")
    _gerer_demarrage(bouton);
  else if (type_action == u"limiter_cpu")
    _limiter_cpu(bouton);
  else if (type_action == u"liberer_disque")
    _liberer_place(bouton);
}

void CarteConstat::_marquer(QPushButton* bouton, const QString& libelle) {
  bouton->setText(QStringLiteral("✓  ") + libelle);
  bouton->setEnabled(false);
}

void CarteConstat::_fermer(QPushButton* bouton) {
  const QString nom = constat_.nom_processus().value_or(QString{});
  const std::optional<qint64> pid = constat_.pid_processus();

  // Judged again at the click: the card may have stood for hours.
  switch (examiner_fermeture_(nom, pid, constat_.date_analyse)) {
    case VerdictFermeture::deja_ferme:
      _marquer(bouton, QStringLiteral("Fermé"));
      return;
    case VerdictFermeture::autre_utilisateur:
      signaler_echec(this, QStringLiteral("La fermeture a échoué."), t("action.fermer.autre_compte"));
      return;
    case VerdictFermeture::tient_la_session:
      // Killing what holds the session ends it, unsaved documents included; a
      // restart reaches the same end but lets the user save first.
      _redemarrer(bouton, porte_la_session(nom)
                              ? _entre_guillemets(nom) +
                                    QStringLiteral(" fait fonctionner tout l'affichage de votre ordinateur : le fermer "
                                                   "fermerait aussi tous vos programmes ouverts, sans rien "
                                                   "enregistrer. Mieux vaut redémarrer.")
                              : t("action.fermer.session", {{"nom", nom}}));
      return;
    case VerdictFermeture::fermer:
      break;
  }

  const QString message = QStringLiteral("Fermer le programme ") + _entre_guillemets(nom) +
                          QStringLiteral(" ?\n\n") + precision_fermeture(constat_.regle);
  if (!confirmer(this, CONFIRMER, message, QStringLiteral("Fermer ce programme"))) return;
  _fermer_et_marquer(nom, pid, constat_.date_analyse, bouton);
}

void CarteConstat::_fermer_et_marquer(const QString& nom, std::optional<qint64> pid,
                                      std::optional<qint64> date_analyse, QPushButton* bouton) {
  // A program that has ended meanwhile, or whose number now belongs to another
  // program, is reported as closed: what the user wanted gone is gone.
  const ResultatFermeture resultat = fermer_programme(nom, pid, date_analyse);
  if (!resultat.ok) {
    signaler_echec(this, QStringLiteral("La fermeture a échoué."), resultat.erreur);
    return;
  }
  if (resultat.en_attente) {
    _suivre_fermeture(*resultat.en_attente, bouton);
    return;
  }
  _marquer(bouton, QStringLiteral("Fermé"));
}

void CarteConstat::_suivre_fermeture(const ProcessusAFermer& processus, QPushButton* bouton) {
  const QString libelle = bouton->text();
  bouton->setText(QStringLiteral("Fermeture en cours…"));
  bouton->setEnabled(false);
  // Owned by the application rather than the card: a card replaced by a new
  // analysis, or a window closed meanwhile, still gets the program the user
  // agreed to close forced, and nothing ever waits for it.
  auto* minuterie = new QTimer(QCoreApplication::instance());
  minuterie->setInterval(INTERVALLE_FERMETURE);
  QElapsedTimer horloge;
  horloge.start();
  QPointer<CarteConstat> carte(this);
  QPointer<QPushButton> cible(bouton);
  // The button comes back as it was, for another try.
  const auto echouer = [carte, cible, libelle](const QString& erreur) {
    if (!carte || !cible) return;
    cible->setText(libelle);
    cible->setEnabled(true);
    signaler_echec(carte, QStringLiteral("La fermeture a échoué."), erreur);
  };
  bool force = false;
  connect(minuterie, &QTimer::timeout, minuterie, [=]() mutable {
    const auto ecoule = std::chrono::milliseconds(horloge.elapsed());
    const SuiteFermeture suite = suite_fermeture(programme_encore_la(processus), ecoule, force);
    if (suite == SuiteFermeture::attendre) return;
    ResultatAction forcage;
    if (suite == SuiteFermeture::forcer) {
      force = true;
      forcage = forcer_fermeture(processus);
      if (forcage.ok) return;
    }
    minuterie->stop();
    minuterie->deleteLater();
    if (suite == SuiteFermeture::fermee) {
      if (cible) _marquer(cible, QStringLiteral("Fermé"));
    } else if (suite == SuiteFermeture::forcer) {
      echouer(forcage.erreur);
    } else {
      echouer(QStringLiteral("le programme ne s'est pas arrêté"));
    }
  });
  minuterie->start();
}

void CarteConstat::_redemarrer(QPushButton* bouton, const QString& preambule) {
  QString message = QStringLiteral(
      "Votre ordinateur redémarrera dans 60 secondes.\n\nEnregistrez votre travail maintenant.\n"
      "Vous pourrez encore annuler.");
  if (!preambule.isEmpty()) message = preambule + QStringLiteral("\n\n") + message;
  if (!confirmer(this, CONFIRMER, message, QStringLiteral("Redémarrer"))) return;

  const ResultatAction programme = programmer_redemarrage(60);
  if (!programme.ok) {
    signaler_echec(this, QStringLiteral("Le redémarrage n'a pas pu être programmé."), programme.erreur,
                   programme.detail);
    return;
  }
  // The restart is already on its way while this box is open.
  if (confirmer(this, QStringLiteral("Redémarrage programmé"),
                QStringLiteral("Le redémarrage aura lieu dans une minute."), QStringLiteral("Laisser redémarrer"))) {
    _marquer(bouton, QStringLiteral("Redémarrage en cours"));
    return;
  }
  const ResultatAction annulation = annuler_redemarrage();
  if (!annulation.ok) {
    signaler_echec(this, QStringLiteral("L'annulation a échoué : l'ordinateur va redémarrer."), annulation.erreur,
                   annulation.detail);
    _marquer(bouton, QStringLiteral("Redémarrage en cours"));
    return;
  }
  bouton->setText(QStringLiteral("Annulé"));
}

void CarteConstat::_reglages_navigateur(QPushButton* bouton) {
  const QString cle = constat_.navigateur().value_or(QStringLiteral("msedge"));
  const QString adresse = reglage_navigateur(cle).value_or(QString{});
  if (!ouvrir_chemin_ou_url(adresse).ok) {
    proposer_adresse(this, adresse);
    return;
  }
  _marquer(bouton, QStringLiteral("Fenêtre ouverte"));
}

void CarteConstat::_liberer_place(QPushButton* bouton) {
  // The window ends accepted only when something was really freed.
  FenetreLibererPlace fenetre(this);
  if (fenetre.exec() == QDialog::Accepted) _marquer(bouton, QStringLiteral("Fait"));
}

void CarteConstat::_gerer_memoire(QPushButton* bouton) {
  // The candidates are named now; the question may stay open a long while.
  const qint64 liste_a = QDateTime::currentSecsSinceEpoch();
  const std::vector<ProcessusGourmand> candidats = lister_gourmands_(3);
  if (candidats.empty()) {
    _ouvrir_gestionnaire_taches(bouton);
    return;
  }
  // The first candidate may be any program, with unsaved work: the message
  // warns rather than reassures.
  const ProcessusGourmand& candidat = candidats.front();
  const QString nom = _entre_guillemets(candidat.nom);
  const QString message =
      nom + QStringLiteral(" utilise ") + QString::number(candidat.mo) +
      QStringLiteral(
          " Mo de mémoire à lui seul.\n\nSi vous êtes en train de vous en servir, enregistrez votre "
          "travail avant de continuer : fermer ce programme maintenant pourrait faire perdre ce qui "
          "n'est pas encore enregistré.");
  if (!confirmer(this, CONFIRMER, message, QStringLiteral("Fermer ") + nom)) return;
  _fermer_et_marquer(candidat.nom, candidat.pid, liste_a, bouton);
}

void CarteConstat::_ouvrir_gestionnaire_taches(QPushButton* bouton) {
  // A system monitor alone is intimidating for a beginner: the steps come first.
  avertir(this, titre_guide_memoire(), guide_memoire().join(QStringLiteral("\n\n")));
  if (!ouvrir_gestionnaire_taches()) {
    avertir(this, QStringLiteral("Moniteur système introuvable"),
            QStringLiteral("Aucun moniteur système n'a pu être ouvert sur cet ordinateur."));
    return;
  }
  _marquer(bouton, QStringLiteral("Ouvert"));
}

void CarteConstat::_plan_alimentation(QPushButton* bouton) {
  // Without a tool that sets the balanced mode, the desktop's settings open
  // instead, and the user chooses there: the question and the mark say so.
  const bool directe = voie_plan_alimentation() == VoiePlanAlimentation::directe;
  if (!confirmer(this, t("action.plan_alimentation.titre"),
                 directe ? t("action.plan_alimentation.message") : t("action.plan_alimentation.message_reglages"),
                 directe ? t("action.plan_alimentation.libelle") : t("action.plan_alimentation.libelle_reglages")))
    return;
  const ResultatAction resultat = definir_plan_alimentation_equilibre();
  if (resultat.ok) {
    _marquer(bouton, directe ? t("action.plan_alimentation.fait") : t("action.plan_alimentation.reglages_ouverts"));
    return;
  }
  if (directe) {
    signaler_echec(this, echec_plan_alimentation(), resultat.erreur, resultat.detail);
    return;
  }
  avertir(this, QStringLiteral("Réglages d'énergie introuvables"),
          QStringLiteral("Les réglages d'énergie n'ont pas pu être ouverts sur cet ordinateur. Vous les trouverez "
                         "dans les paramètres du système."));
}

void CarteConstat::_desactiver_hibernation(QPushButton* bouton) {
  if (!confirmer(this, t("action.desactiver_hibernation.titre"), t("action.desactiver_hibernation.message"),
                 t("action.desactiver_hibernation.libelle")))
    return;
  // A refused administrator password lands here too, with the system's reason.
  const ResultatAction resultat = desactiver_hibernation();
  if (!resultat.ok) {
    signaler_echec(this, QStringLiteral("La désactivation a échoué."), resultat.erreur, resultat.detail);
    return;
  }
  _marquer(bouton, t("action.desactiver_hibernation.fait"));
}

void CarteConstat::_gerer_demarrage(QPushButton* bouton) {
  FenetreDemarrage fenetre(this);
  fenetre.exec();
  if (fenetre.a_desactive_quelque_chose()) _marquer(bouton, QStringLiteral("Fait"));
}

void CarteConstat::_limiter_cpu(QPushButton* bouton) {
  // A computer whose speed cannot be capped is told so at once, rather than
  // after choosing a value.
  if (!limite_cpu_reglable()) {
    avertir(this, t("action.limiter_cpu.echec_titre"), t("action.limiter_cpu.non_reglable"));
    return;
  }
  FenetreLimiteCpu fenetre(this);
  if (fenetre.exec() != QDialog::Accepted || !fenetre.valeur_choisie()) return;
  const int valeur = *fenetre.valeur_choisie();
  _marquer(bouton, valeur >= 100 ? t("action.limiter_cpu.remis_100")
                                 : t("action.limiter_cpu.reduit_a", {{"valeur", valeur}}));
}

}  // namespace sorvane
