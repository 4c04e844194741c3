#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane {

// What a repairer sets once and every later export puts in the report's
// header. Kept in parametres_pro.json in the settings folder: beside the
// program when it can write there, so that a repairer working from a removable
// drive leaves nothing of theirs on the client's computer.

struct ParametresPro {
  QString nom_entreprise;
  // The image as the user chose it; only the path is kept, never a copy.
  QString chemin_logo;

  friend bool operator==(const ParametresPro&, const ParametresPro&) = default;
};

// parametres_pro.json in dossier_donnees(), probed again at each call.
QString chemin_parametres_pro();

// The settings of the file; both fields empty when it is missing, unreadable,
// not a JSON object, or when a member is not a text.
ParametresPro charger_parametres_pro();

// Trims both texts, keeps them in `parametres` and writes the file whole. A
// failed write is not reported: the values stay in use until the application
// closes.
void enregistrer_parametres_pro(ParametresPro& parametres, const QString& nom_entreprise, const QString& chemin_logo);

// The file's bytes: two members, indented by two spaces, non-ASCII letters as
// they are, no line break after the closing brace.
QByteArray contenu_parametres_pro(const ParametresPro& parametres);

}  // namespace sorvane
