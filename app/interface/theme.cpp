#include "interface/theme.h"

#include <QColor>

namespace sorvane::theme {

QString accent_degrade() {
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)").arg(ACCENT_CYAN, ACCENT_BOUTON);
}

const char* etat_couleur(int gravite) {
  switch (gravite) {
    case 3: return ROUGE;
    case 2: return ORANGE;
    case 1: return ACCENT;
    default: return TEXTE_DISCRET;
  }
}

const char* etat_fond(int gravite) {
  switch (gravite) {
    case 3: return ROUGE_CLAIR;
    case 2: return ORANGE_CLAIR;
    case 1: return ACCENT_CLAIR;
    default: return FOND;
  }
}

QString bilan_icone(const QString& etat) {
  if (etat == u"OK") return QStringLiteral("✓");
  if (etat == u"ALERTE") return QStringLiteral("!");
  if (etat == u"INFO") return QStringLiteral("i");
  if (etat == u"NON EVALUE") return QStringLiteral("?");
  if (etat == u"SANS OBJET") return QStringLiteral("–");
  return QStringLiteral("?");
}

const char* bilan_couleur(const QString& etat) {
  if (etat == u"OK") return VERT;
  if (etat == u"ALERTE") return ROUGE;
  if (etat == u"INFO") return ACCENT;
  return TEXTE_DISCRET;
}

QString reparation_libelle(const QString& reparation) {
  if (reparation == u"AUTO") return QStringLiteral("Réparer");
  if (reparation == u"ASSISTEE") return QStringLiteral("Voir comment faire");
  if (reparation == u"NON DEFINIE") return QStringLiteral("⚠ Pas encore pris en charge");
  return {};
}

QString bouton_principal() {
  return QStringLiteral(
             "QPushButton { background: %1; color: #ffffff; border: none; border-radius: 18px;"
             " font-size: 15px; font-weight: 600; padding: 14px 28px; }"
             "QPushButton:hover, QPushButton:pressed { background: %2; }"
             "QPushButton:disabled { background: %3; color: #ffffff; }")
      .arg(accent_degrade(), ACCENT_SOMBRE, ACCENT_PALE);
}

QString bouton_action() {
  return QStringLiteral(
             "QPushButton { background: %1; color: #ffffff; border: none; border-radius: 10px;"
             " font-size: 13px; font-weight: 600; padding: 11px 22px; }"
             "QPushButton:hover { background: %2; }"
             "QPushButton:disabled { background: %3; color: %4; }")
      .arg(ACCENT_BOUTON, ACCENT_SOMBRE, ACCENT_PALE, TEXTE_DISCRET);
}

QString bouton_secondaire() {
  return QStringLiteral(
             "QPushButton { background: transparent; color: %1; border: 1.5px solid %1; border-radius: 10px;"
             " font-size: 13px; font-weight: 600; padding: 10px 21px; }"
             "QPushButton:hover { background: %2; }"
             "QPushButton:disabled { border-color: %3; color: %4; }")
      .arg(ACCENT, ACCENT_CLAIR, ACCENT_PALE, TEXTE_DISCRET);
}

QString bouton_discret() {
  return QStringLiteral(
             "QPushButton { background: transparent; color: %1; border: none; font-size: 12px;"
             " padding: 8px 12px; text-decoration: underline; }"
             "QPushButton:hover { color: %2; }")
      .arg(TEXTE_DOUX, ACCENT);
}

QString defilement() {
  return QStringLiteral(
             "QScrollArea { background: transparent; border: none; }"
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 0px 4px 0px; }"
             "QScrollBar::handle:vertical { background: #3A3F4D; border-radius: 5px; min-height: 40px; }"
             "QScrollBar::handle:vertical:hover { background: %1; }"
             "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
             "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
      .arg(TEXTE_DISCRET);
}

QString focus_bouton_action() {
  // The border takes the place of as much padding.
  return QStringLiteral("QPushButton:focus { border: 2px solid %1; padding: 9px 20px; }").arg(TEXTE);
}

QString focus_bouton_discret() {
  return QStringLiteral("QPushButton:focus { border: 2px solid %1; border-radius: 8px; padding: 6px 10px; }")
      .arg(ACCENT);
}

QString focus_bouton_principal() {
  // White on the gradient, which holds both ends of the accent.
  return QStringLiteral("QPushButton:focus { border: 2px solid #ffffff; padding: 12px 26px; }");
}

