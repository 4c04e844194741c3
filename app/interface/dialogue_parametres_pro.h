#pragma once

#include "export/parametres_pro.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sorvane {

// The repairer's company name and logo, entered once for every later export.
// Nothing changes until the dialog is accepted: a logo chosen and then
// cancelled leaves the settings as they were.
class DialogueParametresPro : public QDialog {
  Q_OBJECT

 public:
  explicit DialogueParametresPro(const ParametresPro& actuels, QWidget* parent = nullptr);

  // The field's text as typed; saving trims it.
  QString nom_entreprise() const;
  // The logo chosen in this dialog, else the one it opened with.
  const QString& chemin_logo() const { return chemin_logo_; }

  QLineEdit* champ_entreprise() const { return champ_entreprise_; }
  QLabel* libelle_logo() const { return libelle_logo_; }
  QPushButton* bouton_logo() const { return bouton_logo_; }
  QPushButton* bouton_enregistrer() const { return enregistrer_; }
  QPushButton* bouton_annuler() const { return annuler_; }

 private:
  void _choisir_logo();
  void _montrer_logo();

  QString chemin_logo_;
  QLineEdit* champ_entreprise_;
  QLabel* libelle_logo_;
  QPushButton* bouton_logo_;
  QPushButton* annuler_;
  QPushButton* enregistrer_;
};

}  // namespace sorvane
