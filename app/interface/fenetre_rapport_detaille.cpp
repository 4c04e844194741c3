#include "interface/fenetre_rapport_detaille.h"

#include "actions/ouverture.h"
#include "bridge/i18n.h"
#include "interface/accessibilite.h"
#include "interface/ecran.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QFrame>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>

namespace sorvane {

namespace {

const QString TIRET = QStringLiteral("—");
constexpr int PROCESSUS_MONTRES = 10;
constexpr int ECART_COLONNES = 16;

// A member of the document as it stands there: texts as written, numbers in
// the document's own form (16.0 stays 16.0); the dash when absent or null.
QString _valeur(const Json& objet, const char* cle) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end() || valeur->is_null()) return TIRET;
  if (valeur->is_string()) return QString::fromStdString(valeur->get_ref<const std::string&>());
  return QString::fromStdString(valeur->dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A part of the model row: nothing when absent, null or not a text.
QString _partie(const Json& objet, const char* cle) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end() || !valeur->is_string()) return {};
  return QString::fromStdString(valeur->get_ref<const std::string&>());
}

std::optional<bool> _booleen(const Json& objet, const char* cle) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end() || !valeur->is_boolean()) return std::nullopt;
  return valeur->get<bool>();
}

double _nombre(const Json& objet, const char* cle) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end() || !valeur->is_number()) return 0.0;
  const double d = valeur->get<double>();
  return std::isfinite(d) ? d : 0.0;
}

// A count, whole; 0 when absent or not a number.
long long _compte(const Json& objet, const char* cle) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end() || !valeur->is_number()) return 0;
  if (valeur->is_number_integer()) return valeur->get<long long>();
  const double d = std::trunc(valeur->get<double>());
  return std::isfinite(d) && std::abs(d) < 9.0e18 ? static_cast<long long>(d) : 0;
}

QFrame* _carte(const QString& titre_carte, QVBoxLayout*& lignes) {
  auto* carte = new QFrame;
  carte->setObjectName(QStringLiteral("carteDetail"));
  carte->setStyleSheet(theme::carte(carte->objectName()));
  ombrer(carte);
  lignes = new QVBoxLayout(carte);
  lignes->setContentsMargins(22, 18, 22, 20);
  lignes->setSpacing(4);
  QLabel* titre = texte(titre_carte, theme::T_TITRE_CARTE, theme::TEXTE, true);
  titre->setObjectName(QStringLiteral("titreCarte"));
  lignes->addWidget(titre);
  lignes->addSpacing(6);
  return carte;
}

// One row of a card.
struct Rangee {
  const char* nom;  // of the row's widget, so that each row can be found
  QString libelle;
  QString valeur;
};

// The label at the left and its value, bold, at the right.
QWidget* _ligne(const Rangee& r, const char* couleur_libelle, const char* couleur_valeur) {
  auto* ligne = new QWidget;
  ligne->setObjectName(QString::fromLatin1(r.nom));
  ligne->setAttribute(Qt::WA_TranslucentBackground);
  ligne->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* rangee = new QHBoxLayout(ligne);
  rangee->setContentsMargins(0, 5, 0, 5);
  QLabel* libelle = texte(r.libelle, theme::T_TEXTE, couleur_libelle);
  libelle->setObjectName(QStringLiteral("libelle"));
  libelle->setWordWrap(false);
  rangee->addWidget(libelle);
  rangee->addStretch();
  QLabel* v = texte(r.valeur, theme::T_TEXTE, couleur_valeur, true);
  v->setObjectName(QStringLiteral("valeur"));
  v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  v->setTextInteractionFlags(Qt::TextSelectableByMouse);
  rangee->addWidget(v, 1);
  return ligne;
}