QString focus_bouton_secondaire() {
  return QStringLiteral("QPushButton:focus { border: 2px solid %1; padding: 10px 21px; }").arg(TEXTE);
}

QString focus_cadre(const QString& nom_objet) {
  // Light text colour: it stands out from the card as well as from the red of
  // an alert tile.
  return QStringLiteral("#%1:focus { border: 2px solid %2; }").arg(nom_objet, TEXTE);
}

QString focus_defilement(const QString& nom_objet) {
  return QStringLiteral("#%1 { border: 2px solid transparent; border-radius: 8px; }#%1:focus { border-color: %2; }")
      .arg(nom_objet, ACCENT);
}

QString boite_message() {
  return QStringLiteral(
             "QMessageBox QLabel { color: %1; background: transparent; }"
             "QMessageBox QPushButton { background: %2; color: %1; border: 1.5px solid transparent;"
             " border-radius: 10px; font-size: 13px; font-weight: 600; padding: 8px 20px; min-width: 64px; }"
             "QMessageBox QPushButton:hover { background: %3; }"
             "QMessageBox QPushButton:default { background: %4; color: #ffffff; }"
             "QMessageBox QPushButton:default:hover { background: %5; }"
             "QMessageBox QPushButton:focus { border-color: %1; }")
      .arg(TEXTE, CARTE, ACCENT_CLAIR, ACCENT_BOUTON, ACCENT_SOMBRE);
}

QString carte(const QString& nom_objet, int rayon) {
  return QStringLiteral("#%1 { background: %2; border-radius: %3px; }").arg(nom_objet, CARTE).arg(rayon);
}

QString barre_progres(const QString& nom_objet) {
  return QStringLiteral(
             "QProgressBar#%1 { background: %2; border: none; border-radius: 6px; height: 12px;"
             " text-align: center; font-size: %3pt; font-weight: 600; color: %4; }"
             "QProgressBar#%1::chunk { background: %5; border-radius: 6px; }")
      .arg(nom_objet, ACCENT_CLAIR)
      .arg(T_MINUSCULE)
      .arg(TEXTE, accent_degrade());
}

QString tuile_bandeau(const QString& etat_bilan, const QString& nom_objet) {
  if (etat_bilan == u"ALERTE")
    return QStringLiteral("#%1 { background: %2; border-radius: 14px; border: 1.5px solid %3; }")
        .arg(nom_objet, ROUGE_CLAIR, ROUGE);
  return QStringLiteral("#%1 { background: %2; border-radius: 14px; border: none; }").arg(nom_objet, CARTE);
}

QString pastille(int gravite) {
  return QStringLiteral(
             "color: %1; background: %2; border-radius: 9px; padding: 5px 12px; font-size: 10px;"
             " font-weight: 700; letter-spacing: 1.2px;")
      .arg(etat_couleur(gravite), etat_fond(gravite));
}

QString champ_saisie(const QString& nom_objet) {
  return QStringLiteral(
             "QLineEdit#%1 { background: %2; color: %3; border: 1.5px solid %2; border-radius: 8px;"
             " padding: 8px 10px; font-size: 13px; selection-background-color: %4; selection-color: %5; }"
             "QLineEdit#%1:focus { border-color: %6; }")
      .arg(nom_objet, CARTE, TEXTE, ACCENT_BOUTON, BLANC, ACCENT);
}

QPalette palette_sombre() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(FOND));
  p.setColor(QPalette::WindowText, QColor(TEXTE));
  p.setColor(QPalette::Base, QColor(CARTE));
  p.setColor(QPalette::AlternateBase, QColor(FOND));
  p.setColor(QPalette::Text, QColor(TEXTE));
  p.setColor(QPalette::Button, QColor(CARTE));
  p.setColor(QPalette::ButtonText, QColor(TEXTE));
  p.setColor(QPalette::ToolTipBase, QColor(CARTE));
  p.setColor(QPalette::ToolTipText, QColor(TEXTE));
  p.setColor(QPalette::Highlight, QColor(ACCENT_BOUTON));
  p.setColor(QPalette::HighlightedText, QColor(BLANC));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(TEXTE_DISCRET));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(TEXTE_DISCRET));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(TEXTE_DISCRET));
  return p;
}

}  // namespace sorvane::theme
