#pragma once

// The processor-limit record, limite_cpu.json in the settings folder, shared
// by both platforms' backends: it exists only while a limit below 100 is in
// force.

#include <QString>

#include <optional>

namespace sorvane {

// limite_cpu.json in dossier_donnees().
QString chemin_limite_cpu();
// Below 100 writes the record; at 100 or more deletes it. Failures are ignored.
void enregistrer_limite_cpu(const QString& chemin, int pourcentage);
// The recorded percentage; none when the file is absent or cannot be read, and
// as lire_contenu_limite_cpu says.
std::optional<int> lire_limite_cpu(const QString& chemin);

}  // namespace sorvane
