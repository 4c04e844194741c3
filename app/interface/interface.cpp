#include "interface/interface.h"
#include "interface/interface_detail.h"

#include "bridge/i18n.h"
#include "interface/theme.h"

#include <QColor>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <windows.h>
#endif

namespace sorvane {

namespace {

QLabel* _label(const QString& contenu, int taille, const char* couleur, bool gras, bool centre) {
  auto* label = new QLabel(contenu);
  label->setWordWrap(true);
  QFont police = label->font();
  police.setPointSize(taille);
  police.setBold(gras);
  label->setFont(police);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(couleur));
  if (centre) label->setAlignment(Qt::AlignCenter);
  return label;
}

void _boite(QMessageBox& boite) {
  // Messages carry paths and program names: never read them as markup.
  boite.setTextFormat(Qt::PlainText);
  boite.setStyleSheet(theme::boite_message());
  barre_titre_sombre(&boite);
}

}  // namespace

QLabel* texte(const QString& contenu, int taille, const char* couleur, bool gras, bool centre) {
  QLabel* label = _label(contenu, taille, couleur, gras, centre);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* texte_riche(const QString& contenu, int taille, const char* couleur, const QString& couleur_accent,
                    bool centre) {
  QLabel* label = _label({}, taille, couleur, false, centre);
  label->setTextFormat(Qt::RichText);
  const QString accent = couleur_accent.isEmpty() ? QString::fromLatin1(theme::ACCENT) : couleur_accent;
  label->setText(QStringLiteral("<p style=\"line-height: 1.4; margin: 0;\">%1</p>").arg(detail::_accentuer(contenu, accent)));
  return label;
}

QString infobulle(const QString& contenu) {
  if (contenu.isEmpty()) return {};
  return QStringLiteral("<p style=\"white-space: pre-wrap;\">%1</p>").arg(contenu.toHtmlEscaped());
}

namespace detail {

QString _accentuer(const QString& contenu, const QString& couleur_accent) {
  // Escaping comes first so that a program called "<b>" stays text; the
  // chevron marks are then found in their escaped form.
  QString html = contenu.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
  const QString remplacement = QStringLiteral("<b style=\"color: %1;\">\\1</b>").arg(couleur_accent);
  static const QRegularExpression chevrons(QStringLiteral("&lt;&lt; *([^\\n]+?) *&gt;&gt;"));
  static const QRegularExpression etoiles(QStringLiteral("\\*\\*([^\\n]+?)\\*\\*"));
  html.replace(chevrons, remplacement);
  html.replace(etoiles, remplacement);
  return html;
}

}  // namespace detail

void ombrer(QWidget* widget, int flou, int y, int opacite) {
  auto* ombre = new QGraphicsDropShadowEffect(widget);
  ombre->setBlurRadius(flou);
  ombre->setOffset(0, y);
  ombre->setColor(QColor(15, 23, 42, opacite));
  widget->setGraphicsEffect(ombre);
}

bool demander_confirmation(QWidget* parent, const QString& titre, const QString& message,
                           const QString& libelle_oui) {
  QMessageBox boite(QMessageBox::Question, titre, message, QMessageBox::NoButton, parent);
  _boite(boite);
  QPushButton* oui = boite.addButton(libelle_oui, QMessageBox::AcceptRole);
  QPushButton* non = boite.addButton(t("bouton.annuler"), QMessageBox::RejectRole);
  boite.setDefaultButton(oui);
  boite.setEscapeButton(non);
  boite.exec();
  return boite.clickedButton() == oui;
}

QString ligne_technique(const QString& detail) {
  if (detail.isEmpty()) return {};
  return QStringLiteral("<span style=\"font-size: %1pt; color: %2;\">%3</span>")
      .arg(theme::T_MINUSCULE)
      .arg(QLatin1String(theme::TEXTE_DISCRET), detail.toHtmlEscaped());
}

void informer(QWidget* parent, const QString& titre, const QString& message, const QString& detail) {
  QMessageBox boite(QMessageBox::Information, titre, message, QMessageBox::NoButton, parent);
  _boite(boite);
  boite.setInformativeText(ligne_technique(detail));
  QPushButton* ok = boite.addButton(t("bouton.jai_compris"), QMessageBox::AcceptRole);
  boite.setDefaultButton(ok);
  boite.exec();
}

QIcon icone_programme(const QString& nom) {
  if (nom.isEmpty()) return {};
  // A program file has no theme name: the shell gives the icon it holds.
  const QFileInfo fichier(nom);
  if (fichier.isAbsolute() && fichier.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0) {
    if (!fichier.isFile()) return {};
    return QFileIconProvider().icon(fichier);
  }
  return QIcon::fromTheme(nom);
}

void barre_titre_sombre([[maybe_unused]] QWidget* widget) {
#ifdef Q_OS_WIN
  if (!widget) return;
  const auto fenetre = reinterpret_cast<HWND>(widget->winId());
  const BOOL sombre = TRUE;
  // 20 from Windows 10 20H1 on, 19 before; older systems refuse both.
  DwmSetWindowAttribute(fenetre, 20, &sombre, sizeof(sombre));
  DwmSetWindowAttribute(fenetre, 19, &sombre, sizeof(sombre));
#endif
}

}  // namespace sorvane
