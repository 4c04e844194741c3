#include "interface/fenetre_principale.h"

#include "bridge/i18n.h"
#include "bridge/moteur.h"
#include "bridge/stockage.h"
#include "bridge/travaux.h"
#include "common/controles.h"
#include "export/export_rapport.h"
#include "interface/accessibilite.h"
#include "interface/bandeau.h"
#include "interface/bilan.h"
#include "interface/bloc_verdict.h"
#include "interface/carte_constat.h"
#include "interface/carte_surveillance.h"
#include "interface/dialogue_client.h"
#include "interface/dialogue_parametres_pro.h"
#include "interface/ecran.h"
#include "interface/fenetre_detail_case.h"
#include "interface/fenetre_rapport_detaille.h"
#include "interface/interface.h"
#include "interface/mascotte.h"
#include "interface/signes.h"
#include "interface/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <cmath>
#include <tuple>

namespace sorvane {

namespace {

constexpr int DUREE_FONDU_MS = 300;
constexpr int PAS_FONDU_MS = 50;
constexpr int DUREE_AGRANDIR_MS = 300;
constexpr int DUREE_SURLIGNAGE_MS = 1200;
constexpr int COTE_MARQUE = 24;

QPushButton* _bouton(const QString& libelle, const QString& style) {
  auto* bouton = new QPushButton(libelle);
  bouton->setStyleSheet(style);
  bouton->setCursor(Qt::PointingHandCursor);
  cliquer_par_entree(bouton);
  return bouton;
}

QLabel* _marque(qreal ratio) {
  // The mascot's own image, from the same file.
  const QImage image = image_mascotte();
  if (image.isNull()) return nullptr;
  const int cote = cote_physique(COTE_MARQUE * ratio);
  QPixmap reduit = QPixmap::fromImage(image.scaled(cote, cote, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  reduit.setDevicePixelRatio(ratio);
  auto* marque = new QLabel;
  marque->setObjectName(QStringLiteral("marque"));
  marque->setStyleSheet(QStringLiteral("background: transparent;"));
  marque->setPixmap(reduit);
  return marque;
}

// The busy cursor while the PDF is written, whatever comes of it.
struct CurseurAttente {
  CurseurAttente() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
  CurseurAttente(const CurseurAttente&) = delete;
  CurseurAttente& operator=(const CurseurAttente&) = delete;
};

}  // namespace

QString libelle_dernier_scan(std::optional<double> horodatage, double maintenant) {
  if (!horodatage) return t("app.dernier_scan_jamais");
  const double jours = (maintenant - *horodatage) / 86400.0;
  if (jours < 1) {
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(*horodatage * 1000)));
    return t("app.dernier_scan_aujourdhui", {{"heure", moment.toString(QStringLiteral("HH:mm"))}});
  }
  if (jours < 2) return t("app.dernier_scan_hier");
  return t("app.dernier_scan_jours", {{"n", static_cast<long long>(std::floor(jours))}});
}

FenetrePrincipale::FenetrePrincipale(QWidget* parent) : QWidget(parent) {
  setWindowTitle(NOM_APPLICATION);
  setStyleSheet(QStringLiteral("QWidget { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(24, 24, 24, 16);
  colonne->setSpacing(14);

  verdict_ = new BlocVerdict;
  colonne->addWidget(verdict_);

  bouton_ = _bouton({}, theme::bouton_principal() + theme::focus_bouton_principal());
  bouton_->setMinimumHeight(48);
  ombrer(bouton_, 22, 5, 40);
  connect(bouton_, &QPushButton::clicked, this, &FenetrePrincipale::lancer);
  bouton_->setFocus();
  colonne->addWidget(bouton_);

  bouton_dernier_scan_ = _bouton(t("app.bouton_dernier_scan"), theme::bouton_secondaire() + theme::focus_bouton_secondaire());
  connect(bouton_dernier_scan_, &QPushButton::clicked, this, &FenetrePrincipale::_charger_dernier);
  colonne->addWidget(bouton_dernier_scan_);

  rassurance_ = texte(t("app.bouton_rassurance"), theme::T_MINUSCULE, theme::TEXTE_DISCRET, false, true);
  colonne->addWidget(rassurance_);

  carte_surveillance_ = new CarteSurveillance;
  colonne->addWidget(carte_surveillance_);

  zone_ = new QScrollArea;
  zone_->setWidgetResizable(true);
  zone_->setFrameShape(QFrame::NoFrame);
  zone_->setStyleSheet(theme::defilement());
  zone_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  zone_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Not a stop of its own, which would show nothing: the area scrolls to
  // whichever of its controls has the focus.
  zone_->setFocusPolicy(Qt::NoFocus);
  auto* contenu = new QWidget;
  constats_ = new QVBoxLayout(contenu);
  constats_->setContentsMargins(2, 2, 2, 8);
  constats_->setSpacing(22);
  constats_->addStretch();
  zone_->setWidget(contenu);
  colonne->addWidget(zone_, 1);

  auto* pied = new QHBoxLayout;
  pied->setSpacing(20);
  const QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
  if (QLabel* marque = _marque(ecran ? ecran->devicePixelRatio() : 1.0)) pied->addWidget(marque);
  pied->addStretch();
  const QString discret = theme::bouton_discret() + theme::focus_bouton_discret();
  lien_rapport_ = _bouton(t("app.lien_rapport"), discret);
  // It opens a page to read, as a link does.
  definir_role(lien_rapport_, QAccessible::Link);
  connect(lien_rapport_, &QPushButton::clicked, this, &FenetrePrincipale::_ouvrir_rapport);
  bouton_exporter_ = _bouton(t("export.bouton"), discret);
  connect(bouton_exporter_, &QPushButton::clicked, this, &FenetrePrincipale::_exporter_rapport);
  bouton_parametres_pro_ = _bouton(t("export.parametres_pro"), discret);
  connect(bouton_parametres_pro_, &QPushButton::clicked, this, &FenetrePrincipale::_ouvrir_parametres_pro);
  bouton_langue_ = _bouton({}, discret);
  connect(bouton_langue_, &QPushButton::clicked, this, &FenetrePrincipale::_basculer_langue);
  _garder_la_langue();
  for (QPushButton* b : {lien_rapport_, bouton_exporter_, bouton_parametres_pro_, bouton_langue_}) pied->addWidget(b);
  lien_rapport_->hide();
  bouton_exporter_->hide();
  bouton_parametres_pro_->hide();
  colonne->addLayout(pied);

  // Only whether it is there: reading and checking the whole report would
  // hold the first frame back, and keep it in memory, for a button the user
  // may never press.
  dernier_rapport_present_ = dernier_rapport_present();
  parametres_pro_ = charger_parametres_pro();
  bouton_dernier_scan_->setVisible(dernier_rapport_present_);
  _rafraichir_textes();
  bandeau_repos_ = _bandeau_repos();
  _ajouter(bandeau_repos_);
  _ordonner_tabulation();
  // Tab and Shift+Tab coming into the findings area from outside it: the area
  // shows the control they reach.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* maintenant) {
    if (maintenant && zone_->widget()->isAncestorOf(maintenant)) zone_->ensureWidgetVisible(maintenant, 0, 60);
  });
  ajuster_a_l_ecran(this, {theme::FENETRE_L, _hauteur_repos()});
}

void FenetrePrincipale::_ordonner_tabulation() {
  // Items enter the findings area after the footer was built, and Qt would put
  // them after it: the order is set again, top to bottom as on screen.
  std::vector<QWidget*> ordre{bouton_, bouton_dernier_scan_};
  for (QWidget* w : arrets_clavier(carte_surveillance_)) ordre.push_back(w);
  for (QWidget* element : elements())
    for (QWidget* w : arrets_clavier(element)) ordre.push_back(w);
  for (QWidget* w : {lien_rapport_, bouton_exporter_, bouton_parametres_pro_, bouton_langue_}) ordre.push_back(w);
  ordonner_tabulation(ordre);
}

void FenetrePrincipale::_libeller_bouton() {
  const QString libelle = _libelle_bouton_analyser();
  bouton_->ensurePolished();
  if (en_analyse_) {
    bouton_->setIcon(QIcon());
    bouton_->setText(libelle);
  } else {
    // The glass is drawn, even where the fonts could draw it: the colour emoji
    // font would otherwise be opened and its glyph cache filled at start for
    // this one sign, on every start (about 0.4 MB kept for the whole run).
    signer(bouton_, Signe::loupe, libelle, false);
  }
  // The glass is for the eye: a screen reader says the words alone.
  bouton_->setAccessibleName(libelle);
}

int FenetrePrincipale::_hauteur_repos() {
  // The idle screen is shown whole from the start, banner included, whatever
  // the fonts and the language make of its texts. The findings area would
  // otherwise count only its own small preferred height and hide the rest.
  ensurePolished();
  QLayout* colonne = layout();
  const QMargins marges = colonne->contentsMargins();
  QWidget* contenu = zone_->widget();
  const int largeur_zone = theme::FENETRE_L - marges.left() - marges.right() - 2 * zone_->frameWidth();
  const int hauteur_contenu =
      contenu->hasHeightForWidth() ? contenu->heightForWidth(largeur_zone) : contenu->sizeHint().height();
  const int hauteur_totale = colonne->hasHeightForWidth() ? colonne->totalHeightForWidth(theme::FENETRE_L)
                                                          : colonne->totalSizeHint().height();
  const int hauteur =
      hauteur_totale - zone_->sizeHint().height() + hauteur_contenu + 2 * zone_->frameWidth();
  return std::max(theme::FENETRE_H_REPOS, hauteur);
}

std::vector<QWidget*> FenetrePrincipale::elements() const {
  std::vector<QWidget*> liste;
  for (int i = 0; i < constats_->count(); ++i)
    if (QWidget* w = constats_->itemAt(i)->widget()) liste.push_back(w);
  return liste;
}

QString FenetrePrincipale::_libelle_bouton_analyser() const {
  if (en_analyse_) return t("app.analyse_en_cours");
  return deja_analyse_ ? t("app.bouton_analyser_de_nouveau") : t("app.bouton_analyser");
}

QString FenetrePrincipale::_libelle_dernier_scan() const {
  return libelle_dernier_scan(lire_dernier_scan(), static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

void FenetrePrincipale::lancer() {
  if (en_analyse_) return;
  bouton_dernier_scan_->hide();
  carte_surveillance_->show();
  _vider();
  lien_rapport_->hide();
  bouton_exporter_->hide();
  bouton_parametres_pro_->hide();
  en_analyse_ = true;
  message_echec_.reset();
  // Disabled, the button would hand the keys on down the window to the
  // language switch, which Space would then press.
  if (bouton_->hasFocus()) verdict_->setFocus(Qt::OtherFocusReason);
  bouton_->setEnabled(false);
  _libeller_bouton();
  verdict_->afficher(QStringLiteral("analyse"), t("verdict.analyse_titre"), t("verdict.analyse_detail"));

  auto* thread = new AnalyseThread;
  connect(thread, &AnalyseThread::progres, verdict_, &BlocVerdict::avancer);
  connect(thread, &AnalyseThread::attente, verdict_, &BlocVerdict::attendre);
  connect(thread, &AnalyseThread::reussi, this, &FenetrePrincipale::_reussi);
  connect(thread, &AnalyseThread::echoue, this, &FenetrePrincipale::_echoue);
  thread_ = thread;
  garder_en_vie(thread);
  thread->start();
}

void FenetrePrincipale::_fin() {
  en_analyse_ = false;
  deja_analyse_ = true;
  bouton_->setEnabled(true);
  _libeller_bouton();
}

void FenetrePrincipale::_charger_dernier() {
  if (!dernier_rapport_present_ || en_analyse_) return;
  dernier_rapport_present_ = false;
  bouton_dernier_scan_->hide();
  // One that turns out unreadable is set aside by the reader: the button goes,
  // as it would have stayed hidden had the window read it at start.
  const std::optional<Rapport> dernier = charger_dernier_rapport();
  if (!dernier) {
    _focus_au_verdict();
    return;
  }
  _afficher_resultat(*dernier, false);
}

void FenetrePrincipale::_reussi(const Rapport& rapport) { _afficher_resultat(rapport, true); }

void FenetrePrincipale::_afficher_resultat(const Rapport& rapport, bool depuis_analyse) {
  _fin();
  message_echec_.reset();
  if (depuis_analyse) enregistrer_dernier_scan();
  verdict_->definir_dernier_scan(_libelle_dernier_scan());
  if (rapport_) rapport_avant_ = std::move(rapport_);
  rapport_ = rapport;
  _vider();
  rassurance_->hide();
  carte_surveillance_->hide();

  const std::vector<Constat> problemes = rapport.problemes();
  const std::vector<Constat> vigilances = rapport.vigilances();
  const int nb_problemes = static_cast<int>(problemes.size());
  const int nb_vigilances = static_cast<int>(vigilances.size());
  // Lines in alert without a finding (a browser's memory saving switched off)
  // are the points to watch: the verdict never says all is well above them.
  const std::vector<Controle> alertes = rapport.points_en_alerte();
  const int nb_alertes_seules = nb_problemes + nb_vigilances == 0 ? static_cast<int>(alertes.size()) : 0;
  const QString etat = etat_mascotte(nb_problemes, nb_vigilances + nb_alertes_seules);
  if (nb_alertes_seules > 0) {
    verdict_->afficher(etat,
                       nb_alertes_seules == 1 ? t("verdict.vigilance_un")
                                              : t("verdict.vigilances_n", {{"n", nb_alertes_seules}}),
                       alertes.front().point + QString::fromUtf8(" — ") + alertes.front().mesure + u'.');
  } else if (rapport.tout_va_bien()) {
    verdict_->afficher(etat, t("verdict.tout_va_bien"), t("verdict.rien_a_faire"));
  } else if (nb_problemes > 0) {
    verdict_->afficher(etat, nb_problemes == 1 ? t("verdict.probleme_un") : t("verdict.problemes_n", {{"n", nb_problemes}}),
                       problemes.front().titre + u'.');
  } else {
    verdict_->afficher(etat,
                       nb_vigilances == 1 ? t("verdict.vigilance_un") : t("verdict.vigilances_n", {{"n", nb_vigilances}}),
                       vigilances.front().titre + u'.');
  }

  int delai = 0;
  const bool avec_bilan = !rapport.controles.empty();
  if (avec_bilan) {
    _fondre(_bandeau(rapport.controles), delai);
    delai += PAS_FONDU_MS;
  }
  for (const Constat& constat : rapport.tries()) {
    auto* carte = new CarteConstat(constat);
    // Two findings of one rule: the later card, at the place of the first.
    auto meme = std::find_if(cartes_par_regle_.begin(), cartes_par_regle_.end(),
                             [&](const auto& entree) { return entree.first == constat.regle; });
    if (meme != cartes_par_regle_.end()) meme->second = carte;
    else cartes_par_regle_.emplace_back(constat.regle, carte);
    _fondre(carte, delai);
    delai += PAS_FONDU_MS;
  }
  if (avec_bilan) _fondre(_carte_bilan_repliable(rapport.controles), delai);

  lien_rapport_->setVisible(rapport.chemin_txt.has_value());
  bouton_exporter_->show();
  bouton_parametres_pro_->show();
  _ordonner_tabulation();
  _focus_au_verdict();
  _agrandir();
}

void FenetrePrincipale::_echoue(const QString& message) {
  _fin();
  _vider();
  message_echec_ = message;
  verdict_->afficher(QStringLiteral("repos"), t("verdict.echec_titre"), message);
  _focus_au_verdict();
}

void FenetrePrincipale::_garder_la_langue() {
  // The language switch takes the keys only from the user. Qt hands them on
  // too, with a Tab of its own, when the control that had them is disabled or
  // hidden (the analyse button during an analysis, a control a rebuild takes
  // away), and gives them back to a window that had lost them that way; then
  // Space, meant for what was there, would switch the language. The keys go
  // to the verdict instead.
  // Nothing of the window itself is reached from here: the signal may still
  // come while the window is being destroyed.
  auto choisie = std::make_shared<bool>(false);
  QPointer<QPushButton> langue(bouton_langue_);
  QPointer<QWidget> verdict(verdict_);
  connect(qApp, &QApplication::focusChanged, bouton_langue_, [langue, verdict, choisie](QWidget* avant, QWidget* maintenant) {
    if (!langue || !verdict) return;
    if (avant == langue && maintenant) *choisie = false;
    if (maintenant != langue) return;
    const bool par_qt = avant ? !avant->isEnabled() || !avant->isVisible() : !*choisie;
    if (!par_qt) {
      *choisie = true;
      return;
    }
    QTimer::singleShot(0, verdict, [langue, verdict] {
      if (langue && verdict && langue->hasFocus()) verdict->setFocus(Qt::OtherFocusReason);
    });
  });
}

void FenetrePrincipale::_focus_au_verdict() {
  // The verdict is what a result is read from, and where a screen reader
  // starts; Tab goes on from it to the analyse button. Keys the user put
  // elsewhere in the results stay there; those the rebuild took away (a
  // card's button, the last-result button now hidden) do not end up on the
  // language switch.
  QWidget* focus = QApplication::focusWidget();
  // Another window's keys (a dialog over this one) are left alone.
  if (focus && focus->window() != this) return;
  if (!focus || focus == bouton_langue_ || !focus->isVisible() || !focus->isEnabled())
    verdict_->setFocus(Qt::OtherFocusReason);
}

void FenetrePrincipale::_agrandir() {
  if (isMaximized() || isFullScreen()) return;
  // A laptop's screen may not hold the full height: the window takes what the
  // screen leaves and the findings area scrolls. It moves up first when its
  // bottom would go past the screen's, footer and all.
  const QRect disponible = place_disponible(this);
  const QMargins cadre = cadre_fenetre(this);
  const QSize voulue =
      taille_dans({theme::FENETRE_L, theme::FENETRE_H}, disponible, cadre, minimumSizeHint());
  if (height() >= voulue.height()) return;
  const QPoint coin = position_dans(QRect(pos(), voulue.grownBy(cadre)), disponible);
  if (coin != pos()) move(coin);
  auto* animation = new QPropertyAnimation(this, "size", this);
  animation->setDuration(DUREE_AGRANDIR_MS);
  animation->setStartValue(size());
  animation->setEndValue(voulue);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FenetrePrincipale::_ajouter(QWidget* element) { constats_->insertWidget(constats_->count() - 1, element); }

void FenetrePrincipale::_fondre(QWidget* element, int delai_ms) {
  // A widget holds one effect at a time: the fade takes the shadow's place,
  // and the shadow comes back once the item is fully shown.
  std::optional<std::tuple<qreal, QPointF, QColor>> ombre;
  if (auto* o = qobject_cast<QGraphicsDropShadowEffect*>(element->graphicsEffect()))
    ombre = std::make_tuple(o->blurRadius(), o->offset(), o->color());
  auto* opacite = new QGraphicsOpacityEffect(element);
  opacite->setOpacity(0.0);
  element->setGraphicsEffect(opacite);
  _ajouter(element);

  // Owned by the item: removed from the area before it runs, it goes with it.
  auto* animation = new QPropertyAnimation(opacite, "opacity", element);
  animation->setDuration(DUREE_FONDU_MS);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  // An item without a shadow of its own loses the fade's effect too: left in
  // place, it would hold the shadows of the cards inside it (the summary's),
  // and Qt draws nothing of an effect inside another.
  connect(
      animation, &QAbstractAnimation::finished, element,
      [element, ombre] {
        if (!ombre) {
          element->setGraphicsEffect(nullptr);
          return;
        }
        auto* o = new QGraphicsDropShadowEffect(element);
        o->setBlurRadius(std::get<0>(*ombre));
        o->setOffset(std::get<1>(*ombre));
        o->setColor(std::get<2>(*ombre));
        element->setGraphicsEffect(o);
      },
      Qt::QueuedConnection);
  animations_.emplace_back(animation);
  QTimer::singleShot(delai_ms, animation, [animation] { animation->start(); });
}

void FenetrePrincipale::_vider() {
  animations_.clear();
  bandeau_repos_ = nullptr;
  cartes_par_regle_.clear();
  while (constats_->count() > 1) {
    QLayoutItem* item = constats_->takeAt(0);
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

QFrame* FenetrePrincipale::_bandeau(const std::vector<Controle>& controles) {
  return construire_bandeau(controles, [this](std::string_view cle, const std::vector<Controle>& lignes) {
    _detail_tuile(cle, lignes);
  });
}

QFrame* FenetrePrincipale::_bandeau_repos() { return construire_bandeau_repos(); }

QFrame* FenetrePrincipale::_carte_bilan_repliable(const std::vector<Controle>& controles) {
  LiensBilan liens;
  liens.carte_pour_point = [this](const Controle& ligne) -> QWidget* { return _carte_pour_point(ligne.cle, ligne.etat); };
  liens.aller_a = [this](QWidget* carte) { _aller_a_probleme(carte); };
  liens.expliquer_eco = [this] { informer(this, t("detail.eco_navigateur.titre"), t("detail.eco_navigateur.message")); };
  return construire_carte_bilan_repliable(controles, liens);
}

void FenetrePrincipale::_detail_tuile(std::string_view libelle_cle, const std::vector<Controle>& sous_controles) {
  FenetreDetailCase detail(t(libelle_cle), sous_controles, this);
  detail.exec();
}

CarteConstat* FenetrePrincipale::_carte_pour_point(const QString& cle, const QString& etat) const {
  const CleControle* controle = trouver_cle_controle(cle.toStdString());
  if (!controle) return nullptr;
  const auto premiere = [this](const std::vector<std::string_view>& prefixes) -> CarteConstat* {
    for (std::string_view prefixe : prefixes)
      for (const auto& [regle, carte] : cartes_par_regle_)
        if (carte && regle.startsWith(QLatin1String(prefixe.data(), static_cast<qsizetype>(prefixe.size()))))
          return carte;
    return nullptr;
  };
  if (CarteConstat* carte = premiere(controle->prefixes_constats)) return carte;
  return etat == u"ALERTE" ? premiere(controle->prefixes_explication) : nullptr;
}

void FenetrePrincipale::_aller_a_probleme(QWidget* carte) {
  if (!carte) return;
  zone_->ensureWidgetVisible(carte, 0, 60);
  carte->setStyleSheet(theme::carte(QStringLiteral("carte")) +
                       QStringLiteral("#carte { border: 2px solid %1; }").arg(theme::ACCENT));
  QTimer::singleShot(DUREE_SURLIGNAGE_MS, carte, [carte] { carte->setStyleSheet(theme::carte(QStringLiteral("carte"))); });
  // Rows take the focus from the keyboard only: one that holds it was pressed
  // from there, and its user is taken to the card's fix button, which a screen
  // reader speaks with the card's title, rather than left on the row in
  // silence. A card without an active button leaves the focus where it was.
  const QWidget* focus = QApplication::focusWidget();
  auto* bouton = carte->findChild<QPushButton*>(QStringLiteral("boutonReparer"));
  if (focus && focus->objectName() == u"ligneBilan" && bouton && bouton->isEnabled())
    bouton->setFocus(Qt::TabFocusReason);
}

void FenetrePrincipale::_ouvrir_rapport() {
  if (!rapport_) {
    informer(this, t("rapport.indisponible_titre"), t("rapport.indisponible_message"));
    return;
  }
  // One more window at each click; those already open stay, each on the
  // report it was opened with.
  auto* fenetre = new FenetreRapportDetaille(*rapport_, this);
  if (!icone_application().isNull()) fenetre->setWindowIcon(icone_application());
  fenetre->show();
}

void FenetrePrincipale::_exporter_rapport() {
  if (!rapport_) {
    informer(this, t("rapport.indisponible_titre"), t("rapport.indisponible_message"));
    return;
  }
  const auto [nom_client, confirme] = _demander_nom_client();
  if (!confirme) return;
  const QString chemin = QFileDialog::getSaveFileName(this, t("export.bouton"),
                                                      QDir::current().filePath(QStringLiteral("rapport-sorvane.pdf")),
                                                      t("export.filtre_pdf"));
  if (chemin.isEmpty()) return;
  try {
    const CurseurAttente attente;
    exporter_pdf(*rapport_, chemin, nom_client, rapport_avant_, parametres_pro_.nom_entreprise,
                 parametres_pro_.chemin_logo);
  } catch (const ErreurExport& erreur) {
    informer(this, t("export.echec_titre"), erreur.message());
    return;
  }
  informer(this, t("export.succes_titre"), t("export.succes_message", {{"chemin", QDir::toNativeSeparators(chemin)}}));
}

std::pair<QString, bool> FenetrePrincipale::_demander_nom_client() {
  DialogueClient dialogue(this);
  const bool confirme = dialogue.exec() == QDialog::Accepted;
  return {dialogue.nom_client(), confirme};
}

void FenetrePrincipale::_ouvrir_parametres_pro() {
  DialogueParametresPro dialogue(parametres_pro_, this);
  if (dialogue.exec() != QDialog::Accepted) return;
  enregistrer_parametres_pro(parametres_pro_, dialogue.nom_entreprise(), dialogue.chemin_logo());
}

void FenetrePrincipale::_basculer_langue() {
  definir_langue(langue_courante() == u"fr" ? QStringLiteral("en") : QStringLiteral("fr"));
  _rafraichir_textes();
}

void FenetrePrincipale::_rafraichir_textes() {
  bouton_langue_->setText(langue_courante() == u"fr" ? QStringLiteral("English") : QStringLiteral("Français"));
  _libeller_bouton();
  rassurance_->setText(t("app.bouton_rassurance"));
  verdict_->definir_dernier_scan(_libelle_dernier_scan());
  lien_rapport_->setText(t("app.lien_rapport"));
  bouton_exporter_->setText(t("export.bouton"));
  bouton_parametres_pro_->setText(t("export.parametres_pro"));
  bouton_dernier_scan_->setText(t("app.bouton_dernier_scan"));
  carte_surveillance_->retraduire();
  // A running analysis keeps its look, bar included; a failure keeps its text
  // under a title in the new language; the idle screen greets again. A report
  // on screen keeps the language of its engine.
  if (en_analyse_) {
    verdict_->retraduire_analyse();
  } else if (message_echec_) {
    verdict_->afficher(QStringLiteral("repos"), t("verdict.echec_titre"), *message_echec_);
  } else if (!rapport_) {
    verdict_->afficher(QStringLiteral("repos"), t("verdict.bonjour"), t("verdict.attente"));
    if (bandeau_repos_) {
      QFrame* nouveau = _bandeau_repos();
      delete constats_->replaceWidget(bandeau_repos_, nouveau);  // the old item is ours
      bandeau_repos_->deleteLater();
      bandeau_repos_ = nouveau;
      _ordonner_tabulation();
    }
  }
}

void FenetrePrincipale::closeEvent(QCloseEvent* evenement) {
  // The analysis goes on in the background with its result dropped; the
  // application's exit then stops it (the registry's job).
  detacher(thread_);
  carte_surveillance_->annoncer_fermeture(this);
  evenement->accept();
}

}  // namespace sorvane
