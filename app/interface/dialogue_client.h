#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace sorvane {

// Asks, before an export, for the client's name that the PDF shows. The name
// is optional: left empty, the client line is left out.
class DialogueClient : public QDialog {
  Q_OBJECT

 public:
  explicit DialogueClient(QWidget* parent = nullptr);

  // As typed, trimmed.
  QString nom_client() const;

  QLineEdit* champ() const { return champ_; }
  QPushButton* bouton_generer() const { return generer_; }
  QPushButton* bouton_annuler() const { return annuler_; }

 private:
  QLineEdit* champ_;
  QPushButton* annuler_;
  QPushButton* generer_;
};

}  // namespace sorvane