// A figure, or a figure column's heading: small, on one line, to the right.
QLabel* _chiffre(const QString& contenu, const char* couleur) {
  QLabel* label = texte(contenu, theme::T_PETIT, couleur);
  label->setWordWrap(false);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

QString chiffre_g(double valeur) { return QString::number(valeur, 'g', 6); }

FenetreRapportDetaille::FenetreRapportDetaille(const Rapport& rapport, QWidget* parent)
    : QWidget(parent, Qt::Window), rapport_(rapport) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("fenetreRapportDetaille"));
  setWindowTitle(t("detail.titre"));
  ajuster_a_l_ecran(this, {620, 720});
  setStyleSheet(QStringLiteral("QWidget { background: %1; }").arg(theme::FOND));
  barre_titre_sombre(this);
  // Closed from the keyboard as a dialog is: it holds nothing to confirm.
  auto* fermer = new QShortcut(QKeySequence::Cancel, this);
  connect(fermer, &QShortcut::activated, this, &QWidget::close);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(28, 24, 28, 20);
  colonne->setSpacing(16);
  colonne->addWidget(texte(t("detail.titre"), theme::T_TITRE, theme::TEXTE, true));

  auto* defilement = new QScrollArea;
  defilement->setObjectName(QStringLiteral("defilementDetail"));
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  // The cards scroll from the keyboard: a stop of its own, ringed while it has
  // the focus, named by the window's title.
  defilement->setStyleSheet(theme::defilement() + theme::focus_defilement(defilement->objectName()));
  defilement->setAccessibleName(t("detail.titre"));
  auto* contenu = new QWidget;
  contenu->setObjectName(QStringLiteral("contenuDetail"));
  contenu->setStyleSheet(QStringLiteral("#contenuDetail { background: transparent; }"));
  auto* cartes = new QVBoxLayout(contenu);
  cartes->setContentsMargins(0, 0, 12, 0);
  cartes->setSpacing(14);
  cartes->addWidget(_carte_machine());
  cartes->addWidget(_carte_traitement());
  cartes->addWidget(_carte_processus());
  // Earlier documents have no applications' list: no card rather than an empty one.
  if (!rapport_.applications.empty()) cartes->addWidget(_carte_applications());
  cartes->addStretch();
  defilement->setWidget(contenu);
  defilement->viewport()->setAutoFillBackground(false);
  colonne->addWidget(defilement, 1);

  // Some uses need the raw text (pasting it into a support message): the
  // engine's own file stays within reach, when it is still there.
  if (rapport_.chemin_txt && QFileInfo::exists(*rapport_.chemin_txt)) {
    auto* pied = new QHBoxLayout;
    pied->addStretch();
    auto* lien = new QPushButton(t("detail.bouton_txt"));
    lien->setObjectName(QStringLiteral("lienTxt"));
    lien->setStyleSheet(theme::bouton_discret() + theme::focus_bouton_discret());
    lien->setCursor(Qt::PointingHandCursor);
    // It opens a file to read, as a link does.
    definir_role(lien, QAccessible::Link);
    connect(lien, &QPushButton::clicked, this, &FenetreRapportDetaille::_ouvrir_txt);
    pied->addWidget(lien);
    colonne->addLayout(pied);
  }
}

QFrame* FenetreRapportDetaille::_carte_machine() {
  QVBoxLayout* lignes = nullptr;
  QFrame* carte = _carte(t("detail.machine.titre"), lignes);
  const Json& m = rapport_.machine;

  const std::optional<bool> portable = _booleen(m, "EstPortable");
  const QString genre = !portable ? TIRET : *portable ? t("detail.machine.portable") : t("detail.machine.fixe");
  const QString modele = (_partie(m, "Fabricant") + u' ' + _partie(m, "Modele")).trimmed();
  const std::optional<bool> administrateur = _booleen(m, "Administrateur");
  QString date = TIRET;
  if (const auto d = m.find("DateAnalyse"); d != m.end() && d->is_object()) date = _valeur(*d, "DateTime");
  if (date != TIRET) date = date_analyse_lisible(date);

  const QString droits =
      !administrateur ? TIRET : *administrateur ? t("detail.machine.oui") : t("detail.machine.non");

  const Rangee rangees[] = {
      {"nom", t("detail.machine.nom"), _valeur(m, "NomPC") + QStringLiteral(" (") + genre + u')'},
      {"modele", t("detail.machine.modele"), modele.isEmpty() ? TIRET : modele},
      {"processeur", t("detail.machine.processeur"), _valeur(m, "Processeur")},
      // Fixed French units, the same in both languages.
      {"memoire", t("detail.machine.memoire"), _valeur(m, "RamTotaleGo") + QStringLiteral(" Go")},
      {"age", t("detail.machine.age"), _valeur(m, "AgeMachineAns") + QStringLiteral(" ans")},
      // The document names the operating system under this key on every
      // platform.
      {"systeme", t("detail.machine.systeme"), _valeur(m, "Windows")},
      {"allume_depuis", t("detail.machine.allume_depuis"), t("detail.machine.jours", {{"n", _valeur(m, "UptimeJours")}})},
      {"administrateur", t("detail.machine.administrateur"), droits},
      {"date_analyse", t("detail.machine.date_analyse"), date},
  };
  for (const Rangee& r : rangees) lignes->addWidget(_ligne(r, theme::TEXTE_DOUX, theme::TEXTE));
  return carte;
}

