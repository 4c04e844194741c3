#include "interface/boites_carte.h"

#include "bridge/i18n.h"
#include "interface/interface.h"
#include "interface/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace sorvane {

namespace {

RepondeurBoites& _repondeur() {
  static RepondeurBoites repondeur;
  return repondeur;
}

bool _repondre(BoiteCarte::Genre genre, const QString& titre, const QString& message, const QString& libelle_oui = {},
               const QString& detail = {}) {
  return _repondeur()({genre, titre, message, libelle_oui, detail});
}

}  // namespace

void repondre_aux_boites_carte(RepondeurBoites repondeur) { _repondeur() = std::move(repondeur); }

bool confirmer(QWidget* parent, const QString& titre, const QString& message, const QString& libelle_oui) {
  if (_repondeur()) return _repondre(BoiteCarte::Genre::question, titre, message, libelle_oui);
  return demander_confirmation(parent, titre, message, libelle_oui);
}

void avertir(QWidget* parent, const QString& titre, const QString& message, const QString& detail) {
  if (_repondeur()) {
    _repondre(BoiteCarte::Genre::notice, titre, message, {}, detail);
    return;
  }
  informer(parent, titre, message, detail);
}

void signaler_echec(QWidget* parent, const QString& message, const QString& erreur, const QString& detail) {
  const QString titre = QStringLiteral("Erreur");
  const QString texte_complet = erreur.isEmpty() ? message : message + QStringLiteral("\n(") + erreur + u')';
  if (_repondeur()) {
    _repondre(BoiteCarte::Genre::erreur, titre, texte_complet, {}, detail);
    return;
  }
  // The system's text may hold anything, markup included.
  QMessageBox boite(QMessageBox::Critical, titre, texte_complet, QMessageBox::Ok, parent);
  boite.setTextFormat(Qt::PlainText);
  boite.setInformativeText(ligne_technique(detail));
  boite.setStyleSheet(theme::boite_message());
  boite.exec();
}

void proposer_adresse(QWidget* parent, const QString& adresse) {
  const QString titre = t("navigateur.copier_titre");
  const QString message = t("navigateur.copier_message", {{"adresse", adresse}});
  // Asked to paste, the user finds the address already copied.
  if (QClipboard* presse_papiers = QGuiApplication::clipboard()) presse_papiers->setText(adresse);
  if (_repondeur()) {
    _repondre(BoiteCarte::Genre::adresse, titre, message);
    return;
  }
  QMessageBox boite(QMessageBox::Information, titre, message, QMessageBox::NoButton, parent);
  boite.setTextFormat(Qt::PlainText);
  // Message boxes do not let their text be selected on every desktop.
  boite.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  boite.setStyleSheet(theme::boite_message());
  barre_titre_sombre(&boite);
  QPushButton* ok = boite.addButton(t("bouton.jai_compris"), QMessageBox::AcceptRole);
  boite.setDefaultButton(ok);
  boite.exec();
}

}  // namespace sorvane