QFrame* FenetreRapportDetaille::_carte_traitement() {
  QVBoxLayout* lignes = nullptr;
  QFrame* carte = _carte(t("detail.traitement.titre"), lignes);
  const Json& compte = rapport_.traitement;
  const Rangee rangees[] = {
      {"auto", t("detail.traitement.auto"), QString::number(_compte(compte, "Auto"))},
      {"assistee", t("detail.traitement.assistee"), QString::number(_compte(compte, "Assistee"))},
      {"manuelle", t("detail.traitement.manuelle"), QString::number(_compte(compte, "Manuelle"))},
      {"non_definie", t("detail.traitement.non_definie"), QString::number(_compte(compte, "NonDefinie"))},
  };
  for (const Rangee& r : rangees) {
    // A kind of treatment this report has none of fades back.
    const char* couleur = r.valeur != u"0" ? theme::TEXTE : theme::TEXTE_DISCRET;
    lignes->addWidget(_ligne(r, couleur, couleur));
  }
  return carte;
}

QFrame* FenetreRapportDetaille::_carte_processus() {
  QVBoxLayout* lignes = nullptr;
  QFrame* carte = _carte(t("detail.processus.titre"), lignes);
  if (rapport_.mesures.empty()) {
    QLabel* vide = texte(t("detail.processus.vide"), theme::T_PETIT, theme::TEXTE_DISCRET);
    vide->setObjectName(QStringLiteral("processusVide"));
    lignes->addWidget(vide);
    return carte;
  }
  // Each figure column as wide as its heading or a long figure, figures to
  // the right: the columns stay straight whatever each row holds.
  QLabel* titre_coeur = _chiffre(t("detail.processus.colonne_coeur"), theme::TEXTE_DISCRET);
  QLabel* titre_machine = _chiffre(t("detail.processus.colonne_machine"), theme::TEXTE_DISCRET);
  const QFontMetrics metrique(titre_coeur->font());
  const int largeur_chiffre = metrique.horizontalAdvance(QStringLiteral("888.888%"));
  const int largeur_coeur = std::max(metrique.horizontalAdvance(titre_coeur->text()), largeur_chiffre);
  const int largeur_machine = std::max(metrique.horizontalAdvance(titre_machine->text()), largeur_chiffre);
  titre_coeur->setMinimumWidth(largeur_coeur);
  titre_machine->setMinimumWidth(largeur_machine);

  auto* entete = new QWidget;
  entete->setObjectName(QStringLiteral("enteteProcessus"));
  entete->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* colonnes = new QHBoxLayout(entete);
  colonnes->setContentsMargins(0, 0, 0, 4);
  colonnes->addStretch(1);
  colonnes->addWidget(titre_coeur);
  colonnes->addSpacing(ECART_COLONNES);
  colonnes->addWidget(titre_machine);
  lignes->addWidget(entete);

  // The engine lists them by share of one core, largest first.
  const auto fin = rapport_.mesures.begin() + std::min<std::ptrdiff_t>(PROCESSUS_MONTRES, std::ssize(rapport_.mesures));
  for (auto mesure = rapport_.mesures.begin(); mesure != fin; ++mesure) {
    auto* ligne = new QWidget;
    ligne->setObjectName(QStringLiteral("ligneProcessus"));
    ligne->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* rangee = new QHBoxLayout(ligne);
    rangee->setContentsMargins(0, 3, 0, 3);
    const QString nom = _partie(*mesure, "Nom");
    QLabel* libelle = texte(nom.isEmpty() ? TIRET : nom, theme::T_PETIT, theme::TEXTE);
    libelle->setObjectName(QStringLiteral("nomProcessus"));
    rangee->addWidget(libelle, 1);
    QLabel* coeur = _chiffre(chiffre_g(_nombre(*mesure, "PctUnCoeur")) + u'%', theme::TEXTE_DOUX);
    coeur->setObjectName(QStringLiteral("pctUnCoeur"));
    coeur->setMinimumWidth(largeur_coeur);
    rangee->addWidget(coeur);
    rangee->addSpacing(ECART_COLONNES);
    QLabel* machine = _chiffre(chiffre_g(_nombre(*mesure, "PctMachine")) + u'%', theme::TEXTE_DOUX);
    machine->setObjectName(QStringLiteral("pctMachine"));
    machine->setMinimumWidth(largeur_machine);
    rangee->addWidget(machine);
    lignes->addWidget(ligne);
  }
  return carte;
}

QFrame* FenetreRapportDetaille::_carte_applications() {
  QVBoxLayout* lignes = nullptr;
  QFrame* carte = _carte(t("detail.applications.titre"), lignes);
  const QString entetes[] = {t("detail.processus.colonne_coeur"), t("detail.applications.colonne_memoire"),
                             t("detail.applications.colonne_processus")};
  const QFontMetrics metrique(font());
  int largeur = metrique.horizontalAdvance(QStringLiteral("888.888%"));
  for (const QString& e : entetes) largeur = std::max(largeur, metrique.horizontalAdvance(e));
  auto* entete = new QWidget;
  entete->setObjectName(QStringLiteral("enteteApplications"));
  entete->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* colonnes = new QHBoxLayout(entete);
  colonnes->setContentsMargins(0, 0, 0, 4);
  colonnes->addStretch(1);
  for (const QString& e : entetes) {
    QLabel* titre = _chiffre(e, theme::TEXTE_DISCRET);
    titre->setMinimumWidth(largeur);
    colonnes->addSpacing(ECART_COLONNES);
    colonnes->addWidget(titre);
  }
  lignes->addWidget(entete);
  for (const Json& a : rapport_.applications) {
    auto* ligne = new QWidget;
    ligne->setObjectName(QStringLiteral("ligneApplication"));
    ligne->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* rangee = new QHBoxLayout(ligne);
    rangee->setContentsMargins(0, 3, 0, 3);
    const QString icone_nom = _partie(a, "Icone");
    const QIcon icone = icone_programme(icone_nom);
    if (!icone.isNull()) {
      auto* image = new QLabel;
      image->setPixmap(icone.pixmap(16, 16));
      rangee->addWidget(image);
    }
    const QString nom = _partie(a, "Nom");
    QLabel* libelle = texte(nom.isEmpty() ? TIRET : nom, theme::T_PETIT, theme::TEXTE);
    libelle->setObjectName(QStringLiteral("nomApplication"));
    rangee->addWidget(libelle, 1);
    const QString valeurs[] = {chiffre_g(_nombre(a, "PctUnCoeur")) + u'%',
                               t("detail.applications.memoire", {{"go", chiffre_g(_nombre(a, "MemoireGo"))}}),
                               _valeur(a, "NbProcessus")};
    for (const QString& v : valeurs) {
      QLabel* chiffre = _chiffre(v, theme::TEXTE_DOUX);
      chiffre->setMinimumWidth(largeur);
      rangee->addSpacing(ECART_COLONNES);
      rangee->addWidget(chiffre);
    }
    lignes->addWidget(ligne);
  }
  return carte;
}

void FenetreRapportDetaille::_ouvrir_txt() {
  if (!rapport_.chemin_txt || !QFileInfo::exists(*rapport_.chemin_txt)) return;
  const QString chemin = *rapport_.chemin_txt;
  // The desktop's opener may take its time, or run the viewer itself and last
  // as long as it: the window never waits for it.
  ouvrir_sans_attendre(chemin, this, [this, chemin](const ResultatAction& resultat) {
    if (resultat.ok) return;
    informer(this, t("detail.ouverture_echec_titre"),
             t("detail.ouverture_echec_message", {{"chemin", QDir::toNativeSeparators(chemin)}}) +
                 QStringLiteral("\n\n(") + resultat.erreur + u')');
  });
}

}  // namespace sorvane
